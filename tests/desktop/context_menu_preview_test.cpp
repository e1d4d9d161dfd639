// A right click on an archive row while the preview is shown, under a window manager. The click selects
// the row and opens its menu at once; the preview of that row comes due while the menu is up, and the
// archive's listing sheet (or, for an archive with encrypted names, the password window) would take the
// menu away. The menu stays, an item chosen from it acts on the row, and then the preview follows the
// selection; a password window of the chosen item that the user cancelled is not put up again by that
// preview. Clicks and keys come from the X server (xdotool), so they go where a user's go (the toolbar's
// menus: toolbar_menu_preview_test.cpp).
//
// With BRAMBOLE_SCREENSHOT_DIR set, the screen is saved there while each menu is open.

#include "desktop/menu_preview_fixture.h"

using menu_preview::ContextMenuPreviewTest;
using menu_preview::turnEventLoop;
using menu_preview::xdotool;
using window_test::writeFile;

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
