/*
 * Tests the main window's toolbar, settings sheets, update check, quit flow and start-up. A
 * fixture shows one window per test; on teardown it closes any visible top-level widget parented
 * to that window and clears the quitting flag, so the next test starts clean. Tests install their
 * own settings factory, feed fetcher, URL opener and FakeJob job monitor, so no network or worker
 * thread is used. Modal questions are answered from timers that poll for the visible dialog,
 * because the call that opens a question does not return until it is answered. Other tests check
 * the plain functions behind toolbar positions and update feeds.
 */
#include "fake_job.h"

#include "dialogs/alert_runner.h"
#include "dialogs/password_window.h"
#include "model/memory_settings_store.h"
#include "model/settings_store.h"
#include "services/dispatch.h"
#include "settings/config_view_controller.h"
#include "shell/main_view.h"
#include "model/settings_records.h"
#include "shell/main_window.h"
#include "shell/window_status_bar.h"
#include "shell/update_checker.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Returns the first visible message box among the window's descendants, or null; hidden boxes left
// over from earlier checks are skipped.
QMessageBox* visibleMessageBox(QWidget* window)
{
    for (QMessageBox* box : window->findChildren<QMessageBox*>())
        if (box->isVisible())
            return box;
    return nullptr;
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QApplication::setQuitOnLastWindowClosed(false);
        window.show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // Closes only visible top-level widgets parented to the window, such as sheets a failed
        // test left open.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != &window && w->isVisible() && w->parentWidget() == &window)
                w->close();
        // Clears the flag that the quit tests set, so it does not carry into the next test.
        setApplicationQuitting(false);
    }
    MainWindowController window;
};

TEST_F(MainWindowTest, EachSettingsClickOpensANewSheet)
{
    int made = 0;
    // Counts each sheet made and returns a plain dialog with the parent it was given, so the test
    // can find the sheets among the window's children.
    window.mainViewController()->setSettingsFactory([&](QWidget* parent) {
        ++made;
        return new QDialog(parent);
    });
    // The Preferences shortcut and the toolbar button each make a new one.
    window.activateWindow();
    // The Ctrl+comma shortcut reaches only an active window, so the test waits for activation
    // before pressing it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(made, 1);
    QTest::mouseClick(window.settingsButton(), Qt::LeftButton);
    QTest::mouseClick(window.settingsButton(), Qt::LeftButton);
    EXPECT_EQ(made, 3);
    QList<QDialog*> sheets;
    for (QDialog* d : window.findChildren<QDialog*>())
        if (d->isVisible())
            sheets << d;
    // Three opens give three distinct visible sheets, each modal to the window; a second click
    // does not reuse the first sheet.
    ASSERT_EQ(sheets.size(), 3);
    EXPECT_NE(sheets[0], sheets[1]);
    for (QDialog* d : sheets) {
        EXPECT_EQ(d->windowModality(), Qt::WindowModal);
        d->close();
    }
}

