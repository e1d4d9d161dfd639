#pragma once

// Whether a window can be opened at all, asked before the GUI application object is made: without a
// display, Qt's platform plug-in aborts the process, so a start from a terminal (or over ssh) would end
// with a core dump instead of a sentence.

#include <QString>
#include <QStringList>

namespace platform {

// Empty when a display that Qt's platform plug-in can use is reachable: an X server at $DISPLAY or a
// Wayland compositor at $WAYLAND_DISPLAY (either one, as Qt tries both), or a platform chosen by hand
// (QT_QPA_PLATFORM or -platform in `arguments`, trusted as it stands). Otherwise one line saying what is
// missing.
QString missingDisplayReason(const QStringList& arguments);

}  // namespace platform
