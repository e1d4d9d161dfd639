#pragma once

#include <QString>

class QWidget;

// Tells over the window what the desktop could not do for it: a result that no file manager showed, a
// file that no application opened. The programs that tried write nowhere the user sees, so the window
// says it. One such alert at a time: a sentence that comes while it is up joins it as a line of its own,
// once, so that a batch of results that could not be shown leaves one alert to answer rather than a
// pile. GUI thread.
void tellDesktopFailureOverWindow(QWidget* window, const QString& sentence);
