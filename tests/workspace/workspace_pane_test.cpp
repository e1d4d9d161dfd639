#include "browser/archive_view_controller.h"
#include "dialogs/item_problems_alert.h"
#include "model/memory_settings_store.h"
#include "model/strings.h"
#include "operations/compress_launchers.h"
#include "services/bookmark_manager.h"
#include "model/settings_keys.h"
#include "platform/access_query.h"
#include "services/fake_trash.h"
#include "workspace/workspace_model.h"
#include "workspace/workspace_roots.h"
#include "workspace/workspace_view_controller.h"
#include "workspace_pane_fixture.h"

#include <functional>
#include <QAbstractButton>
#include <QCoreApplication>
#include <QMenu>
#include <QTreeView>

#include <optional>

using namespace workspace_test;

namespace {

// Denies writing into one folder, so that its entries cannot be removed (tests run as root in CI).
struct DenyWriteIn : platform::AccessQuery {
    QString folder;
    bool allows(const QString& path, int rights) override
    {
        if (path == folder && (rights & MayWrite))
            return false;
        return QFileInfo::exists(path);
    }
};

// The menu's entries as a user reads them: titles, "-" for a separator, submenus as "Title >".
QStringList menuShape(QMenu* menu)
{
    QStringList shape;
    for (QAction* a : menu->actions())
        shape << (a->isSeparator() ? QStringLiteral("-")
                                   : a->objectName() + (a->menu() ? QStringLiteral(" >") : QString()));
    return shape;
}

TEST_F(WorkspacePaneTest, StartUpRestoresTheStoredFoldersSortedAndKeepsTheStoredOrder)
{
    const QString a = folder.root + "/only_files";
    const QString b = folder.root + "/a_dir";
    startWith({a, b, folder.root + "/missing"});
    EXPECT_EQ(g_sWorkspaceDirs, (QStringList{a, b, folder.root + "/missing"}));
    // Kind order, then names: every workspace folder is a folder row, a missing one too.
    EXPECT_EQ(childNames(model(), {}), (QStringList{"a_dir", "missing", "only_files"}));

    // A stored value that is not a list of texts: an empty workspace; the next add writes a fresh list.
    store->setValue(UserWorkspaceDirKey::groupkey, QVariantMap{{"x", 1}});
    pane.initData(true);
    EXPECT_EQ(model().rowCount(), 0);
    pane.addWorkspaceDir(a);
    EXPECT_EQ(store->stringList(UserWorkspaceDirKey::groupkey), QStringList{a});
}

TEST_F(WorkspacePaneTest, AddingKeepsOneRowPerExactPathAndRefusesTheRootFolder)
{
    startWith({});
    makeDir(folder.root + "/Foo");
    makeDir(folder.root + "/foo");
    struct Step {
        QString path;
        int rows;
    };
    const Step steps[] = {
        {folder.root + "/Foo", 1},
        {folder.root + "/foo", 2},           // another folder on a case-sensitive system
        {folder.root + "/Foo/", 2},          // the same folder
        {folder.root + "/Foo/../Foo", 2},    // the same folder
        {folder.root, 3},                    // a parent of a workspace folder is a folder of its own
        {"/", 3},                            // refused with a notice
        {QString(), 3},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.path.toStdString());
        pane.didChooseWorkspaceDir(s.path);
        EXPECT_EQ(model().rowCount(), s.rows);
        EXPECT_EQ(g_sWorkspaceDirs.size(), s.rows);
    }
    EXPECT_EQ(store->stringList(UserWorkspaceDirKey::groupkey), g_sWorkspaceDirs);
    // A new folder goes to the end whatever the sort.
    EXPECT_EQ(model().index(2, 0).data().toString(), "root");
    auto* notice = pane.window()->findChild<QMessageBox*>();
    ASSERT_NE(notice, nullptr);
    notice->close();
}

