// A toolbar's menu opened just after a click on an archive row while the preview is shown, under a window
// manager: it is kept as a row's context menu is, also from a preview whose listing already runs and asks
// meanwhile. Clicks and keys come from the X server (xdotool), so they go where a user's go.

#include "desktop/menu_preview_fixture.h"

using menu_preview::ContextMenuPreviewTest;
using menu_preview::progressSheetShown;
using menu_preview::xdotool;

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
        if (!c.listingFirst) {
            EXPECT_EQ(askedWithMenuOpen, 0) << "the preview listed while the menu was open";
        }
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
