#pragma once

#include "platform/desktop_launch.h"

#include <QString>

class QWidget;

// Tells over the window what the desktop could not do for it: a result that no file manager showed, a
// file that no application opened. The programs that tried write nowhere the user sees, so the window
// says it. GUI thread.
//
// What the user asked for there and then is told as an error, each time. One such alert at a time: a
// sentence that comes while it is up joins it as a line of its own, once, so that a batch of results
// that could not be shown leaves one alert to answer rather than a pile.
//
// A job's result that the settings had shown (DesktopAct::jobResult) is told once in the window's life,
// as a warning that names the setting that turns these reveals off: with no file manager on the
// desktop every job would otherwise end in the same alert. Later ones stay quiet. The result of an
// action that shows it whatever the settings say (DesktopAct::actionResult) is told the same way, once,
// naming no setting.
//
// Neither alert waits for an answer (answerAwaited is false for it): work handed over from another
// start meanwhile goes ahead.
void tellDesktopFailureOverWindow(QWidget* window, const QString& sentence,
                                  platform::DesktopAct act = platform::DesktopAct::userAsked);