TEST_F(MainWindowTest, TheSettingsButtonOpensTheSettingsWindowOnItsGeneralTab)
{
    setSettingsStore(std::make_unique<MemorySettingsStore>());
    QTest::mouseClick(window.settingsButton(), Qt::LeftButton);
    ConfigViewController* settings = nullptr;
    for (auto* w : window.findChildren<ConfigViewController*>())
        if (w->isVisible())
            settings = w;
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->windowModality(), Qt::WindowModal);
    EXPECT_EQ(settings->tabView()->currentIndex(), int(ConfigViewTabViewItem::general));
    // The QPointer becomes null once the dialog is deleted. DeferredDelete events are sent by hand
    // so that deleteLater takes effect without going back to the event loop.
    QPointer<ConfigViewController> alive(settings);
    QTest::mouseClick(settings->backButton(), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

TEST_F(MainWindowTest, ToolbarButtonsAtStart)
{
    // Compress, uncompress and test start disabled; feedback is still enabled even after
    // disableAllOptionButtons.
    for (auto pos : {MainToolbarPos::compress, MainToolbarPos::uncompress, MainToolbarPos::test})
        EXPECT_FALSE(window.toolbarButton(pos)->isEnabled());
    window.enableCompressButton(true);
    EXPECT_TRUE(window.toolbarButton(MainToolbarPos::compress)->isEnabled());
    window.disableAllOptionButtons();
    EXPECT_FALSE(window.toolbarButton(MainToolbarPos::compress)->isEnabled());
    EXPECT_TRUE(window.toolbarButton(MainToolbarPos::feedback)->isEnabled());
    EXPECT_EQ(window.getWindowsShowRect(), window.mainViewController()->geometry());
    // Each identifier names its button exactly (case counts); anything else names none.
    EXPECT_EQ(window.getToolbarItem("file"), window.toolbarButton(MainToolbarPos::file));
    EXPECT_EQ(window.getToolbarItem("uncompress"), window.toolbarButton(MainToolbarPos::uncompress));
    EXPECT_EQ(window.getToolbarItem("test"), window.toolbarButton(MainToolbarPos::test));
    for (const char* unknown : {"Compress", "extract", "settings", ""})
        EXPECT_EQ(window.getToolbarItem(unknown), nullptr) << unknown;
    window.enableTestButton(true);
    window.enableUncompressButton(true);
    EXPECT_TRUE(window.toolbarButton(MainToolbarPos::test)->isEnabled());
    EXPECT_TRUE(window.toolbarButton(MainToolbarPos::uncompress)->isEnabled());
}

// The first window opens around a view of 798 x 550, whatever its bars take above and below it.
TEST(MainWindowStartTest, TheFirstViewIs798By550)
{
    QApplication::setQuitOnLastWindowClosed(false);
    // The status-bar flag is global, so it is saved here and restored after both cases.
    const bool saved = _G_.sGeneralConfig.bShowStatusBar;
    for (const bool statusLine : {false, true}) {
        SCOPED_TRACE(statusLine ? "with the status line" : "without the status line");
        _G_.sGeneralConfig.bShowStatusBar = statusLine;
        MainWindowController window;
        window.show();
        QCoreApplication::processEvents();
        // The view is 798 by 550 in both cases, so the room the status line takes comes from the
        // window's size, not from the view.
        EXPECT_EQ(window.mainViewController()->size(), QSize(798, 550));
        EXPECT_EQ(window.statusLine()->isVisible(), statusLine);
    }
    _G_.sGeneralConfig.bShowStatusBar = saved;
}

// A toolbar position is made from a raw value only where one exists; any other number gives none.
TEST(MainToolbarPosTest, PositionsFromRawValues)
{
    // Raw values 0 to 4 map to the five positions in order, 5 and -1 map to none, and each
    // position converts back to its raw value.
    struct Row { long long raw; std::optional<MainToolbarPos> pos; };
    const Row rows[] = {
        {0, MainToolbarPos::file}, {1, MainToolbarPos::compress}, {2, MainToolbarPos::uncompress},
        {3, MainToolbarPos::test}, {4, MainToolbarPos::feedback}, {5, std::nullopt},
        {-1, std::nullopt},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.raw);
        EXPECT_EQ(enumFromRaw<MainToolbarPos>(r.raw), r.pos);
        if (r.pos) {
            EXPECT_EQ(rawValue(*r.pos), r.raw);
        }
    }
}

TEST_F(MainWindowTest, UpdateButtonWithoutFeedSaysSo)
{
    // A fresh store holds no feed, so one click must emit checked once with NoFeed and show a box
    // saying so.
    setSettingsStore(std::make_unique<MemorySettingsStore>());
    QSignalSpy checked(window.updateChecker(), &UpdateChecker::checked);
    QTest::mouseClick(window.toolbarButton(MainToolbarPos::feedback), Qt::LeftButton);
    ASSERT_EQ(checked.size(), 1);
    EXPECT_EQ(checked.first().first().value<UpdateCheckResult>().outcome, UpdateOutcome::NoFeed);
    QMessageBox* box = visibleMessageBox(&window);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->informativeText().contains(QStringLiteral("No update feed")));
    box->close();

    // A feed that is not HTTPS is not read at all.
    settingsStore().setDictionary(QStringLiteral("UpdateConfig"),
                                  {{QStringLiteral("feedURL"), QStringLiteral("http://example.org/feed.json")}});
    bool fetched = false;
    // The fetcher only records that it was called; with an http feed it must never be reached.
    window.updateChecker()->setFetcher([&](const QUrl&, auto) { fetched = true; });
    QTest::mouseClick(window.toolbarButton(MainToolbarPos::feedback), Qt::LeftButton);
    EXPECT_FALSE(fetched);
    // The second click adds a second emission, so the result is read from the last one.
    EXPECT_EQ(checked.last().first().value<UpdateCheckResult>().outcome, UpdateOutcome::FeedNotHttps);
    if (QMessageBox* b = visibleMessageBox(&window))
        b->close();
}