TEST(WorkspaceSplitPath, GivesTheParentOfTheWorkspaceFolderAndTheRest)
{
    struct Case {
        const char* path;
        const char* workspace;
        const char* root;
        const char* sub;
    };
    const Case cases[] = {
        {"/home/me/Projects", "/home/me/Projects", "/home/me/", "Projects"},
        {"/home/me/Projects/App/data.zip", "/home/me/Projects", "/home/me/", "Projects/App/data.zip"},
        {"/", "/", "", "/"},
        {"/Users", "/", "/", "Users"},
        {"/data/x", "/data", "/", "data/x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        QString root = "stale";
        QString sub = "stale";
        getSplitFilePath(QString::fromUtf8(c.path), QString::fromUtf8(c.workspace), root, sub);
        EXPECT_EQ(root, QString::fromUtf8(c.root));
        EXPECT_EQ(sub, QString::fromUtf8(c.sub));
    }
}

TEST_F(WorkspacePaneTest, TheRowMenuDependsOnWhatTheRowIs)
{
    makeDir(folder.root + "/locked");
    makeDir(folder.root + "/locked/inner");
    startWith({folder.root});
    const QModelIndex root = rootRow(0);
    const QModelIndex subfolder = childRow(root, "a_dir");
    const QModelIndex archive = childRow(root, "b.zip");
    const QModelIndex zipNamedFolder = childRow(root, "d.zip");
    const QModelIndex locked = childRow(childRow(root, "locked"), "inner");
    DenyWriteIn deny;
    deny.folder = folder.root + "/locked";

    const QStringList tail = {"-", "msg.refresh"};
    const QStringList end = {"msg.share >", "msg.sortBy >", "-", "msg.showInFinder"};
    const QStringList compressBlock = {"msg.compress >", "-", "msg.package >"};
    struct Case {
        const char* name;
        QModelIndex row;
        bool denied;
        QStringList shape;
    };
    const Case cases[] = {
        {"workspace folder", root, false,
         compressBlock + QStringList{"-", "msg.removeFromWorkspace"} + tail + end},
        {"deletable subfolder", subfolder, false,
         compressBlock + QStringList{"-", "msg.moveToTrash"} + tail + QStringList{"msg.rename"} + end},
        {"deletable archive", archive, false,
         QStringList{"msg.extract >", "-", "msg.moveToTrash"} + tail + QStringList{"msg.rename"} + end},
        {"folder named like an archive", zipNamedFolder, false,
         compressBlock + QStringList{"-", "msg.moveToTrash"} + tail + QStringList{"msg.rename"} + end},
        {"subfolder that may not be removed", locked, true, compressBlock + tail + end},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::setAccessQuery(c.denied ? &deny : nullptr);
        QMenu* menu = menuFor(c.row);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menuShape(menu), c.shape);
    }
    platform::setAccessQuery(nullptr);
    // Every request makes its submenus anew; those of earlier requests do not pile up.
    const auto submenus = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return pane.m_ctrlWorkspaceMenu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly).size();
    };
    menuFor(subfolder);
    const auto afterOne = submenus();
    menuFor(subfolder);
    menuFor(archive);
    menuFor(subfolder);
    EXPECT_EQ(submenus(), afterOne);
    // Below the rows: no menu.
    EXPECT_EQ(pane.menuForItem(pane.m_ctrlWorkspaceTable, {}, -1), nullptr);

    // The sort submenu marks the pane's order; a new pane starts with kind, ascending.
    pane.sortWorkspace(SortBy::modifytime, SortWay::descend);
    QStringList checked;
    for (QAction* a : pane.getSortMenu()->actions())
        if (a->isChecked())
            checked << a->objectName();
    EXPECT_EQ(checked, (QStringList{"msg.dateModified", "msg.descending"}));
    WorkspaceViewController fresh;
    checked.clear();
    for (QAction* a : fresh.getSortMenu()->actions())
        if (a->isChecked())
            checked << a->objectName();
    EXPECT_EQ(checked, (QStringList{"msg.kind", "msg.ascending"}));
}

// The entry of that name in the menu, or in a submenu of it named `submenu`.
QAction* menuEntry(QMenu* menu, const QString& name, const QString& submenu = QString())
{
    for (QAction* a : menu->actions()) {
        if (!submenu.isEmpty() && a->objectName() == submenu && a->menu())
            return menuEntry(a->menu(), name);
        if (submenu.isEmpty() && a->objectName() == name)
            return a;
    }
    return nullptr;
}

