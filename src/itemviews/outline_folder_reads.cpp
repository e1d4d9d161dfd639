// The outline model's work off the GUI thread: folder reads, the probes that decide whether a folder
// row shows an expand arrow, and sorting a large tree. Each ends on the GUI thread, where its rows go
// in a piece at a time; a newer request for the same rows drops an older one.

#include "itemviews/outline_model.h"

#include "itemviews/local_folder_listing.h"
#include "itemviews/tree_release.h"
#include "itemviews/tree_sorting.h"
#include "services/dispatch.h"

#include <QFutureWatcher>
#include <QTimer>
#include <QTreeView>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Folders probed by one task; each task's answers are put in by one step on the GUI thread.
constexpr size_t kProbesPerTask = 1000;
// The share of a turn of the event loop that copying sort keys may take.
constexpr qint64 kSortTurnNs = 8'000'000;
// A tree with fewer rows than this is sorted at once, without a round trip to a worker.
constexpr size_t kSortAtOnceRows = 5000;

struct ReadResult {
    std::vector<TreeItemPtr> rows;
    // Per row: whether a folder row has something below it (asked on the worker too, so that laying
    // out the new rows asks the disk nothing).
    std::vector<char> hasChildren;
    QString error;
};

// Counts the rows of the lists a sort would touch, stopping once there are `limit`.
size_t rowsUpTo(const TreeItem* top, bool wholeTree, size_t limit)
{
    size_t rows = 0;
    std::vector<const TreeItem*> pending{top};
    while (!pending.empty() && rows < limit) {
        const TreeItem* item = pending.back();
        pending.pop_back();
        rows += item->m_sChildItems.size();
        if (wholeTree)
            for (const auto& child : item->m_sChildItems)
                if (child && !child->m_sChildItems.empty())
                    pending.push_back(child.get());
    }
    return rows;
}

}  // namespace

bool OutlineModel::isBusy() const
{
    return !m_reading.isEmpty() || m_probesRunning > 0 || !m_probeQueue.empty() || isMerging() || m_sortJob
           || isReleasingTrees();
}

// ---- expand arrows ------------------------------------------------------------------------------------

void OutlineModel::queueProbe(const TreeItem* item) const
{
    if (m_probeQueued.contains(item))
        return;
    const TreeItemPtr shared = m_rowCache.sharedItem(item);
    if (!shared)
        return;
    m_probeQueued.insert(item);
    m_probeQueue.push_back(shared);
    if (!m_probeScheduled) {
        m_probeScheduled = true;
        auto* self = const_cast<OutlineModel*>(this);
        QTimer::singleShot(0, self, [self] { self->runProbes(); });
    }
}

void OutlineModel::runProbes()
{
    m_probeScheduled = false;
    std::vector<std::weak_ptr<TreeItem>> queue = std::move(m_probeQueue);
    m_probeQueue.clear();
    const quint64 generation = m_generation;
    for (size_t first = 0; first < queue.size(); first += kProbesPerTask) {
        std::vector<std::weak_ptr<TreeItem>> items;
        QStringList paths;
        for (size_t i = first; i < std::min(queue.size(), first + kProbesPerTask); ++i) {
            const TreeItemPtr item = queue[i].lock();
            if (!item || !item->getItemData())
                continue;
            items.push_back(item);
            paths.append(item->getItemData()->m_strFilePath);
        }
        if (items.empty())
            continue;
        ++m_probesRunning;
        auto* watcher = new QFutureWatcher<std::vector<char>>(this);
        connect(watcher, &QFutureWatcher<std::vector<char>>::finished, this, [this, watcher, items, generation] {
            const std::vector<char> found = watcher->result();
            watcher->deleteLater();
            --m_probesRunning;
            if (generation != m_generation)
                return;
            for (size_t i = 0; i < items.size() && i < found.size(); ++i) {
                const TreeItemPtr item = items[i].lock();
                if (!item || !m_probeQueued.remove(item.get()))
                    continue;
                m_probe.insert(item.get(), found[i] != 0);
                // The row was shown with an arrow; it goes when there is nothing below.
                if (!found[i] && item->m_sChildItems.empty()) {
                    const QModelIndex at = indexForItem(item);
                    if (at.isValid())
                        emit dataChanged(at, at);
                }
            }
        });
        watcher->setFuture(QtConcurrent::run(workerPool(), [paths] {
            std::vector<char> found;
            found.reserve(size_t(paths.size()));
            for (const QString& path : paths)
                found.push_back(globalHasSubDirectoryOrFileInDirPath(path));
            return found;
        }));
    }
}

void OutlineModel::presetProbes(const std::vector<TreeItemPtr>& rows, const std::vector<char>& answers)
{
    for (size_t i = 0; i < rows.size() && i < answers.size(); ++i)
        m_probe.insert(rows[i].get(), answers[i] != 0);
}

// ---- folder reads -------------------------------------------------------------------------------------

