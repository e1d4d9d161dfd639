// What the window acts on and shows is what is selected on screen: opening an archive while the preview
// lists another, the preview after keys, navigation and renames, a right click on empty space, the
// workspace's empty click, and the toolbar's and menu bar's Extract with chosen entries.

#include "window_fixture.h"

#include "browser/result_rows.h"
#include "itemviews/name_editing.h"
#include "model/settings_records.h"
#include "model/strings.h"
#include "operations/compress_launchers.h"
#include "operations/launcher_services.h"
#include "operations/operation_results.h"
#include "preview/archive_preview_job.h"
#include "preview/archive_preview_table.h"
#include "preview/viewer_area.h"
#include "services/standard_folders.h"
#include "shell/split_view.h"
#include "shell/toolbar_launchers.h"
#include "shell/window_status_bar.h"
#include "support/hold_until_cancelled.h"
#include "workspace/workspace_model.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QToolButton>

namespace {

using window_test::WindowTest;
using WindowSelectionTest = WindowTest;

// No folder may be written and every folder panel is recorded where it opens, then cancelled: the
// destination is decided, nothing is extracted.
class RecordedPanels : public LauncherServices {
public:
    RecordedPanels() { setLauncherServices(this); }
    ~RecordedPanels() override { setLauncherServices(nullptr); }
    bool checkAccess(const QString&) override { return false; }
    void chooseFolder(const FolderPanelRequest& request, std::function<void(const QString&)>) override
    {
        panels << QDir::cleanPath(request.strDefaultDirPath);
    }
    QStringList panels;
};

TEST_F(WindowSelectionTest, OpeningAnArchiveStopsThePreviewListingAnother)
{
    ASSERT_TRUE(window_test::writeZip(path("large.zip"), {}, 100000));
    ASSERT_TRUE(showFolder());
    openPreview();
    // The preview lists the large archive; the engine is held by that listing. Held indeed: the listing
    // waits at its first cancel check until a cancel comes, so it is still running when the other archive
    // is opened, however busy the machine is. The open waits for the listing to reach that check: a cancel
    // that came before the engine worker took the job up would end it before its first check, and the
    // hold would then catch the open's own listing, which no cancel releases.
    brambole::test::HoldUntilCancelled hold([] { return true; });
    select({"large.zip"});
    ASSERT_TRUE(waitUntil([&] { return hold.held(); }));
    ASSERT_TRUE(isArchivePreviewJobRunning());
    ASSERT_TRUE(ZipManager::share().isWork());
    // A double click on the other archive opens it all the same.
    select({"entries.zip"});
    QSignalSpy loaded(archive, &ArchiveViewController::contentLoaded);
    archive->doubleClickArchiveTable();
    ASSERT_TRUE(loaded.count() > 0 || loaded.wait(60000));
    EXPECT_TRUE(loaded.last().value(0).toBool());
    EXPECT_TRUE(row("docs").isValid());
    EXPECT_TRUE(row("top.txt").isValid());
    EXPECT_FALSE(isArchivePreviewJobRunning());
}

TEST_F(WindowSelectionTest, PreviewFollowsKeysNavigationAndRenames)
{
    ASSERT_TRUE(showFolder());
    openPreview();
    select({"a.txt"});
    ASSERT_TRUE(waitUntil([&] { return preview->currentFilePath() == path("a.txt"); }));

    // Arrow keys: the row under the cursor once the keys rest, and no row passed over on the way.
    const QString before = preview->currentFilePath();
    QTest::keyClick(archive->m_ctrlArchiveTable, Qt::Key_Down);
    QTest::keyClick(archive->m_ctrlArchiveTable, Qt::Key_Down);
    EXPECT_EQ(preview->currentFilePath(), before);  // still resting
    EXPECT_TRUE(archive->isPreviewPending());
    const TreeItemPtr current = archive->m_model->itemFromIndex(archive->m_ctrlArchiveTable->currentIndex());
    ASSERT_TRUE(current && current->getItemData());
    const QString under = current->getItemData()->m_strFilePath;
    EXPECT_NE(under, before);
    ASSERT_TRUE(waitUntil([&] { return preview->currentFilePath() == under; }));

    // A rename: the preview names the file by its new name.
    select({"c.txt"});
    ASSERT_TRUE(waitUntil([&] { return preview->currentFilePath() == path("c.txt"); }));
    ASSERT_TRUE(globalEditTableItemText(archive->m_ctrlArchiveTable, archive->m_model->itemFromIndex(row("c.txt")),
                                        QStringLiteral("renamed.txt")));
    ASSERT_TRUE(waitUntil([&] { return preview->currentFilePath() == path("renamed.txt"); }));
    EXPECT_EQ(preview->nameText(), QStringLiteral("renamed.txt"));

    // Another folder through the path bar: nothing there is selected, so the preview is empty.
    select({"sub"});
    ASSERT_TRUE(waitUntil([&] { return preview->currentFilePath() == path("sub"); }));
    ASSERT_TRUE(waitLoaded([&] { archive->showCurrentPathContent(shownPath("sub"), folder); }));
    ASSERT_TRUE(waitUntil([&] { return preview->nameText().isEmpty(); }));
    EXPECT_TRUE(preview->associateControlsHidden());
}

// A right click on empty space leaves the selection and the focus alone: the menu is the selection's,
// or the shown folder's with nothing selected, and its New items go where that menu says.
TEST_F(WindowSelectionTest, RightClickOnEmptySpaceKeepsTheSelection)
{
    const struct {
        const char* why;
        QStringList selected;
        QStringList menu;       // the menu's items by action, separators as "|"
        const char* newFileIn;  // where New > Text File puts its file
    } rows[] = {
        {"a folder selected", {"sub"},
         {"compressMenu", "|", "packageMenu", "|", "moveToTrashAtMenu", "|", "newMenu", "|", "quickLookAtMenu",
          "renameAtMenu", "commentAtMenu", "refreshAtMenu", "shareMenu", "|", "showInFinderAtMenu"},
         "sub"},
        {"a file selected", {"a.txt"},
         {"compressMenu", "|", "packageMenu", "|", "moveToTrashAtMenu", "|", "newMenu", "|", "quickLookAtMenu",
          "renameAtMenu", "commentAtMenu", "refreshAtMenu", "shareMenu", "|", "showInFinderAtMenu"},
         ""},
        {"two files selected", {"a.txt", "c.txt"},
         {"compressMenu", "|", "packageMenu", "|", "moveToTrashAtMenu", "|", "shareMenu", "|", "showInFinderAtMenu"},
         nullptr},
        {"nothing selected", {}, {"refreshAtMenu", "newMenu"}, ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        ASSERT_TRUE(showFolder());
        select(r.selected);
        ZipOutlineView* outline = archive->m_ctrlArchiveTable;
        // The keyboard is elsewhere in the window, and stays there.
        window.toolbarButton(MainToolbarPos::compress)->setFocus();
        QWidget* focused = window.focusWidget();
        const QModelIndexList before = outline->selectionModel()->selectedRows();
        const QPoint below(10, outline->viewport()->height() - 5);
        ASSERT_FALSE(outline->indexAt(below).isValid());
        // A real press, which the application would answer by focusing the view before the view sees it.
        QTest::mousePress(outline->viewport(), Qt::RightButton, {}, below);
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        QTest::mouseRelease(outline->viewport(), Qt::RightButton, {}, below);
        EXPECT_EQ(outline->selectionModel()->selectedRows(), before);
        EXPECT_EQ(window.focusWidget(), focused);
        QMenu* menu = outline->menuForPoint(below);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(outline->selectionModel()->selectedRows(), before);
        EXPECT_EQ(window.focusWidget(), focused);
        QStringList items;
        for (QAction* action : menu->actions())
            items << (action->isSeparator() ? QStringLiteral("|") : action->objectName());
        EXPECT_EQ(items, r.menu);
        if (!r.newFileIn)
            continue;
        QAction* newItems = menu->findChild<QAction*>("newMenu");
        ASSERT_TRUE(newItems && newItems->menu());
        QAction* textFile = newItems->menu()->findChild<QAction*>("createNewTextFileAtMenu");
        ASSERT_NE(textFile, nullptr);
        const QString into = QString::fromUtf8(r.newFileIn).isEmpty() ? folder : path(r.newFileIn);
        const int already = QDir(into).entryList(QDir::Files).size();
        textFile->trigger();
        EXPECT_EQ(QDir(into).entryList(QDir::Files).size(), already + 1);
        for (const QString& made : QDir(into).entryList({"new file*"}, QDir::Files))
            QFile::remove(into + u'/' + made);
    }

    // Every other press on the outline takes the keyboard.
    const struct {
        const char* why;
        Qt::MouseButton button;
        bool onRow;
    } presses[] = {
        {"right on a row", Qt::RightButton, true},
        {"left on a row", Qt::LeftButton, true},
        {"left on empty space", Qt::LeftButton, false},
    };
    ZipOutlineView* outline = archive->m_ctrlArchiveTable;
    for (const auto& p : presses) {
        SCOPED_TRACE(p.why);
        ASSERT_TRUE(showFolder());
        window.toolbarButton(MainToolbarPos::compress)->setFocus();
        QWidget* target = outline->viewport();
        const QPoint at = p.onRow ? outline->visualRect(outline->model()->index(0, 0, outline->rootIndex())).center()
                                  : QPoint(10, outline->viewport()->height() - 5);
        QTest::mousePress(target, p.button, {}, at);
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        QTest::mouseRelease(target, p.button, {}, at);
        EXPECT_EQ(window.focusWidget(), outline);
    }
}

TEST_F(WindowSelectionTest, WorkspaceEmptyClickEmptiesTheToolbarSelection)
{
    QTreeView* outline = workspace->m_ctrlWorkspaceTable;
    const QModelIndex first = outline->model()->index(0, 0);
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, outline->visualRect(first).center());
    ASSERT_TRUE(waitUntil([&] { return g_sCurSelectTableInfo.sViewController == workspace; }));
    EXPECT_TRUE(window.toolbarButton(MainToolbarPos::compress)->isEnabled());
    // Wait for the archive pane to show the clicked folder, then click below the rows.
    ASSERT_TRUE(waitUntil([&] { return row("a.txt").isValid(); }));
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, QPoint(10, outline->viewport()->height() - 5));
    ASSERT_TRUE(waitUntil([&] { return !outline->selectionModel()->hasSelection(); }));
    ASSERT_TRUE(waitUntil([&] { return !g_sCurSelectTableInfo.sSelectItems.has_value(); }));
    EXPECT_FALSE(window.toolbarButton(MainToolbarPos::compress)->isEnabled());
    EXPECT_FALSE(window.toolbarButton(MainToolbarPos::uncompress)->isEnabled());