TEST_F(WorkspacePaneTest, TheRowMenuOpensTheOptionsDialogInTheModeOfItsItem)
{
    startWith({folder.root});
    const QModelIndex subfolder = childRow(rootRow(0), "a_dir");
    const QString path = model().itemFromIndex(subfolder)->getItemData()->m_strFilePath;
    struct Opened {
        QWidget* on = nullptr;
        QStringList paths;
        CompressViewSetModel mode = CompressViewSetModel::compress;
    };
    std::optional<Opened> opened;
    setCompressDialogOpener([&](QWidget* on, const QStringList& paths, CompressViewSetModel mode) {
        opened = Opened{on, paths, mode};
    });
    struct Case {
        const char* submenu;
        const char* item;
        CompressViewSetModel mode;
    };
    const Case cases[] = {
        {"msg.compress", "msg.compress...", CompressViewSetModel::compress},
        {"msg.package", "msg.package...", CompressViewSetModel::package},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        opened.reset();
        QAction* item = menuEntry(menuFor(subfolder), c.item, c.submenu);
        ASSERT_NE(item, nullptr);
        item->trigger();
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->on, &pane);
        EXPECT_EQ(opened->paths, QStringList{path});
        EXPECT_EQ(opened->mode, c.mode);
    }
    setCompressDialogOpener({});
}

TEST_F(WorkspacePaneTest, ASortKeyKeepsTheDirectionAndADirectionKeepsTheKey)
{
    startWith({folder.root});
    struct Case {
        const char* item;
        SortBy by;
        SortWay way;
    };
    // In this order, from the pane's start (kind, ascending).
    const Case cases[] = {
        {"msg.descending", SortBy::kind, SortWay::descend},
        {"msg.name", SortBy::name, SortWay::descend},
        {"msg.dateAdded", SortBy::addTime, SortWay::descend},
        {"msg.ascending", SortBy::addTime, SortWay::ascend},
        {"msg.dateModified", SortBy::modifytime, SortWay::ascend},
        {"msg.dateCreated", SortBy::createTime, SortWay::ascend},
        {"msg.kind", SortBy::kind, SortWay::ascend},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        QAction* item = menuEntry(pane.getSortMenu(), c.item);
        ASSERT_NE(item, nullptr);
        item->trigger();
        EXPECT_EQ(pane.m_iSortBy, c.by);
        EXPECT_EQ(pane.m_iSortWay, c.way);
        EXPECT_EQ(model().folderSortBy(), c.by);
        EXPECT_EQ(model().folderSortWay(), c.way);
    }
}

// A sort lists the folders read so far again from disk in the new order: what was made since shows and
// what went goes, open folders stay open, the selected row stays selected, and a closed folder shows an
// arrow once it holds something.
TEST_F(WorkspacePaneTest, ASortReadsTheFoldersAgainInTheNewOrderKeepingWhatIsOpen)
{
    startWith({folder.root});
    QTreeView* view = pane.m_ctrlWorkspaceTable;
    const QPersistentModelIndex root = rootRow(0);
    view->expand(root);
    ASSERT_TRUE(settle(model()));
    const QPersistentModelIndex aDir = childRow(root, "a_dir");
    view->expand(aDir);
    // Read and found empty, then left closed; and never read, its probe finding nothing.
    const QPersistentModelIndex onlyFiles = childRow(root, "only_files");
    ASSERT_TRUE(readFolder(model(), onlyFiles));
    const QPersistentModelIndex emptyDir = childRow(root, "d.zip");
    model().hasChildren(emptyDir);
    ASSERT_TRUE(settle(model()));
    ASSERT_FALSE(model().hasChildren(onlyFiles));
    ASSERT_FALSE(model().hasChildren(emptyDir));
    select({aDir});

    makeDir(folder.root + "/n_new");
    makeFile(folder.root + "/f_new.zip");
    ASSERT_TRUE(QFile::remove(folder.root + "/e.7z"));
    makeDir(folder.root + "/a_dir/a_sub");
    makeDir(folder.root + "/only_files/inner");
    makeDir(folder.root + "/d.zip/inner");
    pane.sortWorkspace(SortBy::name, SortWay::descend);
    ASSERT_TRUE(settle(model()));

    EXPECT_EQ(childNames(model(), root), (QStringList{"only_files", "n_new", "link_to_a", "hidden_only", "f_new.zip",
                                                      "d.zip", "b.zip", "a_dir"}));
    EXPECT_EQ(childNames(model(), aDir), (QStringList{"sub", "a_sub"}));
    EXPECT_TRUE(view->isExpanded(root));
    EXPECT_TRUE(view->isExpanded(aDir));
    EXPECT_EQ(view->selectionModel()->selectedRows(), QModelIndexList{aDir});
    EXPECT_TRUE(model().hasChildren(onlyFiles));
    EXPECT_TRUE(model().hasChildren(emptyDir));
}

