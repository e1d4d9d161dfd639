// A right click on an archive row while the preview is shown, under a window manager. The click selects
// the row and opens its menu at once; the preview of that row comes due while the menu is up, and the
// archive's listing sheet (or, for an archive with encrypted names, the password window) would take the
// menu away. The menu stays, an item chosen from it acts on the row, and then the preview follows the
// selection; a password window of the chosen item that the user cancelled is not put up again by that
// preview. A toolbar's menu opened just after a click on a row is kept the same way, also from a preview
// whose listing already runs and asks meanwhile. Clicks and keys come from the X server (xdotool), so
// they go where a user's go.
//
// With BRAMBOLE_SCREENSHOT_DIR set, the screen is saved there while each menu is open.

#include "dialogs/password_window.h"
#include "dialogs/progress_sheet_dialog.h"
#include "itemviews/outline_view.h"
#include "model/settings_records.h"
#include "model/strings.h"
#include "operations/extract_launchers.h"
#include "operations/launcher_services.h"
#include "preview/archive_preview_job.h"
#include "preview/archive_preview_table.h"
#include "preview/viewer_area.h"
#include "shell/toolbar_launchers.h"
#include "shell/toolbar_menus.h"
#include "shell/window_fixture.h"
#include "shell/window_operation_host.h"
#include "support/reference_7z.h"
#include "support/test_env.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSemaphore>
#include <QTimer>

#include <atomic>

namespace {

using window_test::WindowTest;
using window_test::writeFile;

// Runs a program and waits for it with the event loop turning, so that the window goes on answering the
// X server meanwhile.
bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    process.start(program, arguments);
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    return process.state() == QProcess::NotRunning && process.exitStatus() == QProcess::NormalExit
           && process.exitCode() == 0;
}

// Turns the event loop for a while.
void turnEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool xdotool(const QStringList& arguments)
{
    return run(QStringLiteral("xdotool"), arguments);
}

bool moveTo(const QPoint& at)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
}

bool progressSheetShown()
{
    for (QWidget* w : QApplication::allWidgets())
        if (qobject_cast<ProgressSheetDialog*>(w) && w->isVisible())
            return true;
    return false;
}