    // Keys move the selection as a click does (to the row below the workspace folder: with its one row
    // closed, the arrow would have nowhere to go).
    outline->expand(first);
    ASSERT_TRUE(waitUntil([&] { return outline->model()->rowCount(first) > 0; }));
    outline->setFocus();
    QTest::keyClick(outline, Qt::Key_Down);
    ASSERT_TRUE(outline->selectionModel()->hasSelection());
    ASSERT_TRUE(waitUntil([&] { return g_sCurSelectTableInfo.sViewController == workspace; }));
    EXPECT_TRUE(window.toolbarButton(MainToolbarPos::compress)->isEnabled());
}

// The toolbar's Extract menu holds its one item whatever is chosen inside the shown archive: the chosen
// entries are the context menu's.
TEST_F(WindowSelectionTest, ToolbarExtractHoldsOneItem)
{
    ASSERT_TRUE(showFolder());
    ASSERT_TRUE(waitLoaded([&] { archive->showLocalFileContent(path("entries.zip")); }));
    const struct {
        const char* why;
        QStringList chosen;
    } rows[] = {
        {"nothing chosen inside", {}},
        {"an entry chosen inside", {"top.txt"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        select(r.chosen);
        archive->clickArchiveTable();
        window.clickUncompressButton();
        QMenu* menu = window.uncompressMenu();
        ASSERT_EQ(menu->actions().size(), 1);
        QAction* extract = menu->actions().first();
        EXPECT_TRUE(extract->text().startsWith(localizedString(QStringLiteral("msg.extract")) + " \""));
        ASSERT_TRUE(extract->menu());
        QStringList items;
        for (QAction* action : extract->menu()->actions())
            items << action->text();
        EXPECT_EQ(items, (QStringList{localizedString(QStringLiteral("msg.extractDefault")),
                                      localizedString(QStringLiteral("msg.extractDeskstop")),
                                      localizedString(QStringLiteral("msg.extract..."))}));
        menu->hide();
    }
}

// The menu bar's Extract… decides the folder for chosen entries as the context menu does: "Ask me" and
// Extract To… open the panel at the last extract folder.
TEST_F(WindowSelectionTest, ChosenEntriesGoWhereEveryMenuSendsThem)
{
    ASSERT_TRUE(showFolder());
    ASSERT_TRUE(waitLoaded([&] { archive->showLocalFileContent(path("entries.zip")); }));
    const GlobalConfig saved = _G_;
    RecordedPanels launchers;
    const QString last = path("sub");
    _G_.sUserLastSelect.strUncompressStorePath = last;
    _G_.sUncompressConfig.iSaveWay = SaveWay::askMe;
    struct Case {
        const char* route;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"menu bar, File > Extract…",
         [&] {
             window.menuItems()->updateStates();
             item("extract")->trigger();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route);
        select({"top.txt"});
        archive->clickArchiveTable();
        launchers.panels.clear();
        c.run();
        EXPECT_EQ(launchers.panels, QStringList{last});
    }
    _G_ = saved;
}

}  // namespace