TEST_F(WorkspacePaneTest, TrashMovesNothingUnlessEveryRowMayGoAndNoneIsAWorkspaceFolder)
{
    makeDir(folder.root + "/locked/inner");
    startWith({folder.root});
    const QModelIndex root = rootRow(0);
    const QPersistentModelIndex subfolder = childRow(root, "a_dir");
    const QPersistentModelIndex archive = childRow(root, "b.zip");
    const QPersistentModelIndex inner = childRow(childRow(root, "locked"), "inner");
    DenyWriteIn deny;
    deny.folder = folder.root + "/locked";
    platform::setAccessQuery(&deny);

    // A workspace folder in the selection: nothing moves (the workspace folder least of all).
    select({root, subfolder});
    EXPECT_FALSE(pane.moveToTrashWorkspace());
    // A row that may not be removed in the selection: nothing moves.
    select({subfolder, inner});
    EXPECT_FALSE(pane.moveToTrashWorkspace());
    platform::setAccessQuery(nullptr);
    EXPECT_TRUE(QFileInfo::exists(folder.root + "/a_dir"));
    EXPECT_TRUE(QFileInfo::exists(folder.root + "/locked/inner"));
    EXPECT_TRUE(QFileInfo::exists(folder.root));

    // Rows that all may go: both move and their rows leave.
    QList<TreeItemPtr> removed;
    pane.m_hooks.itemsRemoved = [&](const QList<TreeItemPtr>& items) { removed = items; };
    select({subfolder, archive});
    EXPECT_TRUE(pane.moveToTrashWorkspace());
    EXPECT_FALSE(QFileInfo::exists(folder.root + "/a_dir"));
    EXPECT_FALSE(QFileInfo::exists(folder.root + "/b.zip"));
    EXPECT_FALSE(subfolder.isValid());
    EXPECT_FALSE(archive.isValid());
    EXPECT_EQ(removed.size(), 2);
    EXPECT_EQ(g_sWorkspaceDirs, QStringList{folder.root});
}

// The dialog of that kind the pane shows, if any.
template <typename Dialog>
Dialog* shownDialog(WorkspaceViewController& pane)
{
    for (auto* dialog : pane.window()->findChildren<Dialog*>())
        if (dialog->isVisible())
            return dialog;
    return nullptr;
}

// What the Trash refuses stays with its row, and the window says why: one alert for one item, the list of
// the items for several.
TEST_F(WorkspacePaneTest, ARefusedTrashIsToldWithWhy)
{
    startWith({folder.root});
    const QModelIndex root = rootRow(0);
    const QPersistentModelIndex subfolder = childRow(root, "a_dir");
    const QPersistentModelIndex archive = childRow(root, "b.zip");
    FakeTrash trash(false);
    const auto why = [&](const char* name) { return "the fake Trash refuses " + folder.root + "/" + name; };

    select({subfolder});
    EXPECT_FALSE(pane.moveToTrashWorkspace());
    QMessageBox* alert = shownDialog<QMessageBox>(pane);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->informativeText(), localizedString("msg.trashRefused").arg("a_dir", why("a_dir")));
    alert->close();

    select({subfolder, archive});
    EXPECT_FALSE(pane.moveToTrashWorkspace());
    ItemProblemsAlert* list = shownDialog<ItemProblemsAlert>(pane);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->lines(), (QStringList{"a_dir: " + why("a_dir"), "b.zip: " + why("b.zip")}));
    list->close();
    EXPECT_TRUE(subfolder.isValid());
    EXPECT_TRUE(archive.isValid());
    EXPECT_TRUE(QFileInfo::exists(folder.root + "/a_dir"));
}

