#include "services/file_attributes.h"
#include "workspace/workspace_listing.h"
#include "workspace_fixtures.h"

#include <QAbstractItemModelTester>
#include <QFileInfo>
#include <QTreeView>

using namespace workspace_test;

namespace {

struct WorkspaceModelTest : testing::Test {
    SampleFolder folder;
    WorkspaceModel model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};

    QModelIndex root() { return model.index(0, 0); }
    QModelIndex child(const QString& name)
    {
        const QModelIndex parent = root();
        for (int r = 0; r < model.rowCount(parent); ++r)
            if (model.index(r, 0, parent).data().toString() == name)
                return model.index(r, 0, parent);
        return {};
    }
    // The sample folder in a shown view that the model follows, its first level read.
    void showExpanded(QTreeView& view)
    {
        model.setTree(workspaceTree({folder.root}));
        view.setModel(&model);
        model.followExpansion(&view);
        view.resize(300, 400);
        view.show();
        view.expand(root());
        ASSERT_TRUE(settle(model));
    }
};

TEST_F(WorkspaceModelTest, ExpandingReadsFoldersAndArchivesOnlyAndNeverInsideARowCount)
{
    model.setTree(workspaceTree({folder.root}));
    ASSERT_EQ(model.rowCount(), 1);
    // Before the read: no rows, an arrow from the probe, and counting rows reads nothing.
    EXPECT_EQ(model.rowCount(root()), 0);
    EXPECT_TRUE(model.hasChildren(root()));
    EXPECT_TRUE(model.canFetchMore(root()) || model.isReading(root()));
    EXPECT_EQ(model.rowCount(root()), 0);

    ASSERT_TRUE(readFolder(model, root()));
    // Kind order: folders first, then archives; hidden entries, plain files and dangling links are out.
    EXPECT_EQ(childNames(model, root()), (QStringList{"a_dir", "d.zip", "hidden_only", "link_to_a", "only_files",
                                                      "e.7z", "b.zip"}))
        << "kind order puts 7z before zip by type";
    EXPECT_FALSE(model.canFetchMore(root()));

    struct Row {
        const char* name;
        bool arrow;
        OperateFileType kind;
    };
    const Row rows[] = {
        {"a_dir", true, OperateFileType::LocalDirectory},
        {"d.zip", false, OperateFileType::LocalDirectory},
        {"link_to_a", true, OperateFileType::LocalDirectory},
        {"only_files", false, OperateFileType::LocalDirectory},
        // Hidden entries count for the arrow, not for the rows.
        {"hidden_only", true, OperateFileType::LocalDirectory},
        {"b.zip", false, OperateFileType::LocalArchiveFile},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const QModelIndex index = child(QString::fromLatin1(r.name));
        ASSERT_TRUE(index.isValid());
        EXPECT_EQ(model.hasChildren(index), r.arrow);
        EXPECT_EQ(model.itemFromIndex(index)->getItemData()->m_iType, r.kind);
        EXPECT_EQ(model.canFetchMore(index) || model.isReading(index), r.kind == OperateFileType::LocalDirectory);
    }
    // A link row keeps the link's own path.
    EXPECT_EQ(model.itemFromIndex(child("link_to_a"))->getItemData()->m_strFilePath, folder.root + "/link_to_a");

    ASSERT_TRUE(readFolder(model, child("hidden_only")));
    EXPECT_EQ(model.rowCount(child("hidden_only")), 0);
    EXPECT_FALSE(model.hasChildren(child("hidden_only")));
    ASSERT_TRUE(readFolder(model, child("a_dir")));
    EXPECT_EQ(childNames(model, child("a_dir")), QStringList{"sub"});
}

