/*
 * Exercises the outline model, the outline view and the folder-reading helpers against small
 * archive trees built in memory and real folders made on disk. Each test builds its own model over
 * a fresh tree and often attaches a fatal QAbstractItemModelTester, so any inconsistent signal
 * aborts at once. Reads, probes and large sorts finish later on the event loop, so every step that
 * starts one is followed by waitIdle before its rows are checked. Selection and expansion are
 * compared by item rather than by index, because rows move under sorts and reads while the items
 * behind them are meant to stay.
 */
#include "itemviews/local_folder_listing.h"
#include "itemviews/outline_model.h"
#include "itemviews/outline_view.h"
#include "browser_fixtures.h"
#include "services/file_icons.h"
#include "services/size_text.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QTreeView>
#include <gtest/gtest.h>

#include <functional>

using namespace browser_test;

namespace {

// The top level comes out as docs, empty and z.bin, and docs holds readme.txt and img, in the
// order the paths first appear; ANewRowGoesInByPlace relies on exactly these names and positions.
ZipTreePtr sampleArchive()
{
    auto tree = std::make_shared<ZipTree>();
    tree->setTreeType(TreeType::LocalArchiveFile);
    EntryTreeBuilder b(*tree);
    b.add("docs/readme.txt", 12, "2020-01-01 10:00:00");
    // b.png is added before a.png, so name order under img differs from the order of adding, and
    // sorting by size moves them again.
    b.add("docs/img/b.png", 2000);
    b.add("docs/img/a.png", 1000);
    // The trailing slash makes a folder entry with no children.
    b.add("empty/");
    b.add("z.bin", 5);
    return tree;
}

// Records what the outline asks for a context menu; shows none.
struct MenuRecorder : ZipOutlineViewDelegate {
    QModelIndex item;
    // Starts at -2 so that a call reporting -1 (no row under the pointer) can be told apart from
    // no call at all.
    int row = -2;
    QMenu* menuForItem(ZipOutlineView*, const QModelIndex& index, int r) override
    {
        item = index;
        row = r;
        return nullptr;
    }
};

// Turns the event loop until the model's reads, probes, sorts and row insertions have ended.
bool waitIdle(const OutlineModel& model, int timeoutMs = 20000)
{
    // Gives up after timeoutMs; callers ASSERT on the result, so a hung read fails the test
    // instead of blocking it.
    QElapsedTimer clock;
    clock.start();
    while (model.isBusy() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    // One more pass delivers whatever was posted while the last job was finishing and isBusy
    // turned false.
    QCoreApplication::processEvents();
    return !model.isBusy();
}

// Shows one folder on disk as the model's only top-level row, its rows read in name order.
void showFolderRow(OutlineModel& model, const QString& folder)
{
    auto tree = std::make_shared<ZipTree>();
    // A folder row starts with no children; its contents are read only when asked for, through
    // fetchMore or a refresh.
    addChildItem(tree->getRootItem(), row(folder, OperateFileType::LocalDirectory));
    // Set before setTree so that the first read already uses name order, which the tests' expected
    // lists assume.
    model.setFolderOrder(SortBy::name, SortWay::ascend);
    model.setTree(tree);
}

// An invalid parent lists the top level; only column 0, the name, is read.
QStringList namesUnder(const OutlineModel& model, const QModelIndex& parent)
{
    QStringList names;
    for (int r = 0; r < model.rowCount(parent); ++r)
        names << model.data(model.index(r, 0, parent)).toString();
    return names;
}

}  // namespace

TEST(OutlineModel, PassesTheModelTesterWhileLoadingSortingExpandingAndNavigating)
{
    OutlineModel model;
    // Fatal mode aborts at the first broken model rule rather than collecting failures.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QTreeView view;
    view.setModel(&model);
    view.resize(600, 400);
    view.show();

    // Loading: an empty tree first, then the listed one swapped in.
    model.setTree(std::make_shared<ZipTree>());
    EXPECT_EQ(model.rowCount(), 0);
    auto tree = sampleArchive();
    model.setTree(tree);
    ASSERT_EQ(model.rowCount(), 3);
    // Expanding docs and docs/img gives the sorts below expansion state that they must keep.
    view.expandAll();

    // Sorting keeps selected and expanded rows on their items.
    const QModelIndex docs = model.index(0, 0);
    const TreeItemPtr docsItem = model.itemFromIndex(docs);
    // Selects docs' first child; it is held as an item because every sort may move its row.
    view.selectionModel()->select(model.index(0, 0, docs), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const TreeItemPtr selected = model.itemFromIndex(model.index(0, 0, docs));
    // Eight sorts in all, every key in both directions, ending on modification time ascending.
    for (SortBy by : {SortBy::name, SortBy::size, SortBy::kind, SortBy::modifytime})
        for (SortWay way : {SortWay::descend, SortWay::ascend})
            model.sortTree(by, way, true);
    const QModelIndexList rows = view.selectionModel()->selectedRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(model.itemFromIndex(rows.first()), selected);
    // indexForItem maps the item to wherever its row sits after the last sort.
    EXPECT_TRUE(view.isExpanded(model.indexForItem(docsItem)));

    // Navigating: the top level becomes a folder's children and back.
    model.setShowItem(docsItem);
    EXPECT_EQ(model.rowCount(), 2);
    view.expandAll();
    // nullptr goes back to the tree's root, so the three original top-level rows return.
    model.setShowItem(nullptr);
    EXPECT_EQ(model.rowCount(), 3);

    // Removing an item through the model.
    model.removeItem(docsItem);
    // Removing docs leaves empty and z.bin.
    EXPECT_EQ(model.rowCount(), 2);
}

TEST(OutlineModel, FoldersOnDiskAreReadOnceWhenFirstNeededAndAgainOnRefresh)
{
    const QString dir = scratch("outline");
    // top holds two visible files and a hidden one, emptydir holds nothing, and onlyhidden holds
    // only a hidden file.
    writeFile(dir + "/top/b.txt");
    writeFile(dir + "/top/a.txt");
    writeFile(dir + "/top/.hidden");
    QDir().mkpath(dir + "/emptydir");
    QDir().mkpath(dir + "/onlyhidden");
    writeFile(dir + "/onlyhidden/.x");

    auto tree = std::make_shared<ZipTree>();
    for (const QString& name : {QStringLiteral("top"), QStringLiteral("emptydir"), QStringLiteral("onlyhidden")}) {
        auto info = row(dir + u'/' + name, OperateFileType::LocalDirectory);
        addChildItem(tree->getRootItem(), info);
    }
    OutlineModel model;
    model.setFolderOrder(SortBy::name, SortWay::ascend);
    model.setTree(tree);
    EXPECT_TRUE(model.canFetchMore(model.index(0, 0)));
    // canFetchMore is true while the row reports no children yet: reading waits until a view asks
    // for it.
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0) << "nothing is read before the view asks";
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    const QModelIndex top = model.index(0, 0);
    const QModelIndex empty = model.index(1, 0);
    const QModelIndex onlyHidden = model.index(2, 0);
    // Until the probe off the GUI thread has answered, every folder row shows an arrow.
    EXPECT_TRUE(model.hasChildren(empty));
    // These two results are discarded; the calls only start the probes for top and onlyhidden, so
    // the waitIdle below covers all three.
    model.hasChildren(top);
    model.hasChildren(onlyHidden);
    ASSERT_TRUE(waitIdle(model));
    EXPECT_TRUE(model.hasChildren(top));
    EXPECT_FALSE(model.hasChildren(empty)) << "an empty folder shows no disclosure triangle";
    // The arrow counts hidden entries, while the rows read below skip them: onlyhidden gets an
    // arrow yet no rows.
    EXPECT_TRUE(model.hasChildren(onlyHidden)) << "hidden entries count for the triangle";
    model.fetchMore(top);
    ASSERT_TRUE(waitIdle(model));
    // The hidden file is not listed, and a.txt comes before b.txt though b.txt was written first,
    // because of name order.
    ASSERT_EQ(model.rowCount(top), 2);
    EXPECT_EQ(model.data(model.index(0, 0, top)).toString(), "a.txt");
    model.fetchMore(onlyHidden);
    ASSERT_TRUE(waitIdle(model));
    EXPECT_EQ(model.rowCount(onlyHidden), 0);

    // A file added on disk appears only on refresh; the rows the view holds stay until then.
    const TreeItemPtr first = model.itemFromIndex(model.index(0, 0, top));
    writeFile(dir + "/top/0.txt");
    // Once a folder has been read, canFetchMore is false and the file just written stays unseen.
    EXPECT_FALSE(model.canFetchMore(top));
    EXPECT_EQ(model.rowCount(top), 2);
    EXPECT_EQ(model.itemFromIndex(model.index(0, 0, top)), first);
    // Only an explicit refresh reads the folder again; 0.txt then sorts before a.txt.
    model.refreshItem(top);
    ASSERT_TRUE(waitIdle(model));
    EXPECT_EQ(model.rowCount(top), 3);
    EXPECT_EQ(model.data(model.index(0, 0, top)).toString(), "0.txt");
}

TEST(OutlineModel, AReadAgainAddsAndRemovesRowsInPlaceKeepingSelectionAndExpansion)
{
    const QString dir = scratch("inplace");
    for (const char* name : {"a.txt", "b.txt", "c.txt", "sub/x.txt"})
        writeFile(dir + "/top/" + name);
    auto tree = std::make_shared<ZipTree>();
    addChildItem(tree->getRootItem(), row(dir + "/top", OperateFileType::LocalDirectory));
    OutlineModel model;
    model.setFolderOrder(SortBy::name, SortWay::ascend);
    model.setTree(tree);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QTreeView view;
    view.setModel(&model);
    // Ties the model to this view's expansion, which the collapse-and-expand case below depends on
    // to trigger a read.
    model.followExpansion(&view);
    view.resize(600, 400);
    view.show();

    const QPersistentModelIndex top = model.index(0, 0);
    view.expand(top);
    ASSERT_TRUE(waitIdle(model));
    // sub is listed among the files by name, after c.txt.
    ASSERT_EQ(namesUnder(model, top), QStringList({"a.txt", "b.txt", "c.txt", "sub"}));
    // Persistent, so the index follows the row as reads insert and remove rows around it.
    const QPersistentModelIndex sub = model.index(3, 0, top);
    view.expand(sub);
    ASSERT_TRUE(waitIdle(model));
    ASSERT_EQ(model.rowCount(sub), 1);
    const TreeItemPtr subItem = model.itemFromIndex(sub);
    // The item behind row 1, b.txt, which both changes below keep on disk.
    const TreeItemPtr chosen = model.itemFromIndex(model.index(1, 0, top));
    view.selectionModel()->select(model.index(1, 0, top), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);

    // Each way of reading the folder again: the refresh command, and expanding the row once more.
    struct Change {
        const char* how;
        QStringList removed;
        QStringList added;
        QStringList expected;
    };
    // Refresh removes a.txt and adds 0.txt and d.txt, giving 0, b, c, d, sub; expanding again
    // removes c.txt and 0.txt and adds bb.txt, giving b, bb, d, sub.
    const Change changes[] = {
        {"refresh", {"a.txt"}, {"0.txt", "d.txt"}, {"0.txt", "b.txt", "c.txt", "d.txt", "sub"}},
        {"expand again", {"c.txt", "0.txt"}, {"bb.txt"}, {"b.txt", "bb.txt", "d.txt", "sub"}},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.how);
        for (const QString& name : change.removed)
            ASSERT_TRUE(QFile::remove(dir + "/top/" + name));
        for (const QString& name : change.added)
            writeFile(dir + "/top/" + name);
        // b.txt becomes 200 bytes in the first change and 100 in the second, so the size check
        // shows the kept item's record was updated in place.
        writeFile(dir + "/top/b.txt", QByteArray(int(change.added.size()) * 100, 'x'));
        if (QLatin1String(change.how) == QLatin1String("refresh")) {
            model.refreshItem(top);
        } else {
            // Collapsing first makes the expand a fresh one, which is what reads the folder again.
            view.collapse(top);
            view.expand(top);
        }
        ASSERT_TRUE(waitIdle(model));
        EXPECT_EQ(namesUnder(model, top), change.expected);
        // The chosen row is the same item, still selected, with the file's new size.
        const QModelIndexList selected = view.selectionModel()->selectedRows();
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(model.itemFromIndex(selected.first()), chosen);
        // chosen is the same pointer as before, so its record must carry the new size, not a
        // replaced item.
        EXPECT_EQ(chosen->getItemData()->m_dwSize, change.added.size() * 100);
        // The sub-folder kept its item, its expansion and its rows.
        EXPECT_EQ(model.itemFromIndex(sub), subItem);
        EXPECT_TRUE(view.isExpanded(sub));
        EXPECT_EQ(model.rowCount(sub), 1);
    }
}

