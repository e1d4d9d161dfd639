#pragma once

// Whether a window can be opened at all, asked before the GUI application object is made: without a
// display, Qt's platform plug-in aborts the process, so a start from a terminal (or over ssh) would end
// with a core dump instead of a sentence.

#include <QString>
#include <QStringList>

struct xcb_connection_t;

namespace platform {

// An X connection that the check below made and keeps. An X server that loses its last client resets
// (the default of Xvfb and Xorg), and a connection made during the reset is refused: were the check's
// connection closed before Qt's own is made, a start as the server's first client would find the
// display it has just seen answer gone. Held until Qt's platform plug-in has connected, it keeps the
// server from resetting under Qt.
class DisplayHold {
public:
    DisplayHold() = default;
    ~DisplayHold();
    DisplayHold(const DisplayHold&) = delete;
    DisplayHold& operator=(const DisplayHold&) = delete;
    bool holds() const { return m_connection != nullptr; }
    // Takes an open connection (a second one is closed at once: one keeps the server up).
    void take(xcb_connection_t* connection);
    // Closes the connection (once Qt's platform plug-in holds its own).
    void release();

private:
    xcb_connection_t* m_connection = nullptr;
};

// Empty when Qt's platform plug-in can open a window: without a platform chosen, an X server at
// $DISPLAY or a Wayland compositor at $WAYLAND_DISPLAY answers (either one, as Qt tries both); with a
// list chosen (QT_QPA_PLATFORM, or -platform in `arguments`, which Qt prefers), a plug-in of the list
// starts: xcb where the X server answers, wayland where the compositor does, linuxfb where its frame
// buffer can be opened, one that draws without a display server (offscreen, vnc…) always; a name Qt
// has no plug-in for never. Otherwise one line saying what is missing. Given a hold, the X connection
// that found a server answering stays open in it.
QString missingDisplayReason(const QStringList& arguments, DisplayHold* hold = nullptr);

// The arguments without the options that Qt's GUI application takes for itself (`-platform NAME`,
// `-display NAME`, `-style NAME`, `-reverse`…, also written with two dashes) before a "--": what the
// program's own command line is when no GUI application took them out, or when the platform plug-in
// that did has no use for one (offscreen leaves `-display`).
QStringList withoutQtGuiOptions(const QStringList& arguments);

// Held while the GUI application object is made: a platform plug-in that gives up on a device this
// check cannot judge (eglfs without a graphics device…) makes Qt abort; under the guard that ends the
// start with one line on standard error and status 1 instead. Other messages go on as before.
class PlatformStartGuard {
public:
    PlatformStartGuard();
    ~PlatformStartGuard();
    PlatformStartGuard(const PlatformStartGuard&) = delete;
    PlatformStartGuard& operator=(const PlatformStartGuard&) = delete;
};

}  // namespace platform
