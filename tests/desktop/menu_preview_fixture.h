// The window, its preview shown, under a window manager for the menu tests: a right click and a menu
// item's click come from the X server (xdotool), so they go where a user's go; the window's own sheets,
// alerts and password window come up as the application puts them up.

#pragma once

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

namespace menu_preview {

using window_test::WindowTest;
using window_test::writeFile;

// Runs a program and waits for it with the event loop turning, so that the window goes on answering the
// X server meanwhile.
inline bool run(const QString& program, const QStringList& arguments)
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
inline void turnEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

inline bool xdotool(const QStringList& arguments)
{
    return run(QStringLiteral("xdotool"), arguments);
}

inline bool moveTo(const QPoint& at)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
}

inline bool progressSheetShown()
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

}  // namespace menu_preview
