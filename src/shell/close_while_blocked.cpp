#include "shell/close_while_blocked.h"

#include <QApplication>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

std::uint32_t internAtom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 1, std::uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply)
        return 0;
    const std::uint32_t atom = reply->atom;
    std::free(reply);
    return atom;
}

}  // namespace

CloseWhileBlockedFilter::CloseWhileBlockedFilter(QWidget* window) : m_window(window)
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;  // not on X11: nothing to catch
    m_protocols = internAtom(x11->connection(), "WM_PROTOCOLS");
    m_deleteWindow = internAtom(x11->connection(), "WM_DELETE_WINDOW");
}

bool CloseWhileBlockedFilter::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (m_deleteWindow == 0 || !m_window || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
    if (client->window != m_window->winId() || client->type != m_protocols || client->format != 32
        || client->data.data32[0] != m_deleteWindow)
        return false;
    // Unblocked, Qt delivers the request itself.
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == m_window)
        return false;
    QTimer::singleShot(0, m_window.data(), [window = m_window] {
        if (window)
            window->close();
    });
    return true;
}