TEST(OutlineModel, ARowOnDiskShowsWhatItsFileIsNowAfterARenameOrAReadAgain)
{
    const QString dir = scratch("looks");
    // A file with no extension, so its kind and icon depend on the file itself rather than only on
    // its name.
    writeFile(dir + "/top/notes", "plain words\n");
    OutlineModel model;
    showFolderRow(model, dir + "/top");
    const QPersistentModelIndex top = model.index(0, 0);
    model.fetchMore(top);
    ASSERT_TRUE(waitIdle(model));
    ASSERT_EQ(model.rowCount(top), 1);
    const TreeItemPtr item = model.itemFromIndex(model.index(0, 0, top));

    // The row as a paint asks for it, against what the disk says of the file the row names now.
    const auto expectShowsItsFile = [&] {
        // The index is looked up each time, because the row may have moved.
        const QModelIndex at = model.indexForItem(item);
        const QString path = item->getItemData()->m_strFilePath;
        EXPECT_EQ(model.data(at.siblingAtColumn(int(ColumnIdentifier::kind))).toString(),
                  globalGetTypeDescription(path));
        // Icons are compared by their theme name, since QIcon has no equality.
        EXPECT_EQ(model.data(at, Qt::DecorationRole).value<QIcon>().name(), globalGetFileIcon(path).name());
    };
    expectShowsItsFile();

    struct Change {
        const char* how;
        std::function<void()> apply;
    };
    const Change changes[] = {
        // Rewritten as an archive under the same name, with a new date: a read again keeps the row.
        {"rewritten", [&] {
             const QString path = item->getItemData()->m_strFilePath;
             writeFile(path, QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             // Backdating the file gives it a new date as well as new contents for the refresh to
             // notice.
             ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
             file.close();
             model.refreshItem(top);
             ASSERT_TRUE(waitIdle(model));
             // The refresh keeps the same item for the rewritten file instead of making a new row.
             ASSERT_EQ(model.itemFromIndex(model.index(0, 0, top)), item);
         }},
        // The name editor renames the file and the row's record, then redraws the row.
        {"renamed", [&] {
             const QString renamed = dir + "/top/notes.png";
             ASSERT_TRUE(QFile::rename(item->getItemData()->m_strFilePath, renamed));
             // The record's path is set by hand, as the name editor does, because reloadTreeItem
             // only redraws the row from its record.
             item->getItemData()->m_strFilePath = renamed;
             model.reloadTreeItem(item);
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.how);
        // Taken before each change, so every change must alter the kind text, not merely match the
        // disk.
        const QString before = model.data(model.indexForItem(item).siblingAtColumn(int(ColumnIdentifier::kind))).toString();
        change.apply();
        expectShowsItsFile();
        EXPECT_NE(model.data(model.indexForItem(item).siblingAtColumn(int(ColumnIdentifier::kind))).toString(), before);
    }
}

TEST(OutlineModel, ALargeFolderGoesInAPieceAtATimeAndANewerReadWins)
{
    const QString dir = scratch("pieces");
    for (int i = 0; i < 2500; ++i)
        writeFile(dir + QStringLiteral("/big/f%1.txt").arg(i, 4, 10, QLatin1Char('0')));
    auto tree = std::make_shared<ZipTree>();
    addChildItem(tree->getRootItem(), row(dir + "/big", OperateFileType::LocalDirectory));
    OutlineModel model;
    model.setFolderOrder(SortBy::name, SortWay::ascend);
    model.setTree(tree);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QPersistentModelIndex big = model.index(0, 0);
    // Counts the reads of the folder that complete.
    QSignalSpy reads(&model, &OutlineModel::folderRead);
    std::vector<int> seen;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int last) {
        // Records how many rows each insertion brought in.
        seen.push_back(last - first + 1);
    });
    model.fetchMore(big);
    // A second read asked before the first has ended: only one set of rows comes in.
    model.refreshItem(big);
    ASSERT_TRUE(waitIdle(model));
    EXPECT_EQ(model.rowCount(big), 2500);
    EXPECT_EQ(reads.count(), 1);
    // With at most 1000 rows a step, 2500 rows need at least three insertions.
    ASSERT_GT(seen.size(), 1u) << "the rows go in over several steps";
    for (int n : seen)
        EXPECT_LE(n, 1000);
    EXPECT_EQ(model.data(model.index(2499, 0, big)).toString(), "f2499.txt");
}