TEST_F(WorkspaceModelTest, RefreshReadsTheFolderAgainAfterChangesOnDisk)
{
    model.setTree(workspaceTree({folder.root}));
    ASSERT_TRUE(readFolder(model, root()));
    ASSERT_TRUE(readFolder(model, child("a_dir")));
    makeDir(folder.root + "/new_dir");
    ASSERT_TRUE(QDir(folder.root + "/a_dir").removeRecursively());
    ASSERT_TRUE(QFile::remove(folder.root + "/b.zip"));

    // Nothing watches the disk: the rows stay until the refresh.
    EXPECT_TRUE(child("a_dir").isValid());
    EXPECT_FALSE(child("new_dir").isValid());

    model.refreshItem(root(), true);
    EXPECT_EQ(model.rowCount(root()), 0) << "the old rows go before the new ones come";
    ASSERT_TRUE(settle(model));
    EXPECT_EQ(childNames(model, root()),
              (QStringList{"d.zip", "hidden_only", "new_dir", "only_files", "e.7z"}));

    // A collapsed row is only marked unread: its arrow is asked again, its rows read when next expanded.
    ASSERT_TRUE(readFolder(model, child("only_files")));
    EXPECT_FALSE(model.hasChildren(child("only_files")));
    makeFile(folder.root + "/only_files/y.zip");
    model.refreshItem(child("only_files"), false);
    EXPECT_TRUE(model.canFetchMore(child("only_files")) || model.isReading(child("only_files")));
    ASSERT_TRUE(settle(model));
    EXPECT_TRUE(model.hasChildren(child("only_files")));
}

TEST_F(WorkspaceModelTest, SortKeysOrderTheRowsBothWays)
{
    for (const char* name : {"m1", "m2", "m3"})
        makeDir(folder.root + "/only_files/" + name);
    // Modification order is the reverse of name order.
    setModified(folder.root + "/only_files/m1", 3000);
    setModified(folder.root + "/only_files/m2", 2000);
    setModified(folder.root + "/only_files/m3", 1000);
    makeFile(folder.root + "/only_files/a.zip");
    setModified(folder.root + "/only_files/a.zip", 1500);

    struct Case {
        SortBy by;
        SortWay way;
        QStringList expected;
    };
    const Case cases[] = {
        {SortBy::name, SortWay::ascend, {"a.zip", "m1", "m2", "m3"}},
        {SortBy::name, SortWay::descend, {"m3", "m2", "m1", "a.zip"}},
        {SortBy::modifytime, SortWay::ascend, {"m3", "a.zip", "m2", "m1"}},
        {SortBy::modifytime, SortWay::descend, {"m1", "m2", "a.zip", "m3"}},
        // Folders first in both directions.
        {SortBy::kind, SortWay::ascend, {"m1", "m2", "m3", "a.zip"}},
        {SortBy::kind, SortWay::descend, {"m3", "m2", "m1", "a.zip"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("by %1 way %2").arg(int(c.by)).arg(int(c.way)).toStdString());
        model.setFolderOrder(c.by, c.way);
        model.setTree(workspaceTree({folder.root + "/only_files"}));
        ASSERT_TRUE(readFolder(model, root()));
        EXPECT_EQ(childNames(model, root()), c.expected);
    }

    // Sorting the workspace orders its folders at once (rows keep their indexes) and reads the folders
    // below them again in the new order: a folder made since comes in at its place, and the rows that
    // stay keep their items.
    model.setFolderOrder(SortBy::name, SortWay::ascend);
    model.setTree(workspaceTree({folder.root + "/only_files/m1", folder.root + "/only_files"}));
    const QPersistentModelIndex second = model.index(1, 0);
    ASSERT_TRUE(readFolder(model, second));
    const QPersistentModelIndex m2 = model.index(2, 0, second);
    ASSERT_EQ(m2.data().toString(), "m2");
    makeDir(folder.root + "/only_files/m0");
    model.sortFolders(SortBy::name, SortWay::descend);
    EXPECT_EQ(childNames(model, {}), (QStringList{"only_files", "m1"}));
    EXPECT_EQ(second.row(), 0) << "the row's index followed it";
    ASSERT_TRUE(settle(model));
    EXPECT_EQ(childNames(model, second), (QStringList{"m3", "m2", "m1", "m0", "a.zip"}));
    EXPECT_EQ(m2.row(), 1);
    EXPECT_EQ(m2.parent(), QModelIndex(second));

    // A folder whose read is under way when the workspace is sorted gets the new order.
    model.setFolderOrder(SortBy::name, SortWay::ascend);
    model.setTree(workspaceTree({folder.root + "/only_files"}));
    model.fetchMore(model.index(0, 0));
    model.sortFolders(SortBy::name, SortWay::descend);
    ASSERT_TRUE(settle(model));
    EXPECT_EQ(childNames(model, model.index(0, 0)), (QStringList{"m3", "m2", "m1", "m0", "a.zip"}));
}

TEST(WorkspaceModelProbe, TheArrowOfAnUnprobedFolderIsAskedOffTheGuiThread)
{
    // No model tester here: it would read the folders itself.
    SampleFolder folder;
    WorkspaceModel model;
    model.setTree(workspaceTree({folder.root + "/only_files", folder.root + "/a_dir"}));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // The first answer comes at once, without the disk: an arrow, while the probe runs.
    EXPECT_TRUE(model.hasChildren(model.index(0, 0)));
    EXPECT_TRUE(model.hasChildren(model.index(1, 0)));
    EXPECT_FALSE(model.isIdle());
    ASSERT_TRUE(settle(model));
    // The probe found nothing below the folder of plain files: its arrow goes, and the row is redrawn.
    EXPECT_FALSE(model.hasChildren(model.index(0, 0)));
    EXPECT_TRUE(model.hasChildren(model.index(1, 0)));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().first().value<QModelIndex>(), model.index(0, 0));
    // Asked again, the kept answer: no second probe.
    EXPECT_TRUE(model.isIdle());

    // A probe whose row was refreshed meanwhile does not count; the new probe answers.
    model.hasChildren(model.index(0, 0));
    makeFile(folder.root + "/only_files/y.zip");
    model.refreshItem(model.index(0, 0), false);
    EXPECT_TRUE(model.hasChildren(model.index(0, 0)));
    ASSERT_TRUE(settle(model));
    EXPECT_TRUE(model.hasChildren(model.index(0, 0)));
}