class ContextMenuPreviewTest : public WindowTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("version")}), 0)
            << "xdotool is needed: scripts/install-deps test installs it";
        // The window's own sheets, alerts and password window, as the application puts them up.
        ZipManager::share().setHost(&host);
        platform::setProgressSheetPresenter(&sheets);
        platform::setPasswordPrompt(&prompt);
        WindowTest::SetUp();
        // An archive whose names are encrypted: even its listing needs the password.
        writeFile(path(QStringLiteral("hidden/inside.txt")), "inside");
        ASSERT_EQ(brambole::test::reference7z({"a", "-t7z", "-mhe=on", "-p" + kPassword, path(QStringLiteral("secret.7z")),
                                               path(QStringLiteral("hidden/inside.txt"))}),
                  0);
        ASSERT_TRUE(brambole::test::removeScratchTree(path(QStringLiteral("hidden")).toStdString()));
        // The extracted folder is not shown in the file manager.
        _G_.sUncompressConfig.bShowInFinder = false;
        window.resize(1100, 700);
        ASSERT_TRUE(showFolder());
        openPreview();
        // Another row is selected and shown: the archive's row is not selected when it is clicked.
        select({QStringLiteral("a.txt")});
        ASSERT_TRUE(waitUntil([&] { return preview->currentFilePath() == path(QStringLiteral("a.txt")); }));
    }

    void TearDown() override
    {
        WindowTest::TearDown();
        platform::setPasswordPrompt(nullptr);
        platform::setProgressSheetPresenter(nullptr);
        ZipManager::share().setHost(nullptr);
    }

    // The fixture's wait, turning the event loop without a sleep between turns.
    static bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 30000)
    {
        QElapsedTimer waited;
        waited.start();
        while (!condition()) {
            if (waited.elapsed() > timeoutMs)
                return false;
            turnEventLoop(5);
        }
        return true;
    }

    QMenu* menu() const { return archive->m_ctrlArchiveMenu; }
    bool menuShown() const { return menu() && menu()->isVisible(); }

    // Right-clicks the row through the X server; true once its menu is up.
    bool rightClick(const QString& name)
    {
        ZipOutlineView* outline = archive->m_ctrlArchiveTable;
        const QModelIndex index = row(name);
        if (!index.isValid())
            return false;
        const QPoint at = outline->viewport()->mapToGlobal(outline->visualRect(index).center());
        return xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                        QStringLiteral("click"), QStringLiteral("3")})
               && waitUntil([&] { return menuShown(); }, 10000);
    }

    // Clicks the item of the open menu through the X server: the entries that lead to it (opening each
    // submenu by pointing at it), then the item.
    bool choose(const QStringList& names)
    {
        QMenu* in = menu();
        for (qsizetype i = 0; i < names.size(); ++i) {
            QAction* action = nullptr;
            for (QAction* a : in->actions())
                if (a->objectName() == names[i])
                    action = a;
            if (!action)
                return false;
            const QPoint at = in->mapToGlobal(in->actionGeometry(action).center());
            if (i + 1 < names.size()) {
                if (!action->menu() || !moveTo(at) || !waitUntil([&] { return action->menu()->isVisible(); }, 10000))
                    return false;
                in = action->menu();
                continue;
            }
            return moveTo(at) && xdotool({QStringLiteral("click"), QStringLiteral("1")});
        }
        return false;
    }

    // Lets the preview come due and more: the menu must still be up, with nothing of the preview over it.
    void expectMenuOutlastsThePreviewsTurn(const char* shotName)
    {
        // A password window turns its own event loop inside the test's wait: it is noted and closed from a
        // timer, from within that loop, so that the test goes on.
        bool passwordAsked = false;
        bool sheetShown = false;
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            sheetShown = sheetShown || progressSheetShown();
            if (PasswordWindow* prompt = PasswordWindow::current()) {
                passwordAsked = true;
                prompt->reject();
            }
        });
        watch.start();
        turnEventLoop(1000);
        watch.stop();
        EXPECT_TRUE(menuShown()) << "the menu was taken away";
        EXPECT_FALSE(passwordAsked) << "a password window came up over the menu";
        EXPECT_FALSE(sheetShown) << "a sheet came up over the menu";
        EXPECT_EQ(preview->currentFilePath(), path(QStringLiteral("a.txt")));
        const QString shots = qEnvironmentVariable("BRAMBOLE_SCREENSHOT_DIR");
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            EXPECT_TRUE(run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                        shots + u'/' + QLatin1String(shotName)}));
        }
    }

    // Once the chosen item has done its work, the preview shows the selected row.
    void expectPreviewFollowsTheSelection()
    {
        ASSERT_TRUE(waitUntil([&] { return !archive->isPreviewPending() && !ZipManager::share().isWork(); }, 60000));
        const QList<TreeItemPtr> rows = archive->selectedTreeItems();
        ASSERT_FALSE(rows.isEmpty());
        ASSERT_TRUE(rows.first()->getItemData());
        EXPECT_EQ(preview->currentFilePath(), rows.first()->getItemData()->m_strFilePath);
    }

    // Counts the password windows that come up while it lives: the first gets Escape from the X server once
    // it has the keyboard; any other is closed from within its own loop, so that the test goes on.
    struct EscapedPasswordWindows {
        QList<QPointer<PasswordWindow>> asked;
        bool escaped = false;
        QTimer watch;

        EscapedPasswordWindows()
        {
            watch.setInterval(20);
            QObject::connect(&watch, &QTimer::timeout, [this] {
                PasswordWindow* prompt = PasswordWindow::current();
                if (!prompt)
                    return;
                if (!asked.contains(prompt))
                    asked.append(prompt);
                if (asked.size() > 1) {
                    prompt->reject();
                    return;
                }
                if (!escaped && prompt->isActiveWindow() && prompt->secureField()->hasFocus()) {
                    escaped = true;
                    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
                }
            });
            watch.start();
        }
    };

    const QString kPassword = QStringLiteral("Sesame 7");
    WindowOperationHost host{&window};
    ProgressSheetDialogPresenter sheets{&window};
    PasswordWindowPrompt prompt;
};

}  // namespace