TEST(OutlineModel, ALargeTreeIsSortedOffTheGuiThreadKeepingSelectionAndExpansion)
{
    auto tree = std::make_shared<ZipTree>();
    tree->setTreeType(TreeType::LocalArchiveFile);
    EntryTreeBuilder b(*tree);
    for (int i = 0; i < 6000; ++i)
        b.add(QStringLiteral("d%1/f%2.txt").arg(i % 3).arg(i), 6000 - i);
    OutlineModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QTreeView view;
    view.setModel(&model);
    view.resize(600, 400);
    view.show();
    model.setTree(tree);
    model.sortTree(SortBy::name, SortWay::ascend, true);
    ASSERT_TRUE(waitIdle(model));
    // After the name sort, d1 is the second top-level row.
    const QModelIndex d1 = model.index(1, 0);
    view.expand(d1);
    const TreeItemPtr chosen = model.itemFromIndex(model.index(5, 0, d1));
    view.selectionModel()->select(model.index(5, 0, d1), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);

    model.sortTree(SortBy::size, SortWay::ascend, true);
    // Checked straight after the call: a sort this large has not finished when sortTree returns.
    EXPECT_TRUE(model.isBusy()) << "a tree this large is sorted on the pool";
    ASSERT_TRUE(waitIdle(model));
    const QModelIndex now = model.indexForItem(chosen);
    ASSERT_TRUE(now.isValid());
    // The chosen item may have moved to another row; the selection must have moved with it.
    EXPECT_TRUE(view.selectionModel()->isRowSelected(now.row(), now.parent()));
    EXPECT_TRUE(view.isExpanded(now.parent()));
    // Smallest first: the last entries made are the smallest.
    EXPECT_EQ(model.data(model.index(0, 0, now.parent())).toString(), "f5998.txt");
}