// A workspace folder never read is asked again for its arrow by a sort: it may hold something now.
TEST(WorkspaceModelProbe, ASortAsksAnUnreadWorkspaceFolderAgain)
{
    SampleFolder folder;
    WorkspaceModel model;
    model.setTree(workspaceTree({folder.root + "/only_files"}));
    model.hasChildren(model.index(0, 0));
    ASSERT_TRUE(settle(model));
    ASSERT_FALSE(model.hasChildren(model.index(0, 0)));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    makeDir(folder.root + "/only_files/inner");
    model.sortFolders(SortBy::name, SortWay::descend);
    ASSERT_TRUE(settle(model));
    EXPECT_TRUE(model.hasChildren(model.index(0, 0)));
    EXPECT_EQ(changed.count(), 1) << "the row is redrawn with its arrow";
}

TEST(WorkspaceDateAdded, IsTheBirthTimeWhereKeptElseTheChangeTime)
{
    QTemporaryDir temp{QString::fromStdString(brambole::test::privateRoot() + "/date-added-XXXXXX")};
    const QString path = temp.path() + "/f.zip";
    makeFile(path);
    setModified(path, 1000);
    const QFileInfo info(path);
    const QDateTime expected = info.birthTime().isValid() ? info.birthTime() : info.metadataChangeTime();
    const auto added = globalGetDateAdded(path);
    ASSERT_TRUE(added.has_value());
    EXPECT_EQ(added->toSecsSinceEpoch(), expected.toSecsSinceEpoch());
    EXPECT_NE(added->toSecsSinceEpoch(), 1000) << "never the modification time";
    EXPECT_FALSE(globalGetDateAdded(temp.path() + "/none").has_value());

    FileInfo row;
    row.m_strFilePath = path;
    fillWorkspaceRow(row);
    EXPECT_FALSE(row.m_strAddDateTime.isEmpty());
}