TEST_F(MainWindowTest, NewerVersionOnlyOpensTheReleasePage)
{
    // The running version 0.1.0 is older than the feed's 0.2.0, so the check reports a newer
    // version.
    QApplication::setApplicationVersion(QStringLiteral("0.1.0"));
    setSettingsStore(std::make_unique<MemorySettingsStore>());
    settingsStore().setDictionary(QStringLiteral("UpdateConfig"),
                                  {{QStringLiteral("feedURL"), QStringLiteral("https://example.org/feed.json")}});
    QUrl asked;
    window.updateChecker()->setFetcher([&](const QUrl& url, auto done) {
        asked = url;
        // The fetcher answers at once through done, so the whole check finishes inside
        // clickFeedbackButton.
        done(QByteArray(R"({"version": "0.2.0", "releasePage": "https://example.org/releases/0.2.0"})"));
    });
    QList<QUrl> opened;
    window.updateChecker()->setUrlOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    window.clickFeedbackButton();
    EXPECT_EQ(asked, QUrl(QStringLiteral("https://example.org/feed.json")));
    QMessageBox* box = visibleMessageBox(&window);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(opened.isEmpty());  // nothing opens before the user says so
    // The box's first button is the one that opens the release page; the opener may run only now,
    // and only with the feed's releasePage.
    box->buttons().first()->click();
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/releases/0.2.0"))});
}

TEST(UpdateFeedTest, FeedsAreReadStrictly)
{
    struct Case { const char* name; const char* body; UpdateOutcome outcome; };
    // Measured against 0.9.0. 0.10.0 counts as newer, so the parts compare as numbers, not as
    // text. A release page that is not https, a missing version, a version with extra characters,
    // or a body that is not JSON each give BadFeed.
    const Case cases[] = {
        {"newer", R"({"version":"0.10.0","releasePage":"https://x.org/r"})", UpdateOutcome::Newer},
        {"same", R"({"version":"0.9.0","releasePage":"https://x.org/r"})", UpdateOutcome::UpToDate},
        {"older", R"({"version":"0.8.5","releasePage":"https://x.org/r"})", UpdateOutcome::UpToDate},
        {"page over http", R"({"version":"9.0","releasePage":"http://x.org/r"})", UpdateOutcome::BadFeed},
        {"page is a file", R"({"version":"9.0","releasePage":"file:///bin/sh"})", UpdateOutcome::BadFeed},
        {"no version", R"({"releasePage":"https://x.org/r"})", UpdateOutcome::BadFeed},
        {"version with junk", R"({"version":"9.0; rm","releasePage":"https://x.org/r"})", UpdateOutcome::BadFeed},
        {"not JSON", "<html>", UpdateOutcome::BadFeed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(evaluateUpdateFeed(QByteArray(c.body), QStringLiteral("0.9.0")).outcome, c.outcome);
    }
    // 1.10 is above 1.9, and 1.0 equals 1, so a missing trailing part counts as zero.
    EXPECT_GT(compareVersions(QStringLiteral("1.10"), QStringLiteral("1.9")), 0);
    EXPECT_EQ(compareVersions(QStringLiteral("1.0"), QStringLiteral("1")), 0);
}

// Answers the quit question with the given button as soon as it is up.
void answerQuitQuestion(MainWindowController* window, int button)
{
    // window.close() does not return until the question is answered, so the answer has to come
    // from a timer that fires inside the question's own event loop.
    auto* poll = new QTimer(window);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, window, [window, button, poll] {
        for (AlertEx* alert : window->findChildren<AlertEx*>()) {
            if (alert->isVisible()) {
                // deleteLater ends the polling once the question is found; deleting the timer at
                // once would destroy it while its own timeout is still running.
                poll->deleteLater();
                // The question stands over the main view, as a sheet of it would.
                const QWidget* view = window->mainViewController();
                const QRect placed = alert->frameGeometry();
                // The question's top edge meets the view's top edge, and it is centred across the
                // view: a 400-wide box over a 798-wide view sits (798 - 400) / 2 = 199 to the
                // right of the view's left edge.
                EXPECT_EQ(placed.y(), view->mapToGlobal(QPoint(0, 0)).y());
                EXPECT_EQ(placed.x(), view->mapToGlobal(QPoint(0, 0)).x() + (view->width() - placed.width()) / 2);
                // As the test below uses them, index 1 answers Cancel and 0 answers Stop and Quit;
                // an index past the last button rejects the question.
                alert->buttons().size() > button ? alert->buttons()[button]->click() : alert->reject();
                return;
            }
        }
    });
    poll->start();
}

TEST_F(MainWindowTest, QuittingWhileAJobRunsAsksCancelsAndWaitsForTheWorker)
{
    FakeJob job;
    job.working = true;
    window.setJobMonitor(&job);

    // "Cancel": the window stays and the job runs on.
    answerQuitQuestion(&window, 1);
    window.close();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(job.cancelCalls, 0);
    EXPECT_FALSE(isApplicationQuitting());

    // "Stop and Quit": the job is cancelled, the window waits for the worker to end.
    answerQuitQuestion(&window, 0);
    window.close();
    EXPECT_GE(job.cancelCalls, 1);
    EXPECT_TRUE(isApplicationQuitting());
    // While the job still reports working, the window stays up and marks that it is closing after
    // the job.
    QTest::qWait(200);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.isClosingAfterJob());

    job.working = false;  // the worker has ended
    // Once the job stops working, the window closes by itself within five seconds, with no further
    // close call.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 5000));
    // The monitor is cleared before the FakeJob on the stack is destroyed.
    window.setJobMonitor(nullptr);
}

// The preview's own read is running (the user selected a row and started nothing): quitting stops it
// and closes the window once the worker has ended, without a question.
TEST_F(MainWindowTest, QuittingDuringTheWindowsOwnReadStopsItWithoutAsking)
{
    FakeJob job;
    job.working = true;
    // The job is marked as one not to ask about, so close must cancel it with no question.
    job.askAbout = false;
    window.setJobMonitor(&job);
    bool asked = false;
    QTimer watch;
    // Any modal widget that appears is recorded and closed, so a question shown here fails the
    // test instead of blocking it.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            asked = true;
            modal->close();
        }
    });
    watch.start(10);
    window.close();
    EXPECT_GE(job.cancelCalls, 1);
    EXPECT_TRUE(window.isClosingAfterJob());
    job.working = false;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 5000));
    EXPECT_FALSE(asked);
    window.setJobMonitor(nullptr);
}

// The password window stands over the main view; moving the main window takes it along, keeping that place.
TEST_F(MainWindowTest, MovingTheWindowTakesThePasswordWindowAlong)
{
    QPoint placed, moved;
    // PopupInputPasswordWindow does not return until the prompt is answered, so the move and the
    // answer run from a zero-delay timer inside its loop; if no prompt is up, nothing is done.
    QTimer::singleShot(0, &window, [&] {
        PasswordWindow* prompt = PasswordWindow::current();
        if (!prompt)
            return;
        placed = prompt->pos();
        window.move(window.pos() + QPoint(30, 20));
        // The check below tells whether it followed; waiting longer would change nothing.
        (void)QTest::qWaitFor([&] { return prompt->pos() != placed; }, 5000);
        moved = prompt->pos();
        // Rejecting the prompt makes PopupInputPasswordWindow return false, which the check below
        // expects.
        prompt->reject();
    });
    QString password;
    EXPECT_FALSE(PasswordWindow::PopupInputPasswordWindow(password));
    // The prompt must have moved by exactly the window's offset.
    EXPECT_EQ(moved - placed, QPoint(30, 20));
}

TEST_F(MainWindowTest, QuittingWithoutJobClosesAtOnce)
{
    // With a job left in its default state, close hides the window at once and cancels nothing.
    FakeJob job;
    window.setJobMonitor(&job);
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(job.cancelCalls, 0);
    window.setJobMonitor(nullptr);
}

}  // namespace

namespace {

TEST(MainWindowStartTest, ScratchFoldersExistEmptyAfterStart)
{
    QStringList folders;
    {
        MainWindowController first;
        // The folder list is read while the first window exists; that window is destroyed at the
        // closing brace, before a file is planted.
        folders = MainWindowController::temporaryFolders();
    }
    ASSERT_EQ(folders.size(), 3);
    // The file planted in the second folder must be removed when the next window starts.
    const QString leftover = folders[1] + QStringLiteral("/old.txt");
    {
        QFile f(leftover);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    MainWindowController second;
    for (const QString& folder : folders) {
        SCOPED_TRACE(folder.toStdString());
        EXPECT_TRUE(QFileInfo(folder).isDir());
        EXPECT_TRUE(QDir(folder).isEmpty());
    }
    // The second folder is the one named TempView.
    EXPECT_TRUE(folders[1].endsWith(QStringLiteral("/TempView")));
}

}  // namespace