// A plain archive: its menu stays while the preview comes due, and Extract > to the default folder from
// it extracts that archive; then the preview shows what is selected.
TEST_F(ContextMenuPreviewTest, APlainArchiveKeepsItsMenuAndExtractActsOnIt)
{
    ASSERT_TRUE(rightClick(QStringLiteral("entries.zip")));
    EXPECT_EQ(archive->selectedTreeItems().size(), 1);
    EXPECT_TRUE(archive->m_ctrlArchiveTable->selectionModel()->isRowSelected(row(QStringLiteral("entries.zip")).row(), {}));
    expectMenuOutlastsThePreviewsTurn("context-menu-plain.png");

    const QStringList before = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_TRUE(choose({QStringLiteral("extractMenu"), QStringLiteral("uncompresAsDefaultAtMenu")}));
    ASSERT_TRUE(waitUntil([&] { return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() > before.size(); }));
    expectPreviewFollowsTheSelection();
    QStringList made = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& old : before)
        made.removeOne(old);
    ASSERT_EQ(made.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(path(made.first() + QStringLiteral("/docs/one.txt"))));
    EXPECT_TRUE(QFileInfo::exists(path(made.first() + QStringLiteral("/top.txt"))));

}

// An archive with encrypted names: no password window comes over its menu, and Rename from it renames
// that archive; then the preview follows the renamed row and asks for the password to list it.
TEST_F(ContextMenuPreviewTest, AnEncryptedNamesArchiveKeepsItsMenuAndRenameActsOnIt)
{
    ASSERT_TRUE(rightClick(QStringLiteral("secret.7z")));
    expectMenuOutlastsThePreviewsTurn("context-menu-encrypted-names.png");

    ASSERT_TRUE(choose({QStringLiteral("renameAtMenu")}));
    ZipOutlineView* outline = archive->m_ctrlArchiveTable;
    ASSERT_TRUE(waitUntil([&] { return outline->nameEditor() && outline->nameEditor()->hasFocus(); }, 10000));
    // The name is typed while the preview waits: nothing takes the keyboard from it.
    turnEventLoop(4 * ArchiveViewController::kPreviewSettleMs);
    ASSERT_TRUE(outline->nameEditor() && outline->nameEditor()->hasFocus());
    EXPECT_EQ(PasswordWindow::current(), nullptr);
    // Once the name is in, the preview lists the renamed archive and asks for its password. The password
    // window turns an event loop of its own inside whatever the test waits in, so it is answered from a
    // timer, from within that loop.
    bool asked = false;
    QTimer answer;
    answer.setInterval(50);
    QElapsedTimer waited;
    waited.start();
    QObject::connect(&answer, &QTimer::timeout, [&] {
        PasswordWindow* prompt = PasswordWindow::current();
        if (prompt && waited.elapsed() > 30000) {
            // Never ready for typing: closed, so that the test ends instead of waiting in its loop.
            answer.stop();
            prompt->reject();
            return;
        }
        if (asked || !prompt || !prompt->isActiveWindow() || !prompt->secureField()->hasFocus())
            return;
        asked = true;
        answer.stop();
        xdotool({QStringLiteral("type"), kPassword});
        xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    });
    answer.start();
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")}));
    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("renamed.7z")}));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(path(QStringLiteral("renamed.7z"))); }, 10000));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("secret.7z"))));
    ASSERT_TRUE(waitUntil([&] { return asked; })) << "the preview never asked for the password";

    ArchivePreviewTable* table = preview->viewerArea()->archiveTable();
    ASSERT_TRUE(waitUntil([&] { return table && table->status() && !table->isListing(); }));
    EXPECT_EQ(table->status(), ArchivePreviewStatus::ok);
    EXPECT_EQ(table->model()->rowCount(), 1);
    expectPreviewFollowsTheSelection();
    EXPECT_EQ(preview->currentFilePath(), path(QStringLiteral("renamed.7z")));
}