TEST_F(WorkspacePaneTest, TheMissingRowPromptRemovesJustThatRowAndTrashesNothing)
{
    startWith({folder.root, folder.temp.path() + "/gone"});
    const QModelIndex root = model().index(1, 0);
    ASSERT_EQ(root.data().toString(), "root");
    const QPersistentModelIndex subfolder = childRow(root, "a_dir");
    const QPersistentModelIndex other = childRow(root, "only_files");
    ASSERT_TRUE(QDir(folder.root + "/a_dir").removeRecursively());

    // Both rows selected, the missing one clicked last: only that row is offered and removed.
    select({other, subfolder});
    pane.clickWorkspaceTable();
    QMessageBox* prompt = pane.missingItemPrompt();
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->text(), "\"a_dir\"");
    prompt->buttons().first()->click();  // Remove
    EXPECT_FALSE(subfolder.isValid());
    EXPECT_TRUE(other.isValid());
    EXPECT_TRUE(QFileInfo::exists(folder.root + "/only_files"));
    EXPECT_EQ(g_sWorkspaceDirs.size(), 2) << "a subfolder row is not a workspace folder";

    // A vanished workspace folder: Cancel keeps it; Remove drops it from the stored list too.
    const QPersistentModelIndex gone = model().index(0, 0);
    ASSERT_EQ(gone.data().toString(), "gone");
    select({gone});
    pane.clickWorkspaceTable();
    ASSERT_NE(pane.missingItemPrompt(), nullptr);
    pane.missingItemPrompt()->buttons().last()->click();  // Cancel
    EXPECT_TRUE(gone.isValid());
    pane.clickWorkspaceTable();
    ASSERT_NE(pane.missingItemPrompt(), nullptr);
    pane.missingItemPrompt()->buttons().first()->click();
    EXPECT_FALSE(gone.isValid());
    EXPECT_EQ(store->stringList(UserWorkspaceDirKey::groupkey), QStringList{folder.root});
}

TEST_F(WorkspacePaneTest, RemovingTakesOnlyAWorkspaceFolderOutAndDeletesNothing)
{
    startWith({folder.root, folder.root + "/a_dir"});
    const QModelIndex root = model().index(1, 0);
    ASSERT_EQ(root.data().toString(), "root");
    select({childRow(root, "only_files")});
    pane.clickDecreseButton();
    EXPECT_EQ(model().rowCount(), 2) << "a subfolder row is not removed";
    select({model().index(0, 0)});
    pane.clickDecreseButton();
    EXPECT_EQ(model().rowCount(), 1);
    EXPECT_EQ(g_sWorkspaceDirs, QStringList{folder.root});
    EXPECT_EQ(store->stringList(UserWorkspaceDirKey::groupkey), QStringList{folder.root});
    EXPECT_TRUE(QFileInfo::exists(folder.root + "/a_dir"));
}

TEST_F(WorkspacePaneTest, DoubleClickTogglesAndRefreshReadsTheRowsFolderAgain)
{
    startWith({folder.root});
    const QModelIndex root = rootRow(0);
    select({root});
    pane.doubleClickWorkspaceTable();
    EXPECT_TRUE(pane.m_ctrlWorkspaceTable->isExpanded(root));
    ASSERT_TRUE(settle(model()));
    const QModelIndex archive = childRow(root, "b.zip");
    makeDir(folder.root + "/z_new");
    // Refresh on an archive row reads the folder that holds it.
    select({archive});
    pane.refreshAtMenu();
    ASSERT_TRUE(settle(model()));
    EXPECT_TRUE(childNames(model(), root).contains("z_new"));
    select({root});
    pane.doubleClickWorkspaceTable();
    EXPECT_FALSE(pane.m_ctrlWorkspaceTable->isExpanded(root));
}

}  // namespace