TEST(OutlineModel, ARowKeptByAReadAgainTakesItsNewExpandArrow)
{
    const QString dir = scratch("arrows");
    QDir().mkpath(dir + "/top/empty");
    writeFile(dir + "/top/full/file");
    OutlineModel model;
    showFolderRow(model, dir + "/top");
    // No model tester here: it would read the sub-folders, whose arrows then come from their rows.
    const QPersistentModelIndex top = model.index(0, 0);
    model.fetchMore(top);
    ASSERT_TRUE(waitIdle(model));
    ASSERT_EQ(namesUnder(model, top), QStringList({"empty", "full"}));
    const QPersistentModelIndex empty = model.index(0, 0, top);
    const QPersistentModelIndex full = model.index(1, 0, top);
    // Before the change, empty has no arrow and full has one.
    EXPECT_FALSE(model.hasChildren(empty));
    EXPECT_TRUE(model.hasChildren(full));

    // The folders change on disk; a read of their parent keeps both rows and gives each its new arrow.
    writeFile(dir + "/top/empty/file");
    ASSERT_TRUE(QFile::remove(dir + "/top/full/file"));
    model.refreshItem(top);
    ASSERT_TRUE(waitIdle(model));
    ASSERT_EQ(namesUnder(model, top), QStringList({"empty", "full"}));
    // The rows are kept, yet each shows the arrow of its folder as it is now.
    EXPECT_TRUE(model.hasChildren(empty));
    EXPECT_FALSE(model.hasChildren(full));
}

