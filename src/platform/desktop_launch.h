#pragma once

// The programs Brambole starts for the desktop (the opener, the file manager it falls back on, an
// application chosen to open files with) run apart from it: in a session of their own, reading
// nothing and writing nowhere. What they print (a browser searched for, a missing sound server) is not
// for the terminal Brambole was started from; what could not be done is told in the window instead.

#include <QString>
#include <QStringList>

#include <functional>

namespace platform {

// Who wanted the desktop to act: the user, there and then (an open, Show in File Manager), or the
// settings, for the result of every job (a reveal when a job ends). The window tells their failures
// differently: the user's act each time, the settings' once, with how to turn it off.
enum class DesktopAct { userAsked, jobResult };

// Starts the program (a name looked up on PATH, or a path) with the arguments; false when it could not
// be started. `failure`, when given, is told (tellDesktopFailure, with `act`) when the program cannot be
// started or ends with a status other than 0 while Brambole runs. The program is reaped either way.
bool startQuietly(const QString& program, const QStringList& arguments, const QString& failure = {},
                  DesktopAct act = DesktopAct::userAsked);

// Where a reveal or an open that the desktop could not do is told: the window installs an alert over
// itself; without a teller it is told nowhere. GUI thread.
using DesktopFailureTeller = std::function<void(const QString& sentence, DesktopAct act)>;
void tellDesktopFailure(const QString& sentence, DesktopAct act = DesktopAct::userAsked);
void setDesktopFailureTeller(DesktopFailureTeller teller);

}  // namespace platform