namespace {

TEST_F(WorkspacePaneTest, RenameGivesTheRowsFileTheTypedNameAndNeverReplaces)
{
    startWith({folder.root});
    const QModelIndex root = rootRow(0);
    const QPersistentModelIndex subfolder = childRow(root, "a_dir");
    select({subfolder});
    pane.renameWorkspace();
    ASSERT_NE(pane.m_ctrlWorkspaceTable->nameEditor(), nullptr);
    pane.textEndEditing(pane.m_ctrlWorkspaceTable, subfolder, "renamed");
    EXPECT_TRUE(QFileInfo(folder.root + "/renamed").isDir());
    EXPECT_FALSE(QFileInfo::exists(folder.root + "/a_dir"));
    EXPECT_EQ(subfolder.data().toString(), "renamed");
    EXPECT_EQ(pane.m_sEditTableItem, nullptr);

    // A taken name is refused (with a notice) and nothing on disk changes.
    pane.textBeginEditing(pane.m_ctrlWorkspaceTable, subfolder);
    pane.textEndEditing(pane.m_ctrlWorkspaceTable, subfolder, "only_files");
    EXPECT_TRUE(QFileInfo(folder.root + "/renamed").isDir());
    EXPECT_TRUE(QFileInfo(folder.root + "/only_files/x.txt").exists());
    EXPECT_EQ(subfolder.data().toString(), "renamed");
    for (auto* box : pane.window()->findChildren<QMessageBox*>())
        box->close();
    // Workspace folders are not renamed here.
    EXPECT_FALSE(model().flags(root) & Qt::ItemIsEditable);
}

}  // namespace


namespace {

// A browser beside the pane, which a click on a row makes show that row.
class BrowserBesidePane {
public:
    BrowserBesidePane(WorkspaceViewController& pane, std::function<void(const QList<QModelIndex>&)> select)
        : m_pane(pane), m_select(std::move(select)), loaded(&browser, &ArchiveViewController::contentLoaded)
    {
        browser.resize(600, 400);
        browser.show();
        m_pane.m_sArchiveViewController = &browser;
    }
    ~BrowserBesidePane() { m_pane.m_sArchiveViewController = nullptr; }

    // Selects and clicks the row, and waits until the browser shows it.
    bool show(const QModelIndex& row)
    {
        loaded.clear();
        m_select({row});
        m_pane.clickWorkspaceTable();
        return loaded.count() > 0 || loaded.wait(10000);
    }

private:
    WorkspaceViewController& m_pane;
    std::function<void(const QList<QModelIndex>&)> m_select;

public:
    ArchiveViewController browser;
    QSignalSpy loaded;
};

TEST_F(WorkspacePaneTest, TheBrowserClosesWhenAFolderItShowsOrHoldsWhatItShowsGoesToTheTrash)
{
    startWith({folder.root});
    const QModelIndex root = rootRow(0);
    BrowserBesidePane beside(pane, [this](const QList<QModelIndex>& rows) { select(rows); });
    ArchiveViewController& browser = beside.browser;

    // A click shows the row in the browser.
    ASSERT_TRUE(beside.show(childRow(childRow(root, "a_dir"), "sub")));
    ASSERT_EQ(browser.getLocalPathInPathControl(), folder.root + "/a_dir/sub");

    // Trashing something else leaves it; trashing the folder that holds what it shows closes it.
    select({childRow(root, "b.zip")});
    ASSERT_TRUE(pane.moveToTrashWorkspace());
    EXPECT_EQ(browser.getLocalPathInPathControl(), folder.root + "/a_dir/sub");
    select({childRow(root, "e.7z"), childRow(root, "a_dir")});
    ASSERT_TRUE(pane.moveToTrashWorkspace());
    EXPECT_FALSE(browser.getLocalPathInPathControl().has_value()
                 && !browser.getLocalPathInPathControl()->isEmpty());
}

}  // namespace