TEST_F(WorkspaceModelTest, AFolderThatVanishedStaysListedAndReadsAsEmpty)
{
    model.setTree(workspaceTree({folder.root + "/a_dir", folder.root}));
    ASSERT_TRUE(readFolder(model, model.index(0, 0)));
    ASSERT_EQ(model.rowCount(model.index(0, 0)), 1);
    ASSERT_TRUE(QDir(folder.root + "/a_dir").removeRecursively());

    // Still listed with its old rows; a re-read yields none and takes the arrow away.
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 1);
    model.refreshItem(model.index(0, 0), true);
    ASSERT_TRUE(settle(model));
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);
    EXPECT_FALSE(model.hasChildren(model.index(0, 0)));

    // A folder never read that is gone: no arrow, once the probe has looked.
    model.setTree(workspaceTree({folder.root + "/gone"}));
    model.hasChildren(model.index(0, 0));
    ASSERT_TRUE(settle(model));
    EXPECT_FALSE(model.hasChildren(model.index(0, 0)));
}

TEST_F(WorkspaceModelTest, AReadThatEndsAfterItsRowLeftIsDropped)
{
    model.setTree(workspaceTree({folder.root}));
    QSignalSpy read(&model, &WorkspaceModel::folderRead);
    model.fetchMore(root());
    ASSERT_TRUE(model.isReading(root()));
    model.removeItem(model.itemFromIndex(root()));
    EXPECT_FALSE(read.wait(500));
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_TRUE(model.isIdle());
}

TEST_F(WorkspaceModelTest, AViewExpandsTheRowsThroughTheModel)
{
    model.setTree(workspaceTree({folder.root}));
    QTreeView view;
    view.setModel(&model);
    view.resize(300, 400);
    view.show();
    QSignalSpy read(&model, &WorkspaceModel::folderRead);
    view.expand(root());
    ASSERT_TRUE(read.count() > 0 || read.wait(5000));
    EXPECT_EQ(model.rowCount(root()), 7);
    EXPECT_TRUE(view.isExpanded(root()));
}

}  // namespace

namespace {

TEST_F(WorkspaceModelTest, ExpandingAgainReadsTheFolderAgainInPlaceKeepingTheSelection)
{
    QTreeView view;
    ASSERT_NO_FATAL_FAILURE(showExpanded(view));
    const TreeItemPtr chosen = model.itemFromIndex(child("only_files"));
    ASSERT_TRUE(chosen);
    view.selectionModel()->select(child("only_files"), QItemSelectionModel::ClearAndSelect);
    view.expand(child("a_dir"));
    ASSERT_TRUE(settle(model));
    const TreeItemPtr aDir = model.itemFromIndex(child("a_dir"));

    makeDir(folder.root + "/new_dir");
    ASSERT_TRUE(QFile::remove(folder.root + "/b.zip"));
    view.collapse(root());
    view.expand(root());
    ASSERT_TRUE(settle(model));
    EXPECT_EQ(childNames(model, root()),
              (QStringList{"a_dir", "d.zip", "hidden_only", "link_to_a", "new_dir", "only_files", "e.7z"}));
    // The rows that stayed are the same items: the selection and the expansion below stay with them.
    const QModelIndexList selected = view.selectionModel()->selectedIndexes();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(model.itemFromIndex(selected.first()), chosen);
    EXPECT_EQ(model.itemFromIndex(child("a_dir")), aDir);
    EXPECT_TRUE(view.isExpanded(child("a_dir")));
    EXPECT_EQ(childNames(model, child("a_dir")), QStringList{"sub"});
}

TEST_F(WorkspaceModelTest, ARowKeptByAReadAgainTakesItsNewExpandArrow)
{
    QTreeView view;
    ASSERT_NO_FATAL_FAILURE(showExpanded(view));
    const TreeItemPtr onlyFiles = model.itemFromIndex(child("only_files"));
    ASSERT_TRUE(onlyFiles);
    EXPECT_FALSE(model.hasChildren(child("only_files")));

    // An archive appears in the folder; reading its parent again keeps the row and gives it an arrow.
    makeFile(folder.root + "/only_files/y.zip");
    view.collapse(root());
    view.expand(root());
    ASSERT_TRUE(settle(model));
    EXPECT_EQ(model.itemFromIndex(child("only_files")), onlyFiles);
    EXPECT_TRUE(model.hasChildren(child("only_files")));
}

}  // namespace
