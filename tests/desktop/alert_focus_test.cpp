// An alert under a window manager keeps the keyboard until it is dismissed, also while the pane behind it
// reads its folder again under a progress sheet. The keys come from the X server (xdotool), so they go
// where a user's keys go: to the window that has the focus.

#include "dialogs/alerts.h"
#include "dialogs/progress_sheet_dialog.h"
#include "operations/extract_launchers.h"
#include "platform/single_instance.h"
#include "shell/app_delegate.h"
#include "shell/window_fixture.h"
#include "shell/window_operation_host.h"
#include "support/recording_opener.h"
#include "support/busy_processors.h"
#include "support/reference_7z.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProcess>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

using brambole::test::BusyProcessors;
using window_test::WindowTest;

// The window's sheets and alerts as the application shows them, for as long as it lives.
struct WindowDialogs {
    explicit WindowDialogs(QWidget* window) : host(window), sheets(window)
    {
        ZipManager::share().setHost(&host);
        platform::setProgressSheetPresenter(&sheets);
    }
    ~WindowDialogs()
    {
        platform::setProgressSheetPresenter(nullptr);
        ZipManager::share().setHost(nullptr);
    }
    WindowOperationHost host;
    ProgressSheetDialogPresenter sheets;
};

bool xdotool(const QStringList& arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

QList<QWidget*> visibleDialogs(QWidget& window)
{
    QList<QWidget*> shown;
    for (QDialog* dialog : window.findChildren<QDialog*>())
        if (dialog->isVisible())
            shown << dialog;
    return shown;
}

QList<QMessageBox*> visibleAlerts(QWidget& window)
{
    QList<QMessageBox*> alerts;
    for (QWidget* dialog : visibleDialogs(window))
        if (auto* box = qobject_cast<QMessageBox*>(dialog))
            alerts << box;
    return alerts;
}

// The keyboard has settled on the window: Qt gives it the keys and so does the X server, and both have
// for a moment. Until then the window manager may still act on activations asked before the window came
// up; a user's hand does not come within that moment.
bool keyboardSettledOn(QWidget* window)
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return false;
    xcb_connection_t* connection = x11->connection();
    QElapsedTimer settled;
    return brambole::test::waitUntil(
        [&] {
            xcb_get_input_focus_reply_t* focus =
                xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
            const bool onIt = focus && focus->focus == xcb_window_t(window->winId())
                              && QApplication::activeWindow() == window;
            std::free(focus);
            if (!onIt)
                settled.invalidate();
            else if (!settled.isValid())
                settled.start();
            return settled.isValid() && settled.elapsed() >= 300;
        },
        brambole::test::kWindowWaitMs);
}

// A key that closes an alert does so within seconds even on a loaded machine; one that went elsewhere
// never does. A third of the window bound, so that a run in which every key goes astray still ends
// within the test's time and says how many did.
constexpr int kKeyClosesMs = brambole::test::kWindowWaitMs / 3;

using AlertFocusTest = WindowTest;

}  // namespace

// A file named like an archive that is none, chosen by typing in the middle pane and opened with Return:
// one alert says why, and Return alone closes it, however busy the machine.
TEST_F(AlertFocusTest, ReturnAloneClosesTheAlertOfAFailedOpen)
{
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("version")}), 0)
        << "xdotool is needed: scripts/install-deps test installs it";
    window_test::writeFile(path("notzip.zip"), "just text, not a zip archive");
    WindowDialogs dialogs(&window);
    ASSERT_TRUE(showFolder());
    BusyProcessors busy;

    constexpr int kTries = 4;
    int keptOpen = 0;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        SCOPED_TRACE(attempt);
        // A click on the empty space below the rows gives the outline the keyboard, and leaves the pointer
        // over the window as a user's hand leaves it.
        QWidget* rows = archive->m_ctrlArchiveTable->viewport();
        const QPoint empty = rows->mapToGlobal(QPoint(rows->width() / 2, rows->height() - 20));
        ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(empty.x()), QString::number(empty.y()),
                             QStringLiteral("click"), QStringLiteral("1")}));
        ASSERT_TRUE(waitUntil([&] { return archive->m_ctrlArchiveTable->hasFocus(); }));
        QTest::qWait(300);
        ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("notzip")}));
        ASSERT_TRUE(waitUntil([&] {
            return archive->m_ctrlArchiveTable->currentIndex().data().toString() == QLatin1String("notzip.zip");
        }));
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
        ASSERT_TRUE(waitUntil([&] { return !visibleAlerts(window).isEmpty(); }, 60000));
        // The pane goes back to the folder and reads it again; then whatever it set going plays out.
        ASSERT_TRUE(waitUntil([&] {
            return !archive->isLoading() && !ZipManager::share().isWork() && visibleDialogs(window).size() == 1;
        }, 60000));
        QTest::qWait(800);
        ASSERT_EQ(visibleAlerts(window).size(), 1);

        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
        if (!waitUntil([&] { return visibleAlerts(window).isEmpty(); }, kKeyClosesMs)) {
            ++keptOpen;
            for (QMessageBox* alert : visibleAlerts(window))
                alert->close();
        }
        QTest::qWait(300);
        EXPECT_TRUE(visibleDialogs(window).isEmpty());
    }
    EXPECT_EQ(keptOpen, 0) << keptOpen << " of " << kTries << " alerts ignored Return";
}