TEST(OutlineModel, ALargeSortEndsInItsOrderWhenAReadReordersTheRowsMeanwhile)
{
    auto tree = std::make_shared<ZipTree>();
    tree->setTreeType(TreeType::LocalArchiveFile);
    EntryTreeBuilder b(*tree);
    for (int i = 0; i < 6000; ++i)
        b.add(QStringLiteral("f%1.txt").arg(i, 4, 10, QLatin1Char('0')), (i * 7919) % 6000 + 1);
    OutlineModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setTree(tree);
    // Not waited on: the refill below has to land while this sort is still being worked out.
    model.sortTree(SortBy::size, SortWay::ascend, false);
    ASSERT_TRUE(model.isBusy()) << "a tree this large is sorted on the pool";

    // While the order is worked out, the same rows come in again in another order (a read of the
    // folder): the rows stay, reordered.
    std::vector<TreeItemPtr> fresh;
    // New items carrying copies of each record, taken in reverse row order, stand for a read
    // returning the same files in another order.
    for (int r = model.rowCount() - 1; r >= 0; --r)
        fresh.push_back(std::make_shared<TreeItem>(
            std::make_shared<FileInfo>(*model.itemFromIndex(model.index(r, 0))->getItemData())));
    // Replaces the shown rows with the fresh items while the sort is still running.
    model.fillShownFolder(std::move(fresh), {}, {});
    ASSERT_TRUE(waitIdle(model));

    ASSERT_EQ(model.rowCount(), 6000);
    // Every adjacent pair must be in non-decreasing size, so the pending size order is applied
    // after the refill.
    for (int r = 1; r < model.rowCount(); ++r)
        ASSERT_LE(model.itemFromIndex(model.index(r - 1, 0))->getItemData()->m_dwSize,
                  model.itemFromIndex(model.index(r, 0))->getItemData()->m_dwSize)
            << "row " << r;
}

TEST(OutlineModel, SubFoldersReadBeforeARefreshOrRemovalCanBeReadAgainAfterIt)
{
    const QString dir = scratch("reread");
    QStringList subs;
    for (int i = 0; i < 8; ++i) {
        subs << QStringLiteral("s%1").arg(i);
        // Eight sub-folders, each holding one file.
        writeFile(dir + "/top/" + subs.last() + "/file");
    }
    auto tree = std::make_shared<ZipTree>();
    addChildItem(tree->getRootItem(), row(dir + "/top", OperateFileType::LocalDirectory));
    OutlineModel model;
    model.setFolderOrder(SortBy::name, SortWay::ascend);
    model.setTree(tree);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    // Expands the top folder and every sub-folder under it as a view does (the tester reads some
    // itself): each must open onto its file, not onto nothing.
    const auto expandAll = [&] {
        const QModelIndex top = model.index(0, 0);
        // The tester may already have fetched a folder, so fetchMore is called only when more is
        // pending.
        if (model.canFetchMore(top))
            model.fetchMore(top);
        ASSERT_TRUE(waitIdle(model));
        ASSERT_EQ(model.rowCount(top), subs.size());
        for (int r = 0; r < subs.size(); ++r) {
            const QModelIndex sub = model.index(r, 0, top);
            // Every sub-folder must show an arrow, since each holds a file.
            EXPECT_TRUE(model.hasChildren(sub));
            if (model.canFetchMore(sub))
                model.fetchMore(sub);
        }
        ASSERT_TRUE(waitIdle(model));
        for (int r = 0; r < subs.size(); ++r) {
            const QModelIndex sub = model.index(r, 0, top);
            // A sub-folder that opened onto nothing fails here, named by its text.
            EXPECT_EQ(model.rowCount(sub), 1) << model.data(sub).toString().toStdString();
        }
    };
    expandAll();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Refreshing the top folder replaces its sub-folder rows, whose earlier reads must not
        // block the new ones.
        model.refreshItem(model.index(0, 0));
        expandAll();
        // Removing the row and appending a new record for the same path is the second way the
        // sub-folders are read anew.
        model.removeItem(model.itemFromIndex(model.index(0, 0)));
        model.appendChildren({}, {row(dir + "/top", OperateFileType::LocalDirectory)});
        expandAll();
    }
}

