// The chosen-file list: files dropped on it (synthetic drop events), the add and remove commands, and
// the list's rows and toolbar selection after each edit.

#include "browser/user_select_list.h"
#include "dialogs/open_panel_ex.h"
#include "itemviews/outline_model.h"
#include "browser_fixtures.h"

#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

using namespace browser_test;

namespace {

// R/{A/{x.txt, X.txt}, Folder/{in.txt, deep/d.txt}, Folder2/f.txt, other/z.txt}; the list holds A/x.txt
// and Folder.
class ChosenList : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = scratch("chosen") + u'/';
        for (const char* name : {"A/x.txt", "A/X.txt", "Folder/in.txt", "Folder/deep/d.txt", "Folder2/f.txt", "other/z.txt"})
            writeFile(root + name, name);
        pane.resize(800, 600);
        pane.show();
        pane.m_iSortBy = SortBy::name;
        // What the toolbar acts on: what the pane chose, or the rows it or the user selected.
        pane.m_hooks.selectionChanged = [this](const QList<TreeItemPtr>& items) { toolbar = names(items); };
        pane.m_hooks.rowSelectionChanged = pane.m_hooks.selectionChanged;
        pane.m_hooks.itemsRemoved = [this](const QList<TreeItemPtr>& items) { removed.append(names(items)); };
        tester = std::make_unique<QAbstractItemModelTester>(pane.m_model,
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
        showList({root + "A/x.txt", root + "Folder"});
    }

    void showList(const QStringList& paths)
    {
        EXPECT_TRUE(showChosenFiles(pane, paths));
        ASSERT_TRUE(pane.isShowingUserSelectList());
        toolbar.clear();
        removed.clear();
    }
    static QStringList names(const QList<TreeItemPtr>& items)
    {
        QStringList out;
        for (const TreeItemPtr& item : items)
            out << (item && item->getItemData() ? item->getItemData()->m_strFilePath.section(u'/', -2) : QString("?"));
        return out;
    }
    // The list's entries as "folder/name", in the list's order.
    QStringList listed() const
    {
        const TreeItemPtr list = pane.m_sUserSelectFileTree.getRootItem();
        return names(QList<TreeItemPtr>(list->m_sChildItems.begin(), list->m_sChildItems.end()));
    }
    QStringList rowsShown(const QModelIndex& parent = {}) const
    {
        QStringList out;
        for (int r = 0; r < pane.m_model->rowCount(parent); ++r)
            out << pane.m_model->data(pane.m_model->index(r, 0, parent)).toString();
        return out;
    }
    QStringList selectedRows() const
    {
        QStringList out;
        for (const QModelIndex& index : pane.m_ctrlArchiveTable->selectionModel()->selectedRows())
            out << pane.m_model->data(index).toString();
        out.sort();
        return out;
    }
    QModelIndex rowNamed(const QString& name, const QModelIndex& parent = {}) const
    {
        const int r = int(rowsShown(parent).indexOf(name));
        return r < 0 ? QModelIndex() : pane.m_model->index(r, 0, parent);
    }
    void selectRows(const QList<QModelIndex>& rows)
    {
        pane.m_ctrlArchiveTable->selectionModel()->clearSelection();
        for (const QModelIndex& index : rows)
            pane.m_ctrlArchiveTable->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Drops the URLs on the outline as the window system would (the source offers copy and move) and lets
    // the pane finish; whether the drop was taken and the action told to the source.
    std::pair<bool, Qt::DropAction> drop(const QList<QUrl>& urls)
    {
        QMimeData mime;
        mime.setUrls(urls);
        QWidget* viewport = pane.m_ctrlArchiveTable->viewport();
        const QPoint at(10, viewport->height() - 5);
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &enter);
        QDropEvent event(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        event.setDropAction(Qt::MoveAction);
        QCoreApplication::sendEvent(viewport, &event);
        QCoreApplication::processEvents();
        return {event.isAccepted(), event.dropAction()};
    }
    std::pair<bool, Qt::DropAction> drop(const QStringList& paths)
    {
        QList<QUrl> urls;
        for (const QString& p : paths)
            urls << QUrl::fromLocalFile(p);
        return drop(urls);
    }

    QString root;
    FakeBackend backend;
    ArchiveViewController pane;
    std::unique_ptr<QAbstractItemModelTester> tester;
    QStringList toolbar;
    QStringList removed;
};

}  // namespace