// Alerts never stack: the same alert again comes to the front instead of a second one. The newest alert
// has the keyboard and Return closes it, then the one under it. A request handed over from a second
// start while an alert stands waits for it and runs once it is closed, by any key that closes it.
TEST_F(AlertFocusTest, OneAlertPerCauseTheNewestTakesReturnAndAWaitingRequestFollowsIt)
{
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("version")}), 0)
        << "xdotool is needed: scripts/install-deps test installs it";
    const QString missing = QStringLiteral("\u201c/nonexistent/missing.zip\u201d does not exist.");
    for (int i = 0; i < 3; ++i)
        globalPopupAlertMessageInSheetModal(&window, missing);
    ASSERT_TRUE(waitUntil([&] { return visibleAlerts(window).size() == 1; }));
    QMessageBox* first = visibleAlerts(window).first();
    QMessageBox* newest = globalPopupAlertMessageInSheetModal(&window, QStringLiteral("Another cause."));
    ASSERT_EQ(visibleAlerts(window).size(), 2);
    for (QMessageBox* alert : {newest, first}) {
        ASSERT_TRUE(keyboardSettledOn(alert)) << "the alert in front has not the keyboard";
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
        ASSERT_TRUE(waitUntil([&] { return !visibleAlerts(window).contains(alert); }, brambole::test::kWindowWaitMs))
            << "Return went elsewhere";
    }
    EXPECT_TRUE(visibleAlerts(window).isEmpty());

    AppDelegate delegate(&window);
    QStringList extracted;
    delegate.setUncompressAsDefault([&](const QStringList& paths) { extracted << paths; });
    delegate.setBusyCheck([] { return ZipManager::share().isWork() || QApplication::activeModalWidget() != nullptr; });
    const QString archivePath = path(QStringLiteral("entries.zip"));
    for (const char* key : {"Return", "Escape"}) {
        SCOPED_TRACE(key);
        extracted.clear();
        QMessageBox* alert = globalPopupAlertMessageInSheetModal(&window, missing);
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == alert; }, brambole::test::kWindowWaitMs));
        delegate.handleRequest({platform::InstanceVerb::Extract, {archivePath}});
        QTest::qWait(500);
        EXPECT_TRUE(extracted.isEmpty()) << "the request did not wait for the alert";
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == alert; }, brambole::test::kWindowWaitMs))
            << "the hand-over took the keyboard from the alert";
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QString::fromLatin1(key)}));
        ASSERT_TRUE(waitUntil([&] { return extracted == QStringList{archivePath}; }, brambole::test::kWindowWaitMs))
            << "the request still waits after the alert was closed";
    }
}

namespace {

// A 7z archive cut short, as a download that broke off leaves it: listing or extracting it fails.
bool writeCutArchive(const QString& path, const QString& contentFolder)
{
    const QString whole = path + QStringLiteral(".whole.7z");
    if (brambole::test::reference7z({QStringLiteral("a"), QStringLiteral("-bd"), QStringLiteral("-mx=1"), whole,
                                     contentFolder})
        != 0)
        return false;
    QFile in(whole);
    QFile out(path);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = in.readAll();
    out.write(bytes.left(bytes.size() / 4));
    in.remove();
    return true;
}

}  // namespace