// A new file's row goes right after the row given, or ends the rows of the item given (the top level or
// a folder row), wherever the list's order would put it; an item that is no row takes nothing.
TEST(OutlineModel, ANewRowGoesInByPlace)
{
    enum class Where { after, last };
    struct Case {
        Where where;
        const char* at;  // a row's path in the archive; "" for the top level; "?" for an item of no tree
        QStringList top, docs;
    };
    const QStringList top{"docs", "empty", "z.bin"}, docs{"readme.txt", "img"};
    const Case cases[] = {
        {Where::after, "docs", {"docs", "new.zip", "empty", "z.bin"}, docs},
        {Where::after, "z.bin", {"docs", "empty", "z.bin", "new.zip"}, docs},
        {Where::after, "docs/readme.txt", top, {"readme.txt", "new.zip", "img"}},
        {Where::last, "", {"docs", "empty", "z.bin", "new.zip"}, docs},
        {Where::last, "docs", top, {"readme.txt", "img", "new.zip"}},
        {Where::after, "?", top, docs},
        {Where::last, "?", top, docs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.where == Where::after ? "after " : "last of ") + c.at);
        OutlineModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.setTree(sampleArchive());
        ASSERT_EQ(namesUnder(model, {}), top);
        // By default the target is an item belonging to no tree, the case that must take nothing.
        TreeItemPtr target = std::make_shared<TreeItem>(row("elsewhere", OperateFileType::ArchiveSubDir));
        if (QString(c.at) != "?") {
            QModelIndex index;
            // Walks the path name by name; an empty path leaves the index invalid.
            for (const QString& name : QString(c.at).split(u'/', Qt::SkipEmptyParts))
                index = model.index(int(namesUnder(model, index).indexOf(name)), 0, index);
            // An invalid index stands for the top level, reached through the shown item.
            target = index.isValid() ? model.itemFromIndex(index) : model.showItem();
        }
        const FileInfoPtr made = row("new.zip", OperateFileType::ArchiveSubFile);
        // after inserts right behind target among its siblings; last appends to target's own
        // children.
        const TreeItemPtr added = c.where == Where::after ? globalInsertNewItemInTable(&model, target, made)
                                                          : globalInsertNewItemInLastOfTable(&model, target, made);
        const QModelIndex docsIndex = model.index(0, 0);
        EXPECT_EQ(namesUnder(model, {}), c.top);
        EXPECT_EQ(namesUnder(model, docsIndex), c.docs);
        // When nothing was to change, the helper returns null and the stray target gets no
        // children either.
        if (c.top == top && c.docs == docs) {
            EXPECT_EQ(added, nullptr);
            EXPECT_TRUE(target->m_sChildItems.empty());
        } else {
            ASSERT_NE(added, nullptr);
            EXPECT_EQ(added->getItemData(), made);
            EXPECT_EQ(model.data(model.indexForItem(added)).toString(), "new.zip");
        }
    }
}

