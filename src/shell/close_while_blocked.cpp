/*
 * Catches, on X11, the window manager's delete request for one window while another modal widget
 * is active, swallows it and calls the window's close() on the next event-loop turn. Every other
 * event, and this request when nothing else is modal, is returned unhandled so Qt treats it as
 * usual.
 */
#include "shell/close_while_blocked.h"

#include "platform/x11_window.h"

#include <QApplication>
#include <QTimer>

#include <xcb/xcb.h>

CloseWhileBlockedFilter::CloseWhileBlockedFilter(QWidget* window) : m_window(window)
{
    // Off X11 both stay 0: nothing to catch.
    m_protocols = platform::x11Atom("WM_PROTOCOLS");
    m_deleteWindow = platform::x11Atom("WM_DELETE_WINDOW");
}

bool CloseWhileBlockedFilter::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (m_deleteWindow == 0 || !m_window || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The high bit of response_type marks an event sent by another client, so it is masked off
    // before the type is compared.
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
    // A zero-delay call runs close() outside the native filter; the guarded copy skips it if the
    // window has gone meanwhile.
    QTimer::singleShot(0, m_window.data(), [window = m_window] {
        if (window)
            window->close();
    });
    return true;
}