void OutlineModel::startRead(const TreeItemPtr& folder, const QString& strDirPath)
{
    const quint64 ticket = m_nextTicket++;
    m_reading.insert(folder.get(), ticket);
    const SortBy by = m_folderSortBy;
    const SortWay way = m_folderSortWay;
    const quint64 generation = m_generation;
    auto* watcher = new QFutureWatcher<ReadResult>(this);
    const std::weak_ptr<TreeItem> weak = folder;
    connect(watcher, &QFutureWatcher<ReadResult>::finished, this,
            [this, watcher, weak, ticket, generation, by, way, strDirPath] {
        ReadResult result = watcher->result();
        watcher->deleteLater();
        const TreeItemPtr item = weak.lock();
        if (!item || generation != m_generation || m_reading.value(item.get()) != ticket)
            return;
        m_reading.remove(item.get());
        // The order changed while the folder was read: read it again in the new one.
        if (by != m_folderSortBy || way != m_folderSortWay) {
            startRead(item, strDirPath);
            return;
        }
        QModelIndex at;
        if (!locateItem(item, at))
            return;
        // The reason was printed where the folder was read.
        if (!result.error.isEmpty())
            emit folderReadFailed(at, result.error);
        presetProbes(result.rows, result.hasChildren);
        m_probe.remove(item.get());
        m_probeQueued.remove(item.get());
        mergeChildRows(item, std::move(result.rows), [this, weak] {
            const TreeItemPtr done = weak.lock();
            QModelIndex index;
            if (!done || !locateItem(done, index))
                return;
            // A folder without rows loses its arrow.
            if (index.isValid() && done->m_sChildItems.empty())
                emit dataChanged(index, index);
            emit folderRead(index);
        });
    });
    watcher->setFuture(QtConcurrent::run(workerPool(), [strDirPath, by, way] {
        // The folder's children are read into a copy of its row that only this worker sees; the row on
        // screen keeps its rows until they are merged on the GUI thread.
        auto record = std::make_shared<FileInfo>();
        record->m_strFilePath = strDirPath;
        record->m_iType = OperateFileType::LocalDirectory;
        const auto folder = std::make_shared<TreeItem>(std::move(record));
        ReadResult result;
        getAllChildFileAndDirectoryInTreeItem(folder, by, way, &result.error);
        result.rows = folder->m_sChildItems.take();
        result.hasChildren = globalProbeFolderRows(result.rows);
        return result;
    }));
}

void OutlineModel::fillShownFolder(std::vector<TreeItemPtr> rows, const std::vector<char>& hasChildren,
                                   std::function<void()> done)
{
    const TreeItemPtr top = topItemPtr();
    if (!top)
        return;
    presetProbes(rows, hasChildren);
    mergeChildRows(top, std::move(rows), std::move(done));
}

void OutlineModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    const TreeItemPtr folder = itemFromIndex(parent);
    if (!folder)
        return;
    m_readFolders.insert(folder.get());
    startRead(folder, folder->getItemData()->m_strFilePath);
}

void OutlineModel::refreshItem(const QModelIndex& index)
{
    const TreeItemPtr item = itemFromIndex(index.siblingAtColumn(0));
    if (!item || !item->getItemData() || item->getItemData()->m_iType != OperateFileType::LocalDirectory)
        return;
    m_readFolders.insert(item.get());
    startRead(item, item->getItemData()->m_strFilePath);
}

void OutlineModel::followExpansion(QTreeView* view)
{
    connect(view, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        const TreeItem* item = itemAt(index);
        // The first expansion reads the folder through fetchMore; every later one reads it again.
        if (index.isValid() && item && m_readFolders.contains(item) && !m_reading.contains(item))
            refreshItem(index);
    });
}

// ---- sorting ------------------------------------------------------------------------------------------

void OutlineModel::sortTree(SortBy by, SortWay way, bool wholeTree)
{
    if (!m_tree)
        return;
    m_folderSortBy = by;
    m_folderSortWay = way;
    m_sortJob.reset();
    const TreeItemPtr root = m_tree->getRootItem();
    if (rowsUpTo(root.get(), wholeTree, kSortAtOnceRows) < kSortAtOnceRows) {
        reorderRows([&] { globalSortAllTreeItem(root, by, way, !wholeTree); });
        return;
    }
    // The keys are copied on this thread a piece at a time, the order worked out on the pool, and the
    // lists put in order in one step. Rows put in or taken out meanwhile start it again.
    m_sortJob = std::make_shared<TreeOrderJob>(root, wholeTree, by, way);
    m_sortShape = m_shape;
    m_sortWhole = wholeTree;
    copySortKeys(m_sortJob);
}

void OutlineModel::copySortKeys(const std::shared_ptr<TreeOrderJob>& job)
{
    if (job != m_sortJob)
        return;
    if (m_shape != m_sortShape) {
        sortTree(m_folderSortBy, m_folderSortWay, m_sortWhole);
        return;
    }
    if (!job->copyKeys(kSortTurnNs)) {
        QTimer::singleShot(0, this, [this, job] { copySortKeys(job); });
        return;
    }
    auto* watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher, job] {
        watcher->deleteLater();
        if (job != m_sortJob)
            return;
        if (m_shape != m_sortShape) {
            sortTree(m_folderSortBy, m_folderSortWay, m_sortWhole);
            return;
        }
        m_sortJob.reset();
        reorderRows([&] { job->apply(); });
    });
    watcher->setFuture(QtConcurrent::run(workerPool(), [job] { job->order(); }));
}