// Extract chosen from the menu of an archive with encrypted names asks for its password; Escape there
// cancels the extraction, and the preview that waited for the menu's command does not put the same window
// up again at once: it shows the archive as after its own window is cancelled. Chosen again later, the
// archive's preview asks as ever.
TEST_F(ContextMenuPreviewTest, ACancelledPasswordWindowIsNotPutUpAgainByTheWaitingPreview)
{
    ASSERT_TRUE(rightClick(QStringLiteral("secret.7z")));
    turnEventLoop(4 * ArchiveViewController::kPreviewSettleMs);
    ASSERT_TRUE(menuShown());
    ASSERT_TRUE(archive->isPreviewPending());

    EscapedPasswordWindows windows;
    ASSERT_TRUE(choose({QStringLiteral("extractMenu"), QStringLiteral("uncompresAsDefaultAtMenu")}));
    ASSERT_TRUE(waitUntil([&] { return windows.escaped; })) << "the extraction never asked for the password";
    ArchivePreviewTable* table = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            table = preview->viewerArea()->archiveTable();
            return !archive->isPreviewPending() && !ZipManager::share().isWork() && table && table->status()
                   && !table->isListing();
        },
        60000));
    // Time for a window that would come late.
    turnEventLoop(1000);
    windows.watch.stop();
    EXPECT_EQ(windows.asked.size(), 1) << "the password window came back after its Cancel";
    EXPECT_EQ(preview->currentFilePath(), path(QStringLiteral("secret.7z")));
    EXPECT_EQ(table->status(), ArchivePreviewStatus::passwordDeclined);
    EXPECT_EQ(table->model()->rowCount(), 0);
    EXPECT_TRUE(table->noticeText().isEmpty());

    // The user's next choice of the archive asks again.
    select({QStringLiteral("a.txt")});
    ASSERT_TRUE(waitUntil([&] { return preview->currentFilePath() == path(QStringLiteral("a.txt")); }));
    bool askedAgain = false;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        PasswordWindow* prompt = PasswordWindow::current();
        if (!prompt || askedAgain || !prompt->isActiveWindow() || !prompt->secureField()->hasFocus())
            return;
        askedAgain = true;
        xdotool({QStringLiteral("type"), kPassword});
        xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    });
    answer.start();
    select({QStringLiteral("secret.7z")});
    ASSERT_TRUE(waitUntil([&] { return askedAgain; })) << "the archive chosen again did not ask";
    ASSERT_TRUE(waitUntil([&] {
        table = preview->viewerArea()->archiveTable();
        return table && table->status() && !table->isListing();
    }));
    answer.stop();
    EXPECT_EQ(table->status(), ArchivePreviewStatus::ok);
    EXPECT_EQ(table->model()->rowCount(), 1);
}

// The same inside an archive whose names are plain and whose data is locked: Extract > Chosen Items on an
// entry asks for the password, and after Escape the entry's preview, which waited for the menu's command,
// is not extracted with the same question: the preview keeps what it showed, as after its own Cancel.
TEST_F(ContextMenuPreviewTest, ACancelledPasswordWindowIsNotPutUpAgainForAWaitingEntry)
{
    writeFile(path(QStringLiteral("locked/dir/in.txt")), "in");
    writeFile(path(QStringLiteral("locked/b.txt")), "b");
    ASSERT_EQ(brambole::test::reference7z({"a", "-t7z", "-p" + kPassword, path(QStringLiteral("locked.7z")),
                                           path(QStringLiteral("locked/dir")), path(QStringLiteral("locked/b.txt"))}),
              0);
    ASSERT_TRUE(waitLoaded([&] { archive->showLocalFileContent(path(QStringLiteral("locked.7z")), QString()); }));
    select({QStringLiteral("dir")});
    ASSERT_TRUE(waitUntil([&] { return preview->currentFilePath() == QLatin1String("dir"); }));

    ASSERT_TRUE(rightClick(QStringLiteral("b.txt")));
    turnEventLoop(4 * ArchiveViewController::kPreviewSettleMs);
    ASSERT_TRUE(menuShown());
    ASSERT_TRUE(archive->isPreviewPending());
    EscapedPasswordWindows windows;
    ASSERT_TRUE(choose({QStringLiteral("chosenItemsMenu"), QStringLiteral("uncompressChooseAsDefaultAtMenu")}));
    ASSERT_TRUE(waitUntil([&] { return windows.escaped; })) << "the extraction never asked for the password";
    ASSERT_TRUE(waitUntil([&] { return !archive->isPreviewPending() && !ZipManager::share().isWork(); }, 60000));
    turnEventLoop(1000);
    EXPECT_EQ(windows.asked.size(), 1) << "the password window came back after its Cancel";
    EXPECT_EQ(preview->currentFilePath(), QStringLiteral("dir"));
}

namespace {

// The window's password prompt, with a gate before it: the preview's listing is held at its question
// until the test opens it, so that the question comes while a toolbar's menu is open.
class GatedPrompt : public PasswordWindowPrompt {
public:
    bool askPassword(QString& password, const QString& message) override
    {
        asked.fetch_add(1);
        gate.acquire();
        if (ending.load())
            return false;
        return PasswordWindowPrompt::askPassword(password, message);
    }
    // The test ends (also on a failed assertion): a question still to come is cancelled unasked.
    void end()
    {
        ending.store(true);
        gate.release(100);
    }
    std::atomic<int> asked{0};
    std::atomic<bool> ending{false};
    QSemaphore gate;
};

}  // namespace

