#pragma once

// The programs Brambole starts for the desktop (the opener, the file manager it falls back on, an
// application chosen to open files with) run apart from it: in a session of their own, reading
// nothing and writing nowhere. What they print (a browser searched for, a missing sound server) is not
// for the terminal Brambole was started from; what could not be done is told in the window instead.

#include <QString>
#include <QStringList>

#include <functional>

namespace platform {

// Who wanted the desktop to act: the user, there and then (an open, Show in File Manager); the
// settings, for the result of every job (a reveal when a job ends); or an action of the user's that
// shows its result whatever the settings say (the chosen items of an archive, once extracted). The
// window tells their failures differently: the user's act each time; a result's once in the run, as
// the settings' with how to turn it off, as an action's naming nothing (no setting governs it).
enum class DesktopAct { userAsked, jobResult, actionResult };

// Starts the program (a name looked up on PATH, or a path) with the arguments; false when it could not
// be started. `failure`, when given, is told (tellDesktopFailure, with `act`) when the program cannot be
// started or ends with a status other than 0 while Brambole runs. The program is reaped either way.
// `ended`, when given, is called on the GUI thread once the program has ended (after its failure was
// told), or at once when it could not be started.
bool startQuietly(const QString& program, const QStringList& arguments, const QString& failure = {},
                  DesktopAct act = DesktopAct::userAsked, std::function<void()> ended = {});

// Where a reveal or an open that the desktop could not do is told: the window installs an alert over
// itself; without a teller it is told nowhere. GUI thread.
using DesktopFailureTeller = std::function<void(const QString& sentence, DesktopAct act)>;
void tellDesktopFailure(const QString& sentence, DesktopAct act = DesktopAct::userAsked);
void setDesktopFailureTeller(DesktopFailureTeller teller);

}  // namespace platform
