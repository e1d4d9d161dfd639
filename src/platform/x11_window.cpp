/*
 * Asks the X server about the application's windows over the xcb connection Qt already holds,
 * reached through Qt's X11 native interface. x11Atom interns a name in a blocking round trip.
 * frameExtents uses that atom to read the window's _NET_FRAME_EXTENTS property and turn it into
 * logical pixels. Replies are released with free() through FreeReply.
 */
#include "platform/x11_window.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace platform {

namespace {

xcb_connection_t* qtConnection()
{
    // qApp is null before the application object exists, and the native interface is null on any
    // platform other than xcb.
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};

}  // namespace

std::uint32_t x11Atom(const char* name)
{
    xcb_connection_t* connection = qtConnection();
    if (!connection)
        return 0;
    // only_if_exists is 1, so an unknown name is not created and the reply carries atom 0.
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 1, std::uint16_t(std::strlen(name)), name);
    const std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
    return reply ? reply->atom : 0;
}

std::optional<QMargins> frameExtents(const QWindow* window)
{
    xcb_connection_t* connection = qtConnection();
    if (!connection || !window || !window->handle())
        return std::nullopt;
    const std::uint32_t extents = x11Atom("_NET_FRAME_EXTENTS");
    if (extents == 0)
        return std::nullopt;
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, xcb_window_t(window->winId()), extents, XCB_ATOM_CARDINAL, 0, 4);
    const std::unique_ptr<xcb_get_property_reply_t, FreeReply> reply(
        xcb_get_property_reply(connection, cookie, nullptr));
    // Accepted only as four 32-bit values (16 bytes); any other shape counts as not announced.
    if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32
        || xcb_get_property_value_length(reply.get()) != 16)
        return std::nullopt;
    const auto* value = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The property's order is left, right, top, bottom, in device pixels.
    const qreal ratio = window->devicePixelRatio();
    // At ratio 2, 25 device pixels become qRound(12.5) = 13.
    const auto logical = [ratio](std::uint32_t pixels) { return qRound(pixels / ratio); };
    // QMargins takes left, top, right, bottom, so value[2] (top) goes second.
    return QMargins(logical(value[0]), logical(value[2]), logical(value[1]), logical(value[3]));
}

}  // namespace platform