TEST_F(ChosenList, DroppedFilesAreAddedOnceAndNeverWhatAListedFolderHolds)
{
    struct Case {
        const char* name;
        QStringList dropped;
        QStringList added;  // appended to the list, in this order
    };
    const QList<Case> cases = {
        {"a listed file again", {"A/x.txt"}, {}},
        {"a listed folder written with a trailing slash", {"Folder/"}, {}},
        {"a file inside a listed folder", {"Folder/in.txt"}, {}},
        {"a folder deep inside a listed folder", {"Folder/deep"}, {}},
        {"a folder whose name only starts like a listed one", {"Folder2"}, {"root/Folder2"}},
        {"a name that differs in case only is another file", {"A/X.txt"}, {"A/X.txt"}},
        {"the folder of a listed file: both stay", {"A"}, {"root/A"}},
        {"one file twice in one drop", {"other/z.txt", "other/z.txt"}, {"other/z.txt"}},
        {"a folder and a file below it: the folder only", {"other/z.txt", "other"}, {"root/other"}},
        {"new and listed together", {"A/x.txt", "Folder2/f.txt"}, {"Folder2/f.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        showList({root + "A/x.txt", root + "Folder"});
        const QStringList before = listed();
        QStringList paths;
        for (const QString& p : c.dropped)
            paths << root + p;
        const auto [taken, action] = drop(paths);
        EXPECT_TRUE(taken);
        EXPECT_EQ(action, Qt::CopyAction) << "the source never deletes what it dragged";
        QStringList added;
        for (QString name : c.added)
            added << name.replace("root/", root.section(u'/', -2, -2) + u'/');
        EXPECT_EQ(listed(), before + added);
        if (added.isEmpty())
            continue;
        // The new entries sit unsorted at the end, as the only selected rows and what the toolbar acts on.
        QStringList shownNames;
        for (const QString& a : added)
            shownNames << a.section(u'/', -1);
        EXPECT_EQ(rowsShown().mid(before.size()), shownNames);
        shownNames.sort();
        EXPECT_EQ(selectedRows(), shownNames);
        EXPECT_EQ(toolbar, added);
    }
    // The user's files are where they were.
    EXPECT_TRUE(QFileInfo::exists(root + "other/z.txt"));
    EXPECT_TRUE(QFileInfo::exists(root + "A/x.txt"));
}

TEST_F(ChosenList, TheListAndAFolderOpenedFromItTakeOnlyLocalFiles)
{
    // Anything that is not a local file refuses the whole drag.
    const QStringList before = listed();
    EXPECT_FALSE(drop(QList<QUrl>{QUrl::fromLocalFile(root + "other/z.txt"), QUrl("https://example.org/z.txt")}).first);
    EXPECT_FALSE(drop(QList<QUrl>{QUrl("file://otherhost" + root + "other/z.txt")}).first);
    EXPECT_EQ(listed(), before);

    // In a folder opened from the list the rows are that folder's on disk: a drop there, like the add
    // command, puts the entry on the list out of sight.
    pane.showLocalFileContentForUserSources(root + "Folder");
    ASSERT_TRUE(waitLoaded(pane));
    ASSERT_FALSE(pane.isShowingUserSelectList());
    const QStringList folderRows = rowsShown();
    const auto [taken, action] = drop(QStringList{root + "other/z.txt"});
    EXPECT_TRUE(taken);
    EXPECT_EQ(action, Qt::CopyAction);
    EXPECT_EQ(rowsShown(), folderRows);
    EXPECT_EQ(listed(), before + QStringList{"other/z.txt"});
    pane.addUserSelectNewFilesToTable(globalUserSelectRecords({root + "Folder2/f.txt"}));
    EXPECT_EQ(rowsShown(), folderRows);
    EXPECT_EQ(listed(), before + QStringList({"other/z.txt", "Folder2/f.txt"}));
    EXPECT_TRUE(QFileInfo::exists(root + "other/z.txt"));
    EXPECT_FALSE(QFileInfo::exists(root + "Folder/z.txt"));
}

TEST_F(ChosenList, RemovingTakesRowsOffTheListAndLeavesTheFiles)
{
    showList({root + "A/x.txt", root + "Folder", root + "other/z.txt"});
    // The expanded folder selected with a row inside it goes once, as the folder.
    const QModelIndex folder = rowNamed("Folder");
    pane.m_ctrlArchiveTable->expand(folder);
    QSignalSpy read(pane.m_model, &OutlineModel::folderRead);
    ASSERT_TRUE(pane.m_model->rowCount(folder) > 0 || read.wait(10000));
    selectRows({folder, rowNamed("in.txt", folder), rowNamed("z.txt")});
    pane.removeAtMenu();
    EXPECT_EQ(listed(), QStringList{"A/x.txt"});
    EXPECT_EQ(rowsShown(), QStringList{"x.txt"});
    EXPECT_EQ(removed, (QStringList{root.section(u'/', -2, -2) + "/Folder", "other/z.txt"}));
    for (const char* name : {"Folder/in.txt", "other/z.txt"})
        EXPECT_TRUE(QFileInfo::exists(root + name)) << name;

    // Removing the last entry leaves an empty list, still shown; with nothing selected nothing goes.
    removed.clear();
    pane.m_ctrlArchiveTable->selectionModel()->clearSelection();
    pane.removeAtMenu();
    EXPECT_EQ(listed(), QStringList{"A/x.txt"});
    selectRows({rowNamed("x.txt")});
    pane.removeAtMenu();
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(removed, QStringList{"A/x.txt"});
    EXPECT_TRUE(pane.isShowingUserSelectList());
    EXPECT_TRUE(QFileInfo::exists(root + "A/x.txt"));
}

// The entries leave the list only, so the preview goes on showing what it showed, a removed entry's file
// included; the next selection is shown as any is, and a selection emptied afterwards empties it as before.
TEST_F(ChosenList, RemovingLeavesThePreviewAsItIs)
{
    QStringList previewed;
    int cleared = 0;
    pane.m_hooks.isPreviewCollapsed = [] { return false; };
    pane.m_hooks.previewFile = [&](const QString& path, OperateFileType, const TreeItemPtr&, bool) {
        previewed << path;
    };
    pane.m_hooks.clearPreview = [&] { ++cleared; };
    showList({root + "A/x.txt", root + "Folder", root + "other/z.txt"});
    selectRows({rowNamed("z.txt")});
    ASSERT_TRUE(waitPreviewSettled(pane));
    // On a loaded machine what the new list selected first may have been shown before the click.
    ASSERT_FALSE(previewed.isEmpty());
    ASSERT_EQ(previewed.last(), root + "other/z.txt");
    previewed.clear();
    cleared = 0;

    pane.removeAtMenu();
    ASSERT_FALSE(listed().contains("other/z.txt"));
    ASSERT_FALSE(pane.m_ctrlArchiveTable->selectionModel()->hasSelection());
    // The emptied selection has been looked at by the preview once it settled.
    ASSERT_TRUE(waitPreviewSettled(pane));
    EXPECT_EQ(cleared, 0);
    EXPECT_EQ(previewed, QStringList());

    selectRows({rowNamed("x.txt")});
    ASSERT_TRUE(waitPreviewSettled(pane));
    EXPECT_EQ(previewed, QStringList{root + "A/x.txt"});
    pane.m_ctrlArchiveTable->selectionModel()->clearSelection();
    ASSERT_TRUE(waitPreviewSettled(pane));
    EXPECT_EQ(cleared, 1);
}

TEST(UserSelectList, ContainmentIsExactAndAFileIsNeverInsideItself)
{
    const QString root = scratch("subpath") + u'/';
    writeFile(root + "a/f");
    const QString a = root + "a";
    struct Case {
        QString dir;
        QString sub;
        bool inside;
    };
    const QList<Case> cases = {
        {"", "/x", false},
        {"/a", "", true},
        {"/a/", "/a", true},
        {"/a", "/a/b/c", true},
        {"/a/b", "/a", false},
        {"/a", "/ab", false},
        {"/A", "/a/b", false},
        {"/", "/Users", true},
        {a, a + "/f", true},       // an existing file counts by its folder
        {a + "/f", a + "/f", false},  // so it is not inside itself
    };
    for (const Case& c : cases)
        EXPECT_EQ(globalIsSubpathOfDirectory(c.dir, c.sub), c.inside) << c.dir.toStdString() << " ? " << c.sub.toStdString();
}

TEST(UserSelectList, NewRecordsAreAlsoComparedWithEachOther)
{
    const FileInfoPtr folder = row("/r/F", OperateFileType::LocalDirectory);
    const FileInfoPtr inFolder = row("/r/F/x", OperateFileType::LocalNormalFile);
    const FileInfoPtr other = row("/r/G", OperateFileType::LocalNormalFile);
    const FileInfoPtr otherAgain = row("/r/G/", OperateFileType::LocalNormalFile);
    EXPECT_EQ(globalNewUserSelectEntries({}, {other, otherAgain}), QList<FileInfoPtr>{other});
    EXPECT_EQ(globalNewUserSelectEntries({}, {inFolder, folder, other}), (QList<FileInfoPtr>{folder, other}));
    // A present file inside a new folder does not keep the folder out; both are listed then.
    EXPECT_EQ(globalNewUserSelectEntries({inFolder}, {folder}), QList<FileInfoPtr>{folder});
    EXPECT_EQ(globalNewUserSelectEntries({folder}, {inFolder, otherAgain, other}), QList<FileInfoPtr>{otherAgain});
}

// "/" and the system folders never join the list: neither from the Add… panel, which refuses them, nor
// from a drop, which passes through the same adding rule.
TEST(UserSelectList, TheRootAndTheSystemFoldersAreNeverAdded)
{
    const FileInfoPtr other = row("/r/G", OperateFileType::LocalNormalFile);
    struct Case {
        const char* path;
        bool added;
    };
    const Case cases[] = {
        {"/", false}, {"//", false}, {"/System", false}, {"/Library/", false}, {"/r/H", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const FileInfoPtr record = row(c.path, OperateFileType::LocalDirectory);
        EXPECT_EQ(globalNewUserSelectEntries({other}, {record}).size(), c.added ? 1 : 0);
    }
    // Refused, the root holds nothing of what comes with it.
    const FileInfoPtr root = row("/", OperateFileType::LocalDirectory);
    const FileInfoPtr file = row("/r/H/x.txt", OperateFileType::LocalNormalFile);
    EXPECT_EQ(globalNewUserSelectEntries({}, {root, file}), QList<FileInfoPtr>{file});
}

TEST_F(ChosenList, TheAddPanelRefusesTheRootFolderAndAddsWhatIsChosen)
{
    pane.chooseNewFilesAddToTable();
    OpenPanelEx* panel = pane.window()->findChild<OpenPanelEx*>();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->windowTitle(), localizedString(QStringLiteral("msg.add")));
    EXPECT_FALSE(panel->isChoosable(QStringLiteral("/")));
    EXPECT_FALSE(panel->isChoosable(QStringLiteral("/System")));
    EXPECT_TRUE(panel->isChoosable(root + "Folder"));
    // What is chosen goes through the list's rule: only what the list does not hold yet is added, in
    // the panel's order, as the selection.
    const QString folder = root.section(u'/', -2, -2);
    const QStringList before = listed();
    Q_EMIT panel->filesSelected({root + "Folder2", root + "Folder/in.txt", root + "other/z.txt", root + "A/x.txt"});
    EXPECT_EQ(listed(), before + QStringList({folder + "/Folder2", "other/z.txt"}));
    EXPECT_EQ(selectedRows(), (QStringList{"Folder2", "z.txt"}));
    EXPECT_EQ(toolbar, (QStringList{folder + "/Folder2", "other/z.txt"}));
    panel->reject();
}
