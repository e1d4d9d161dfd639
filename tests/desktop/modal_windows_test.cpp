// The modal windows over the main view under a window manager: where their frames stand, and the password
// window's keyboard after the alert that an empty password brings. Mouse and keys come from the X server
// (xdotool), so they go where a user's go: to the window and the widget that have the focus.

#include "dialogs/alert_runner.h"
#include "dialogs/password_window.h"
#include "shell/window_fixture.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

using window_test::WindowTest;

bool xdotool(const QStringList& arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

QMessageBox* visibleAlert(QWidget* window)
{
    for (QMessageBox* box : window->findChildren<QMessageBox*>())
        if (box->isVisible())
            return box;
    return nullptr;
}

using PasswordFocusTest = WindowTest;
using ModalPlacementTest = WindowTest;

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};

// The window's frame as the X server has it: the window manager's window that holds it, a child of the
// root. Asked of the server, not of Qt, which keeps the frame it computed when the window was last
// configured (it can be from before the manager framed the window). Empty until the window is framed,
// and while the manager is still putting its frame around it (a frame that does not hold it yet).
QRect serverFrame(QWidget* window)
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection || !window->windowHandle())
        return {};
    const auto client = xcb_window_t(window->winId());
    xcb_window_t frame = client;
    for (;;) {
        const std::unique_ptr<xcb_query_tree_reply_t, FreeReply> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, frame), nullptr));
        if (!tree)
            return {};
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
            break;
        frame = tree->parent;
    }
    if (frame == client)
        return {};
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const std::unique_ptr<xcb_get_geometry_reply_t, FreeReply> outer(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, frame), nullptr));
    const std::unique_ptr<xcb_get_geometry_reply_t, FreeReply> inner(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, client), nullptr));
    const std::unique_ptr<xcb_translate_coordinates_reply_t, FreeReply> at(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, client, root, 0, 0), nullptr));
    if (!outer || !inner || !at)
        return {};
    const QRect frameRect(outer->x, outer->y, outer->width + 2 * outer->border_width,
                          outer->height + 2 * outer->border_width);
    const QRect clientRect(at->dst_x, at->dst_y, inner->width, inner->height);
    if (!frameRect.contains(clientRect) || frameRect.top() == clientRect.top())
        return {};
    return frameRect;
}

// Up and framed, with the keyboard.
bool framedAndActive(QWidget* window)
{
    return window->isActiveWindow() && !serverFrame(window).isNull();
}

// Where the window's frame, title bar included, stands against the main view: its top edge on the view's
// top edge, centred across the view (to a pixel, for an odd difference of widths).
void expectHangingFromTheView(QWidget* window, QWidget* view)
{
    const QRect frame = serverFrame(window);
    const QPoint viewTop = view->mapToGlobal(QPoint(0, 0));
    ASSERT_FALSE(frame.isNull()) << "the window manager framed the window";
    EXPECT_EQ(frame.top(), viewTop.y());
    EXPECT_NEAR(frame.left() + frame.width() / 2.0, viewTop.x() + view->width() / 2.0, 1.0);
}

}  // namespace

// A modal alert and the password window hang from the main view like sheets: their frames' top edges on
// its top edge, below the toolbar, centred across it.
TEST_F(ModalPlacementTest, AlertsAndThePasswordWindowHangFromTheMainView)
{
    QWidget* view = window.mainViewController();
    AlertEx alert(&window);
    alert.setText(QStringLiteral("An operation is still running. Stop it and quit?"));
    alert.addResponseButton(QStringLiteral("Stop and Quit"));
    alert.addResponseButton(QStringLiteral("Cancel"));
    QTimer::singleShot(0, &alert, [&] {
        if (waitUntil([&] { return framedAndActive(&alert); }, brambole::test::kWindowWaitMs))
            expectHangingFromTheView(&alert, view);
        else
            ADD_FAILURE() << "the alert never came up framed";
        alert.buttons().last()->click();
    });
    EXPECT_EQ(alert.runModal(view), AlertEx::kAlertFirstButtonReturn + 1);

    QTimer::singleShot(0, &window, [&] {
        PasswordWindow* prompt = nullptr;
        if (waitUntil([&] {
                prompt = PasswordWindow::current();
                return prompt && framedAndActive(prompt);
            }, brambole::test::kWindowWaitMs))
            expectHangingFromTheView(prompt, view);
        else
            ADD_FAILURE() << "the password window never came up framed";
        if (prompt)
            prompt->reject();
    });
    QString password;
    EXPECT_FALSE(PasswordWindow::PopupInputPasswordWindow(password));
}

// OK on an empty password with the mouse, Return on the alert, then typing and Return: the typed text is
// the password, and no second alert comes.
TEST_F(PasswordFocusTest, AfterTheEmptyPasswordAlertTypingGoesIntoThePassword)
{
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("version")}), 0)
        << "xdotool is needed: scripts/install-deps test installs it";
    QString typedBeforeReturn;
    int alertsAfterTyping = -1;
    QTimer::singleShot(0, &window, [&] {
        PasswordWindow* prompt = nullptr;
        if (!waitUntil([&] {
                prompt = PasswordWindow::current();
                return prompt && prompt->isActiveWindow() && prompt->secureField()->hasFocus();
            })) {
            if (prompt)
                prompt->reject();
            return;
        }
        QPushButton* ok = prompt->okButton();
        const QPoint centre = ok->mapToGlobal(ok->rect().center());
        xdotool({QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y()),
                 QStringLiteral("click"), QStringLiteral("1")});
        QMessageBox* alert = nullptr;
        if (!waitUntil([&] { return (alert = visibleAlert(prompt)) && alert->isActiveWindow(); })) {
            prompt->reject();
            return;
        }
        xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        if (!waitUntil([&] { return !visibleAlert(prompt) && prompt->isActiveWindow(); })) {
            prompt->reject();
            return;
        }
        QTest::qWait(300);
        xdotool({QStringLiteral("type"), QStringLiteral("abc")});
        waitUntil([&] { return prompt->passwordField()->text().size() >= 3; }, brambole::test::kWindowWaitMs);
        // A copy of its own: the window overwrites its buffers when it goes.
        const QString typed = prompt->passwordField()->text();
        typedBeforeReturn = QString(typed.constData(), typed.size());
        xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        if (!waitUntil([&] { return !prompt->isVisible(); }, brambole::test::kWindowWaitMs)) {
            alertsAfterTyping = visibleAlert(prompt) ? 1 : 0;
            if (QMessageBox* again = visibleAlert(prompt))
                again->close();
            prompt->reject();
        }
    });
    QString password;
    const bool answered = PasswordWindow::PopupInputPasswordWindow(password);
    EXPECT_EQ(typedBeforeReturn, QStringLiteral("abc"));
    EXPECT_EQ(alertsAfterTyping, -1) << "the window was still up after Return, with " << alertsAfterTyping
                                     << " alert(s)";
    EXPECT_TRUE(answered);
    EXPECT_EQ(password, QStringLiteral("abc"));
}
