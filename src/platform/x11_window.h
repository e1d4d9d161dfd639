#pragma once

// What the X server and its window manager say of the application's own windows, asked on Qt's own X
// connection. Off X11 (Wayland, the offscreen platform of the tests) there is nothing to ask.

#include <QMargins>

#include <cstdint>
#include <optional>

class QWindow;

namespace platform {

// The atom of a name on Qt's X connection; 0 off X11 or when the server does not answer.
std::uint32_t x11Atom(const char* name);

// The frame the window manager has put around the window, as it announces it (_NET_FRAME_EXTENTS):
// present once the window is managed, absent for a window that was never shown, off X11, or under a
// manager that does not say. Read from the server each time: Qt keeps the margins it computed when a
// window was last configured, which can be from before the manager framed it, and keeps them until
// the window is configured again.
std::optional<QMargins> frameExtents(const QWindow* window);

}  // namespace platform