// Archives handed over from a second start (`brambole --extract a.7z b.7z`) that fail bring up one
// alert each over the window. Return and Escape, sent by the X server as a user's hand sends them,
// close the newest in turn however many are up, and none of them reaches the window behind: there a
// Return would open the selected file.
TEST_F(AlertFocusTest, FailedArchivesHandedOverByASecondStartCloseInTurnAndKeepTheKeysFromTheWindow)
{
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("version")}), 0)
        << "xdotool is needed: scripts/install-deps test installs it";
    const QString content = path(QStringLiteral("content"));
    window_test::writeFile(content + QStringLiteral("/seq.txt"), QByteArray::number(1234567890).repeated(40000));
    QFile random(QStringLiteral("/dev/urandom"));
    ASSERT_TRUE(random.open(QIODevice::ReadOnly));
    window_test::writeFile(content + QStringLiteral("/noise.bin"), random.read(300000));
    QStringList cut;
    for (int i = 1; i <= 3; ++i) {
        cut << path(QStringLiteral("cut%1.7z").arg(i));
        ASSERT_TRUE(writeCutArchive(cut.last(), content));
    }

    WindowDialogs dialogs(&window);
    // The running window's side of the single-instance channel, wired as the program wires it.
    platform::SingleInstanceServer server;
    ASSERT_TRUE(server.listen(platform::singleInstanceSocketPath()));
    AppDelegate delegate(&window);
    delegate.setUncompressAsDefault(&globalUncompressAsDefault);
    delegate.setBusyCheck([] { return ZipManager::share().isWork() || QApplication::activeModalWidget() != nullptr; });
    QObject::connect(&server, &platform::SingleInstanceServer::requestReceived, &delegate, &AppDelegate::handleRequest);

    // A file selected in the middle pane, the pane holding the keyboard: a Return reaching it opens the file.
    ASSERT_TRUE(showFolder());
    select({QStringLiteral("a.txt")});
    RecordingOpener opener;
    BusyProcessors busy;

    struct Round {
        int archives;
        QStringList keys;
    };
    const Round rounds[] = {{2, {QStringLiteral("Return"), QStringLiteral("Return")}},
                            {3, {QStringLiteral("Return"), QStringLiteral("Escape"), QStringLiteral("Return")}},
                            {2, {QStringLiteral("Escape"), QStringLiteral("Escape")}},
                            {3, {QStringLiteral("Escape"), QStringLiteral("Return"), QStringLiteral("Escape")}}};
    int ignored = 0;
    int keys = 0;
    for (const Round& round : rounds) {
        SCOPED_TRACE(round.archives);
        archive->m_ctrlArchiveTable->setFocus();
        QProcess second;
        second.start(QStringLiteral(BRAMBOLE_APP_PATH), QStringList{QStringLiteral("--extract")} + cut.mid(0, round.archives));
        // The window's event loop runs meanwhile: it answers the second start on the channel.
        ASSERT_TRUE(waitUntil([&] { return second.state() == QProcess::NotRunning; }, 30000));
        ASSERT_EQ(second.exitCode(), 0) << second.readAll().toStdString();
        ASSERT_TRUE(waitUntil([&] {
            return !ZipManager::share().isWork() && visibleDialogs(window).size() == round.archives;
        }, 60000)) << visibleDialogs(window).size() << " alerts";
        // A user reads the alerts before pressing a key.
        QTest::qWait(600);
        for (const QString& key : round.keys) {
            SCOPED_TRACE(key.toStdString());
            const QList<QWidget*> before = visibleDialogs(window);
            ASSERT_FALSE(before.isEmpty());
            ++keys;
            ASSERT_TRUE(xdotool({QStringLiteral("key"), key}));
            if (!waitUntil([&] { return visibleDialogs(window).size() == before.size() - 1; }, kKeyClosesMs)) {
                ++ignored;
                // As a user's click on its button would.
                before.last()->close();
                ASSERT_TRUE(waitUntil([&] { return visibleDialogs(window).size() == before.size() - 1; }));
            }
            // The newest goes first; the older ones stay as they were.
            EXPECT_EQ(visibleDialogs(window), before.mid(0, before.size() - 1));
            QTest::qWait(300);
            EXPECT_TRUE(opener.opened.isEmpty()) << "a key went to the window behind the alerts";
        }
        EXPECT_TRUE(visibleDialogs(window).isEmpty());
    }
    EXPECT_EQ(ignored, 0) << ignored << " of " << keys << " keys left the alert in front open";
}