// A click on an archive whose names are encrypted, and at once the toolbar's Extract > Extract with
// Default Settings: the preview's listing asks for the password while the menu is open. The password
// window waits for the menu, the item chosen is not lost, and it runs, with the archive chosen at the
// click, once the question is answered, or cancelled. A menu opened before the preview came due holds
// the preview back as the context menu does: what was chosen goes first.
TEST_F(ContextMenuPreviewTest, AToolbarActionChosenWhileThePreviewAsksRunsAfterTheAnswer)
{
    struct Case {
        const char* name;
        bool listingFirst;  // the preview's listing runs when the menu opens
        bool answer;        // the password given, or Escape
    };
    // The password given is remembered for the run, and the listing asks no more: given last.
    const Case cases[] = {
        {"listing asks, cancelled", true, false},
        {"menu first", false, false},
        {"listing asks, answered", true, true},
    };
    const QString secret = path(QStringLiteral("secret.7z"));
    const ToolbarLaunchers saved = toolbarLaunchers();
    QList<QStringList> launched;
    bool launchedWhileListing = false;
    struct PutBack {
        ToolbarLaunchers launchers;
        ~PutBack() { toolbarLaunchers() = launchers; }
    } putBack{saved};
    GatedPrompt gated;
    platform::setPasswordPrompt(&gated);
    struct EndGate {
        GatedPrompt& gated;
        PasswordWindowPrompt& prompt;
        ~EndGate()
        {
            gated.end();
            ZipManager::share().waitForWorker();
            platform::setPasswordPrompt(&prompt);
        }
    } endGate{gated, prompt};
    int askedAtLaunch = 0;
    // The toolbar's own launcher, which waits for the preview's listing itself; the extraction it starts
    // (next to the archive, as the settings say by default) is recorded instead of run.
    struct RecordedExtractions : LauncherServices {
        std::function<void(const QStringList&)> started;
        RecordedExtractions() { setLauncherServices(this); }
        ~RecordedExtractions() override { setLauncherServices(nullptr); }
        bool executeUncompressOperate(const QList<UncompressFileInfo>& infos, bool, UncompressCompletion) override
        {
            QStringList paths;
            for (const UncompressFileInfo& info : infos)
                paths << info.strArchiveFilePath;
            started(paths);
            return true;
        }
    } extractions;
    extractions.started = [&](const QStringList& paths) {
        launched << paths;
        launchedWhileListing = launchedWhileListing || isArchivePreviewJobRunning();
        askedAtLaunch = gated.asked.load();
    };
    toolbarLaunchers().uncompressAsDefault = &globalUncompressAsDefault;
    // The menu as a click on the toolbar's Extract opens it, under the button.
    auto openMenu = [&] {
        window.clickUncompressButton();
        return waitUntil([&] { return window.uncompressMenu()->isVisible(); }, 10000);
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        launched.clear();
        launchedWhileListing = false;
        gated.asked.store(0);
        select({QStringLiteral("a.txt")});
        ASSERT_TRUE(waitUntil([&] {
            return preview->currentFilePath() == path(QStringLiteral("a.txt")) && !ZipManager::share().isWork()
                   && !archive->isPreviewPending();
        }));

        // Once the preview has had its turn with the menu open, the menu is looked at and its item chosen
        // by pointing at its submenu, then clicking the item. A question that waits for the menu turns an
        // event loop inside the test's wait, so this is done from a timer, and the X server is told
        // without waiting for xdotool: a loop of the test's own here would have the question's loop turn
        // inside it, and the menu never close.
        enum class Step { menuOpen, pointedAtSubmenu, done };
        Step step = Step::menuOpen;
        bool menuKept = false;
        bool passwordOverMenu = false;
        bool sheetOverMenu = false;
        int askedWithMenuOpen = 0;
        bool chose = false;
        QElapsedTimer menuOpenFor;
        QTimer drive;
        drive.setInterval(20);
        auto tellXServer = [](const QMenu* menu, QAction* action, bool click) {
            const QPoint at = menu->mapToGlobal(menu->actionGeometry(action).center());
            QStringList arguments{QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())};
            if (click)
                arguments << QStringLiteral("click") << QStringLiteral("1");
            QProcess::startDetached(QStringLiteral("xdotool"), arguments);
        };
        QObject::connect(&drive, &QTimer::timeout, [&] {
            QMenu* menu = window.uncompressMenu();
            if (step == Step::menuOpen) {
                if (menuOpenFor.elapsed() < 4 * ArchiveViewController::kPreviewSettleMs)
                    return;
                menuKept = menu->isVisible();
                passwordOverMenu = PasswordWindow::current() != nullptr;
                sheetOverMenu = progressSheetShown();
                askedWithMenuOpen = gated.asked.load();
                if (!c.listingFirst)
                    gated.gate.release();
                if (!menuKept || menu->actions().isEmpty() || !menu->actions().first()->menu()) {
                    step = Step::done;
                    return;
                }
                tellXServer(menu, menu->actions().first(), false);
                step = Step::pointedAtSubmenu;
                return;
            }
            if (step != Step::pointedAtSubmenu)
                return;
            QMenu* submenu = menu->actions().isEmpty() ? nullptr : menu->actions().first()->menu();
            if (menuOpenFor.elapsed() > 20000 || !submenu) {
                step = Step::done;
                return;
            }
            if (!submenu->isVisible())
                return;
            for (QAction* action : submenu->actions())
                if (action->text() == localizedString(QStringLiteral("msg.extractDefault"))) {
                    tellXServer(submenu, action, true);
                    chose = true;
                }
            step = Step::done;
        });
        // The password window is answered (or cancelled) from a timer too, from within its own loop.
        bool answered = false;
        QTimer answer;
        answer.setInterval(20);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            PasswordWindow* prompt = PasswordWindow::current();
            if (answered || !prompt || !prompt->isActiveWindow() || !prompt->secureField()->hasFocus())
                return;
            answered = true;
            // The selection changes before the answer: the click's choice holds.
            select({QStringLiteral("a.txt")});
            if (c.answer) {
                xdotool({QStringLiteral("type"), kPassword});
                xdotool({QStringLiteral("key"), QStringLiteral("Return")});
            } else {
                xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
            }
        });
        answer.start();

        if (c.listingFirst) {
            select({QStringLiteral("secret.7z")});
            ASSERT_TRUE(waitUntil([&] { return gated.asked.load() == 1; })) << "the preview never asked";
            ASSERT_TRUE(openMenu());
            menuOpenFor.start();
            drive.start();
            gated.gate.release();
        } else {
            // The selection changes while the menu is open (the toolbar follows it at once), and the
            // preview of the new row comes due then.
            ASSERT_TRUE(openMenu());
            menuOpenFor.start();
            select({QStringLiteral("secret.7z")});
            ASSERT_TRUE(waitUntil([&] { return getSelectItemMenuShowText(g_sCurSelectTableInfo) == "secret.7z"; }));
            drive.start();
        }
        ASSERT_TRUE(waitUntil([&] { return step == Step::done; }));
        drive.stop();
        EXPECT_TRUE(menuKept) << "the menu was taken away";
        EXPECT_FALSE(passwordOverMenu) << "a password window came up over the menu";
        EXPECT_FALSE(sheetOverMenu) << "a sheet came up over the menu";
        if (!c.listingFirst)
            EXPECT_EQ(askedWithMenuOpen, 0) << "the preview listed while the menu was open";
        ASSERT_TRUE(chose);
        if (c.listingFirst) {
            ASSERT_TRUE(waitUntil([&] { return answered; })) << "the preview's password window never came";
            ASSERT_TRUE(waitUntil([&] { return !launched.isEmpty(); })) << "the chosen action was lost";
            EXPECT_FALSE(launchedWhileListing) << "the action ran before the question was answered";
        } else {
            ASSERT_TRUE(waitUntil([&] { return !launched.isEmpty(); })) << "the chosen action was lost";
            EXPECT_EQ(askedAtLaunch, 0) << "the preview went before the chosen action";
            // Then the preview lists the archive, and asks.
            ASSERT_TRUE(waitUntil([&] { return answered; })) << "the preview never asked";
        }
        ASSERT_TRUE(waitUntil([&] { return !ZipManager::share().isWork() && !archive->isPreviewPending(); }, 60000));
        answer.stop();
        while (gated.gate.tryAcquire()) {
        }
        EXPECT_EQ(launched, QList<QStringList>{QStringList{secret}});
    }
}