namespace {

// A rename in the workspace of what the browser shows, or of a folder holding it, closes the browser's
// content (without opening it again at the new path); any other rename, and a refused one, leave it.
TEST_F(WorkspacePaneTest, TheBrowserClosesWhenTheWorkspaceRenamesWhatItShowsOrAFolderHoldingIt)
{
    startWith({folder.root});
    const QModelIndex root = rootRow(0);
    BrowserBesidePane beside(pane, [this](const QList<QModelIndex>& rows) { select(rows); });
    ArchiveViewController& browser = beside.browser;
    QSignalSpy& loaded = beside.loaded;
    const auto show = [&](const QModelIndex& row, const QString& path) {
        ASSERT_TRUE(beside.show(row));
        ASSERT_EQ(browser.getLocalPathInPathControl(), path);
    };
    const auto rename = [&](const QModelIndex& row, const QString& name) {
        loaded.clear();
        pane.textBeginEditing(pane.m_ctrlWorkspaceTable, row);
        pane.textEndEditing(pane.m_ctrlWorkspaceTable, row, name);
        for (auto* box : pane.window()->findChildren<QMessageBox*>())
            box->close();
        QTest::qWait(100);
    };
    const auto closed = [&] {
        return !browser.getLocalPathInPathControl().has_value() && !browser.isLoading() && loaded.isEmpty()
               && browser.m_ctrlArchiveTable->isHidden();
    };
    show(childRow(childRow(root, "a_dir"), "sub"), folder.root + "/a_dir/sub");

    // Another row renamed, and the shown one's folder refused a taken name: the browser stays.
    rename(childRow(root, "b.zip"), "bb.zip");
    ASSERT_TRUE(QFileInfo::exists(folder.root + "/bb.zip"));
    EXPECT_EQ(browser.getLocalPathInPathControl(), folder.root + "/a_dir/sub");
    rename(childRow(root, "a_dir"), "only_files");
    ASSERT_TRUE(QFileInfo::exists(folder.root + "/a_dir/sub"));
    EXPECT_EQ(browser.getLocalPathInPathControl(), folder.root + "/a_dir/sub");

    // The folder holding what it shows renamed: closed.
    rename(childRow(root, "a_dir"), "a_renamed");
    ASSERT_TRUE(QFileInfo::exists(folder.root + "/a_renamed/sub"));
    EXPECT_TRUE(closed());

    // What it shows renamed itself: closed.
    const QModelIndex renamedFolder = childRow(root, "a_renamed");
    pane.m_ctrlWorkspaceTable->collapse(renamedFolder);
    pane.m_ctrlWorkspaceTable->expand(renamedFolder);
    ASSERT_TRUE(settle(model()));
    show(childRow(renamedFolder, "sub"), folder.root + "/a_renamed/sub");
    rename(childRow(renamedFolder, "sub"), "sub2");
    ASSERT_TRUE(QFileInfo::exists(folder.root + "/a_renamed/sub2"));
    EXPECT_TRUE(closed());
}

TEST_F(WorkspacePaneTest, GrantsThatCannotBeRestoredAreAnnouncedOnlyWhenThereIsSomethingToGrant)
{
    const QString grants = BookmarkManager::share().storePath();
    QFile::remove(grants);
    const QString notice = localizedString("msg.regrantAccessInfo");
    const auto notices = [&] {
        int n = 0;
        for (auto* box : pane.findChildren<QMessageBox*>())
            n += box->isVisible() && (box->text() == notice || box->informativeText() == notice) ? 1 : 0;
        return n;
    };
    // A first start: no folders, no grant file, no notice.
    store->setStringList(UserWorkspaceDirKey::groupkey, {});
    pane.initData(false);
    QTest::qWait(1300);
    EXPECT_EQ(notices(), 0);

    // Folders but the grants are gone: every folder is listed and the notice comes a second later.
    store->setStringList(UserWorkspaceDirKey::groupkey, {folder.root});
    pane.initData(false);
    EXPECT_EQ(model().rowCount(), 1);
    EXPECT_EQ(notices(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return notices() == 1; }, 10000));

    // An unreadable grant file is deleted.
    makeDir(QFileInfo(grants).path());
    makeFile(grants, "not a grant list");
    pane.initData(false);
    EXPECT_FALSE(QFileInfo::exists(grants));
    for (auto* box : pane.findChildren<QMessageBox*>())
        box->close();
}

}  // namespace
