#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>

#include <cstdint>

// Quitting stays reachable while a sheet stands on the main window. Qt drops the window manager's close
// request for a window that a modal dialog blocks (the progress sheet is one), so on X11 that request is
// caught here and turned into the window's own close(), which asks, cancels the job and waits before it
// quits. Other requests, and every request while nothing blocks the window, go their usual way.
class CloseWhileBlockedFilter final : public QAbstractNativeEventFilter {
public:
    explicit CloseWhileBlockedFilter(QWidget* window);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QPointer<QWidget> m_window;
    std::uint32_t m_protocols = 0;
    std::uint32_t m_deleteWindow = 0;
};