TEST(OutlineModel, CellsByKind)
{
    auto tree = std::make_shared<ZipTree>();
    EntryTreeBuilder b(*tree);
    // A folder entry with no children and a file of 1500 bytes.
    b.add("dir/");
    b.add("note.txt", 1500);
    OutlineModel model;
    model.setFolderOrder(SortBy::name, SortWay::ascend);
    model.setTree(tree);
    const QModelIndex dir = model.index(0, 0);
    const QModelIndex note = model.index(1, 0);
    struct Case { QModelIndex index; ColumnIdentifier column; QString text; };
    // Folders show "--" for size and date; the note has no date given, so its date cell is not
    // checked.
    const Case cases[] = {
        {dir, ColumnIdentifier::fileName, "dir"},
        {dir, ColumnIdentifier::size, "--"},
        {dir, ColumnIdentifier::modifyTime, "--"},
        {dir, ColumnIdentifier::kind, localizedString("msg.folder")},
        {note, ColumnIdentifier::fileName, "note.txt"},
        {note, ColumnIdentifier::size, globalConvertSize(1500)},
        {note, ColumnIdentifier::kind, globalGetTypeDescriptionByFileType("note.txt")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(model.data(c.index.siblingAtColumn(int(c.column))).toString(), c.text);
    }
    EXPECT_FALSE(model.data(note, Qt::DecorationRole).value<QIcon>().isNull());
    // Inside an archive a folder's arrow follows its entries, and this one has none.
    EXPECT_FALSE(model.hasChildren(dir)) << "a folder inside an archive without entries has no triangle";
    // Worked examples of the size text: 1500 bytes gives "1.5 kB" and 1 byte gives the singular "1
    // byte".
    EXPECT_EQ(globalConvertSize(1500), QStringLiteral("1.5 kB"));
    EXPECT_EQ(globalConvertSize(1), QStringLiteral("1 byte"));
}

TEST(OutlineModel, ColumnIdentifiersAndSortKeysMatchExactly)
{
    // Raw values match case by case exactly: "TYPE" names the kind column, while "kind" matches
    // nothing.
    EXPECT_EQ(columnIdentifierFromRawValue("TYPE"), ColumnIdentifier::kind);
    EXPECT_EQ(columnIdentifierFromRawValue("kind"), std::nullopt);
    EXPECT_EQ(tableSortKeyFromRawValue("modifyTime"), TableSortKey::modifyTime);
    EXPECT_EQ(tableSortKeyFromRawValue("ModifyTime"), std::nullopt);
    EXPECT_EQ(tableSortKeyFromRawValue("MDATETIME"), std::nullopt);
    // Column 4 has no sort key at all.
    EXPECT_EQ(tableSortKeyForColumn(4), std::nullopt) << "the comment column cannot be sorted";
    // Column 2's key maps to sorting by size.
    EXPECT_EQ(sortByForKey(*tableSortKeyForColumn(2)), SortBy::size);
}

TEST(OutlineView, ChildIndexComesFromTheTree)
{
    ZipTree tree;
    EntryTreeBuilder b(tree);
    const TreeItemPtr a = b.add("a");
    const TreeItemPtr c = b.add("c");
    // c is the second child of the root, so its index is 1.
    EXPECT_EQ(childIndexEx(c), 1);
    // The root has no parent, and null has no position, so both give -1.
    EXPECT_EQ(childIndexEx(tree.getRootItem()), -1);
    EXPECT_EQ(childIndexEx(nullptr), -1);
    tree.getRootItem()->deleteChildItem(a);
    EXPECT_EQ(childIndexEx(a), -1) << "an item no longer among its parent's children";
}

TEST(OutlineView, ContextMenuEventsActOnTheRowUnderThePointerOrTheCurrentRow)
{
    auto tree = std::make_shared<ZipTree>();
    EntryTreeBuilder b(*tree);
    // Six top-level rows; "f/x" makes f a folder at row 5 holding x.
    for (const char* name : {"a", "b", "c", "d", "e", "f/x"})
        b.add(name);
    OutlineModel model;
    model.setTree(tree);
    ZipOutlineView view;
    view.setModel(&model);
    MenuRecorder menus;
    view.setOutlineDelegate(&menus);
    view.resize(400, 300);
    view.show();
    // The header's height means viewport and view coordinates differ, so the click points are
    // taken in the viewport's.
    ASSERT_GT(view.header()->height(), 0) << "the header moves the viewport down";
    const auto selectedRows = [&] {
        QList<int> rows;
        for (const QModelIndex& index : view.selectionModel()->selectedRows())
            rows << index.row();
        return rows;
    };
    // A right click arrives at the viewport with the position in its coordinates.
    const auto rightClick = [&](const QPoint& at) {
        // Mouse right clicks carry the position in the receiving widget's coordinates, here the
        // viewport's.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
        QApplication::sendEvent(view.viewport(), &event);
    };
    for (int r = 0; r < model.rowCount(); ++r) {
        SCOPED_TRACE(r);
        const QRect rect = view.visualRect(model.index(r, 0));
        // Points near the top, at the centre and near the bottom of each row must all hit that
        // row.
        for (const QPoint& at : {rect.topLeft() + QPoint(2, 1), rect.center(), rect.bottomLeft() + QPoint(2, -1)}) {
            rightClick(at);
            EXPECT_EQ(menus.row, r);
            EXPECT_EQ(menus.item, model.index(r, 0));
            // The click also makes that row the only selected one.
            EXPECT_EQ(selectedRows(), QList<int>{r});
        }
    }

    // Below the last row: no row, and the rows selected before stay selected and current (the menu is
    // about them).
    const QModelIndex lastCurrent = view.currentIndex();
    // A point two pixels above the viewport's bottom edge, below the six rows.
    rightClick(QPoint(5, view.viewport()->height() - 2));
    EXPECT_EQ(menus.row, -1);
    EXPECT_FALSE(menus.item.isValid());
    // The selection from the loop, the last row, stays as it was.
    EXPECT_EQ(selectedRows(), QList<int>{model.rowCount() - 1});
    EXPECT_EQ(view.currentIndex(), lastCurrent);

    // From the keyboard the event goes to the view itself: the current row, wherever the pointer is.
    view.setCurrentIndex(model.index(1, 0));
    // A keyboard menu event's position is not used; the current row decides.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(5, 5), view.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&view, &key);
    EXPECT_EQ(menus.row, 1);
    EXPECT_EQ(menus.item, model.index(1, 0));

    // A current row inside a collapsed folder is not shown: the menu key neither opens the folder nor
    // acts on the hidden row.
    const QModelIndex folder = model.index(5, 0);
    // Expanding first lets the current index be set inside the folder, and collapsing then hides
    // it.
    view.expand(folder);
    view.setCurrentIndex(model.index(0, 0, folder));
    view.collapse(folder);
    QApplication::sendEvent(&view, &key);
    EXPECT_FALSE(view.isExpanded(folder));
    // The hidden current row must not receive the menu.
    EXPECT_NE(menus.item, model.index(0, 0, folder));
}

TEST(FolderListing, ReadsOneLevelSortedWithoutHiddenEntries)
{
    const QString dir = scratch("listing");
    writeFile(dir + "/file10");
    writeFile(dir + "/File2");
    writeFile(dir + "/file1");
    writeFile(dir + "/.hidden");
    // writing sub/deep makes sub a folder, so the folder holds four visible entries and one
    // hidden.
    writeFile(dir + "/sub/deep");
    // Progress comes after each row, counted over the visible entries only.
    std::vector<std::pair<qsizetype, qsizetype>> progress;
    const auto record = [&](qsizetype done, qsizetype count) { progress.emplace_back(done, count); };
    // The path ends in "/./", yet the results below come out as dir plus the plain name, so the
    // path is tidied first.
    FolderListing listing =
        contentsOfDirectory(dir + "/./", SortBy::name, SortWay::ascend, FolderListingOption::skipsHiddenFiles, record);
    ASSERT_TRUE(listing.ok());
    // Each pair is (done, total); the total is 4 because the hidden file is not counted.
    EXPECT_EQ(progress, (std::vector<std::pair<qsizetype, qsizetype>>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
    QStringList names;
    for (const auto& item : listing.sItems)
        names << item->getItemData()->m_strFilePath;
    // file1, File2, file10: the order ignores case and compares numbers by value, so 2 sorts
    // before 10.
    EXPECT_EQ(names, (QStringList{dir + "/file1", dir + "/File2", dir + "/file10", dir + "/sub"}));

    // A folder that does not exist gives a listing that is not ok.
    EXPECT_FALSE(contentsOfDirectory(dir + "/missing", SortBy::name, SortWay::ascend).ok());
    QStringList files;
    globalGetAllFilesInDirectory(dir, files);
    EXPECT_EQ(files.size(), 3);
    // The sub-folder itself is not among the files returned.
    EXPECT_FALSE(files.contains(dir + "/sub"));
    // sub holds deep, so it has an entry; a plain file has none.
    EXPECT_TRUE(globalHasSubDirectoryOrFileInDirPath(dir + "/sub"));
    EXPECT_FALSE(globalHasSubDirectoryOrFileInDirPath(dir + "/file1"));
}

// The file an unpacking wrote into its scratch folder is found by the shared folder reader, with the
// stricter rule on top: the folder's one entry, a regular file (a hidden name too), never a link.
TEST(FolderListing, TheOnlyRegularFileOfAnUnpackingFolder)
{
    const QString base = scratch("only-file");
    struct Case {
        const char* why;
        std::function<void(const QString& dir)> make;
        const char* found;  // nullptr: none
    };
    const Case cases[] = {
        {"one file", [](const QString& d) { writeFile(d + "/x.tar"); }, "x.tar"},
        {"one hidden file", [](const QString& d) { writeFile(d + "/.x.tar"); }, ".x.tar"},
        {"empty", [](const QString& d) { QDir().mkpath(d); }, nullptr},
        {"two files", [](const QString& d) { writeFile(d + "/a"); writeFile(d + "/b"); }, nullptr},
        {"a file and a folder", [](const QString& d) { writeFile(d + "/a"); QDir().mkpath(d + "/sub"); }, nullptr},
        {"a link to a file elsewhere", [&base](const QString& d) {
             writeFile(base + "/outside");
             QDir().mkpath(d);
             QFile::link(base + "/outside", d + "/x.tar");
         }, nullptr},
        {"no folder", [](const QString&) {}, nullptr},
    };
    // Each case gets its own folder, case0, case1 and so on, so the cases cannot see one another's
    // files.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const QString dir = base + "/case" + QString::number(n++);
        c.make(dir);
        // An empty QString means no file found.
        EXPECT_EQ(globalOnlyRegularFileInDirectory(dir), c.found ? dir + u'/' + QLatin1String(c.found) : QString());
    }
}

// A folder row's children are replaced by what the folder holds now, in the order asked for; a folder
// that cannot be read leaves the row without children and says why.
TEST(FolderListing, AFolderRowsChildrenAreReadAgainFromDisk)
{
    const QString dir = scratch("refill");
    writeFile(dir + "/b.txt");
    writeFile(dir + "/a.txt");
    writeFile(dir + "/.hidden");
    const auto folder = std::make_shared<TreeItem>(row(dir, OperateFileType::LocalDirectory));
    // A stale child that the read must drop.
    addChildItem(folder, row(dir + "/gone.txt", OperateFileType::LocalNormalFile));
    // Prefilled so the check below shows that a successful read clears the error.
    QString error = QStringLiteral("stale");
    // Descending name order, so b.txt must come before a.txt.
    getAllChildFileAndDirectoryInTreeItem(folder, SortBy::name, SortWay::descend, &error);
    EXPECT_TRUE(error.isEmpty());
    QStringList paths;
    for (const TreeItemPtr& child : folder->m_sChildItems) {
        paths << child->getItemData()->m_strFilePath;
        // Each new child is linked back to the folder it was read into.
        EXPECT_EQ(child->getParentItem(), folder);
    }
    // The hidden file is skipped and gone.txt is gone.
    EXPECT_EQ(paths, (QStringList{dir + "/b.txt", dir + "/a.txt"}));

    // With the folder deleted, the next read fails.
    ASSERT_TRUE(QDir(dir).removeRecursively());
    testing::internal::CaptureStdout();
    getAllChildFileAndDirectoryInTreeItem(folder, SortBy::name, SortWay::ascend, &error);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(folder->getChildItemCount(), 0);
    EXPECT_FALSE(error.isEmpty());
    // The failure is also printed to stdout, followed by the error text.
    EXPECT_EQ(printed, "get file path eror=" + error.toStdString() + "\n");

    // A row without a record is left as it is.
    const auto bare = std::make_shared<TreeItem>();
    addChildItem(bare, row(dir + "/x", OperateFileType::LocalNormalFile));
    getAllChildFileAndDirectoryInTreeItem(bare, SortBy::name, SortWay::ascend);
    // Its existing child is untouched.
    EXPECT_EQ(bare->getChildItemCount(), 1);
}

TEST(FolderListing, AFolderHasASubItemOnlyWhenAnEntryExistsAtItsPath)
{
    const QString dir = scratch("subitems");
    QDir().mkpath(dir + "/empty");
    QDir().mkpath(dir + "/dangling");
    QFile::link(dir + "/missing", dir + "/dangling/link");
    writeFile(dir + "/target");
    QDir().mkpath(dir + "/linked");
    QFile::link(dir + "/target", dir + "/linked/link");
    QDir().mkpath(dir + "/danglingAndHidden");
    QFile::link(dir + "/missing", dir + "/danglingAndHidden/link");
    writeFile(dir + "/danglingAndHidden/.hidden");
    struct Case { const char* path; bool expected; };
    // A dangling link alone counts for nothing, a link to an existing file counts, a hidden file
    // counts even beside a dangling link, and a plain file or a missing path has no sub-item.
    const Case cases[] = {
        {"/empty", false},
        {"/dangling", false},
        {"/linked", true},
        {"/danglingAndHidden", true},
        {"/target", false},
        {"/missing", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(globalHasSubDirectoryOrFileInDirPath(dir + c.path), c.expected);
    }
}
