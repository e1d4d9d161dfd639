#include "workspace/workspace_model.h"

#include "itemviews/local_folder_listing.h"
#include "services/dispatch.h"
#include "services/file_icons.h"
#include "services/path_strings.h"
#include "workspace/workspace_listing.h"

#include <QFutureWatcher>
#include <QTreeView>
#include <QtConcurrent/QtConcurrentRun>

#include <vector>

namespace {

struct ReadResult {
    std::vector<TreeItemPtr> rows;
    // Per row: whether a folder row holds subfolders or archives. Asked on the worker, because a view
    // that lays out new rows asks every one of them at once.
    std::vector<char> hasChildren;
    QString error;
    // The rows' paths indexed for the merge with the rows shown, made on the worker too; none for a
    // folder that showed no rows, which has nothing to merge with.
    std::optional<QHash<QString, size_t>> pathIndex;
};

}  // namespace

WorkspaceModel::WorkspaceModel(QObject* parent) : TreeItemModel(parent) {}

WorkspaceModel::~WorkspaceModel() = default;

void WorkspaceModel::setTree(const ZipTreePtr& tree)
{
    beginResetModel();
    m_tree = tree;
    dropMerges();
    m_read.clear();
    m_reading.clear();
    m_probe.clear();
    m_probing.clear();
    m_rowCache.clear();
    endResetModel();
}

void WorkspaceModel::setFolderOrder(SortBy by, SortWay way)
{
    m_sortBy = by;
    m_sortWay = way;
}

void WorkspaceModel::forgetItem(const TreeItem* item)
{
    m_read.remove(item);
    m_reading.remove(item);
    m_probe.remove(item);
    m_probing.remove(item);
}

void WorkspaceModel::takeOverItem(const TreeItem* kept, const TreeItem* fresh)
{
    // The new read's answer for the arrow is the latest: an older probe still under way is dropped.
    const auto it = m_probe.constFind(fresh);
    if (it != m_probe.constEnd()) {
        m_probe.insert(kept, it.value());
        m_probing.remove(kept);
    }
    forgetItem(fresh);
}

bool WorkspaceModel::isReading(const QModelIndex& index) const
{
    return index.isValid() && m_reading.contains(itemAt(index));
}

int WorkspaceModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() && parent.column() != 0 ? 0 : 1;
}

bool WorkspaceModel::hasChildren(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return rowCount() > 0;
    if (parent.column() != 0)
        return false;
    const TreeItem* item = itemAt(parent);
    if (!item->m_sChildItems.empty())
        return true;
    const auto& info = item->getItemData();
    if (!info || info->m_iType != OperateFileType::LocalDirectory || m_read.contains(item))
        return false;
    const auto it = m_probe.constFind(item);
    if (it != m_probe.constEnd())
        return it.value();
    // Not probed yet (a workspace folder, a row marked unread): the arrow shows until the probe, which
    // runs off the GUI thread, says there is nothing below.
    const_cast<WorkspaceModel*>(this)->startProbe(parent);
    return true;
}

void WorkspaceModel::startProbe(const QModelIndex& index, bool again)
{
    const TreeItemPtr folder = itemFromIndex(index);
    if (!folder || (m_probing.contains(folder.get()) && !again))
        return;
    const quint64 ticket = m_nextTicket++;
    m_probing.insert(folder.get(), ticket);
    const QString path = folder->getItemData()->m_strFilePath;
    auto* watcher = new QFutureWatcher<bool>(this);
    const std::weak_ptr<TreeItem> weak = folder;
    connect(watcher, &QFutureWatcher<bool>::finished, this, [this, watcher, weak, ticket] {
        const bool found = watcher->result();
        watcher->deleteLater();
        const TreeItemPtr item = weak.lock();
        if (!item || m_probing.value(item.get()) != ticket)
            return;
        // Without an answer yet the row was shown with an arrow, which goes when there is nothing to
        // show; a folder asked again shows what the new answer says.
        const bool shown = m_probe.value(item.get(), true);
        m_probing.remove(item.get());
        m_probe.insert(item.get(), found);
        const QModelIndex at = indexForItem(item);
        if (found != shown && at.isValid())
            emit dataChanged(at, at);
    });
    watcher->setFuture(QtConcurrent::run(workerPool(), [path] { return globalHasSubDirectoryOrArchiveFileInDirPath(path); }));
}

bool WorkspaceModel::canFetchMore(const QModelIndex& parent) const
{
    if (!parent.isValid() || parent.column() != 0)
        return false;
    const TreeItem* item = itemAt(parent);
    const auto& info = item->getItemData();
    return info && info->m_iType == OperateFileType::LocalDirectory && !m_read.contains(item)
           && !m_reading.contains(item);
}

void WorkspaceModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    if (const TreeItemPtr folder = itemFromIndex(parent))
        getAllChildDirectoryAndArchiveFile(folder);
}

void WorkspaceModel::getAllChildDirectoryAndArchiveFile(const TreeItemPtr& folder)
{
    const quint64 ticket = m_nextTicket++;
    m_reading.insert(folder.get(), ticket);
    const QString path = folder->getItemData()->m_strFilePath;
    const SortBy by = m_sortBy;
    const SortWay way = m_sortWay;
    const bool merging = !folder->m_sChildItems.empty();
    // The read runs on the pool; the watcher belongs to the model, so a read that ends after the model
    // is gone is never delivered.
    auto* watcher = new QFutureWatcher<ReadResult>(this);
    const std::weak_ptr<TreeItem> weak = folder;
    connect(watcher, &QFutureWatcher<ReadResult>::finished, this, [this, watcher, weak, ticket, by, way] {
        ReadResult result = watcher->result();
        watcher->deleteLater();
        const TreeItemPtr current = weak.lock();
        if (!current || m_reading.value(current.get()) != ticket)
            return;
        // The order changed while the folder was read: its rows take the new order too, and their
        // places are indexed again.
        std::optional<QHash<QString, size_t>> pathIndex = std::move(result.pathIndex);
        if (by != m_sortBy || way != m_sortWay) {
            sortRowsWithProbes(result.rows, result.hasChildren);
            pathIndex.reset();
        }
        deliver(current, std::move(result.rows), std::move(result.hasChildren), result.error, std::move(pathIndex));
    });
    watcher->setFuture(QtConcurrent::run(workerPool(), [path, by, way, merging] {
        WorkspaceListing listing = global_GetAllChildDirectoryAndArchiveFile(path, by, way);
        std::vector<char> probes;
        probes.reserve(listing.sItems.size());
        for (const TreeItemPtr& row : listing.sItems) {
            const FileInfo& info = *row->getItemData();
            probes.push_back(info.m_iType == OperateFileType::LocalDirectory
                             && globalHasSubDirectoryOrArchiveFileInDirPath(info.m_strFilePath));
        }
        std::optional<QHash<QString, size_t>> paths;
        if (merging)
            paths = indexRowPaths(listing.sItems);
        return ReadResult{std::move(listing.sItems), std::move(probes), listing.strError, std::move(paths)};
    }));
}

void WorkspaceModel::deliver(const TreeItemPtr& folder, std::vector<TreeItemPtr> rows, std::vector<char> hasChildren,
                             const QString& error, std::optional<QHash<QString, size_t>> pathIndex)
{
    m_reading.remove(folder.get());
    const QModelIndex index = indexForItem(folder);
    if (!index.isValid())
        return;
    m_read.insert(folder.get());
    m_probe.remove(folder.get());
    m_probing.remove(folder.get());
    if (!error.isEmpty())
        printFolderListingError(error);
    for (size_t i = 0; i < rows.size() && i < hasChildren.size(); ++i)
        m_probe.insert(rows[i].get(), hasChildren[i] != 0);
    // The rows go in a piece at a time; rows already there (a folder read again) are updated in place.
    const std::weak_ptr<TreeItem> weakFolder = folder;
    mergeChildRows(folder, std::move(rows), [this, weakFolder] {
        const TreeItemPtr done = weakFolder.lock();
        const QModelIndex at = done ? indexForItem(done) : QModelIndex();
        if (!at.isValid())
            return;
        // No rows after all: the arrow goes.
        if (done->m_sChildItems.empty())
            emit dataChanged(at, at);
        emit folderRead(at);
    }, std::move(pathIndex));
}

void WorkspaceModel::followExpansion(QTreeView* view)
{
    connect(view, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        const TreeItem* item = itemAt(index);
        // The first expansion reads the folder through fetchMore; every later one reads it again.
        if (!index.isValid() || !item || !m_read.contains(item) || m_reading.contains(item))
            return;
        m_read.remove(item);
        fetchMore(index);
    });
}

void WorkspaceModel::readAgain(const QModelIndex& index)
{
    const TreeItem* item = index.isValid() ? itemAt(index.siblingAtColumn(0)) : nullptr;
    if (!item || !(m_read.contains(item) || m_reading.contains(item)))
        return;
    // A read under way may have listed the folder before the change: its rows are dropped when they come.
    m_read.remove(item);
    m_reading.remove(item);
    fetchMore(index.siblingAtColumn(0));
}

void WorkspaceModel::dropChildren(const QModelIndex& index, TreeItem* item)
{
    removeChildRows(index, item);
    forgetItem(item);
}

void WorkspaceModel::refreshItem(const QModelIndex& index, bool readNow)
{
    if (!index.isValid())
        return;
    const QModelIndex at = index.siblingAtColumn(0);
    TreeItem* item = itemAt(at);
    const auto& info = item->getItemData();
    if (!info || info->m_iType != OperateFileType::LocalDirectory)
        return;
    dropChildren(at, item);
    if (readNow)
        fetchMore(at);
    else
        emit dataChanged(at, at);
}

void WorkspaceModel::sortRowsWithProbes(std::vector<TreeItemPtr>& rows, std::vector<char>& hasChildren) const
{
    QHash<const TreeItem*, char> probeOf;
    for (size_t i = 0; i < rows.size() && i < hasChildren.size(); ++i)
        probeOf.insert(rows[i].get(), hasChildren[i]);
    sortWorkspaceRows(rows, m_sortBy, m_sortWay);
    for (size_t i = 0; i < rows.size() && i < hasChildren.size(); ++i)
        hasChildren[i] = probeOf.value(rows[i].get());
}

void WorkspaceModel::sortFolders(SortBy by, SortWay way)
{
    if (!m_tree)
        return;
    setFolderOrder(by, way);
    // The workspace folders are the user's list, not a folder's read: they take the new order here, as
    // they are, each keeping its selection, its expansion and the rows read below it.
    const TreeItemPtr& top = m_tree->getRootItem();
    if (top->m_sChildItems.size() > 1) {
        reorderRows([&] {
            std::vector<TreeItemPtr> rows(top->m_sChildItems.begin(), top->m_sChildItems.end());
            sortWorkspaceRows(rows, by, way);
            for (size_t i = 0; i < rows.size(); ++i)
                top->m_sChildItems[i] = rows[i];
        });
    }
    // Every folder read so far is listed again from disk in the new order, off the GUI thread (sorting a
    // large folder here would hold it): what was made or removed since shows, and the rows that stay
    // keep their items, so their selection, their expansion and the rows below them, and take their new
    // places. A read brings its rows' arrows too; a workspace folder never read is asked again for its.
    std::vector<TreeItemPtr> read;
    std::vector<TreeItemPtr> unread;
    std::vector<TreeItem*> pending{top.get()};
    while (!pending.empty()) {
        TreeItem* at = pending.back();
        pending.pop_back();
        for (const TreeItemPtr& row : at->m_sChildItems) {
            if (m_read.contains(row.get()) || m_reading.contains(row.get()))
                read.push_back(row);
            else if (at == top.get())
                unread.push_back(row);
            if (!row->m_sChildItems.empty())
                pending.push_back(row.get());
        }
    }
    for (const TreeItemPtr& folder : read)
        readAgain(indexForItem(folder));
    for (const TreeItemPtr& folder : unread)
        if (m_probe.contains(folder.get()))
            startProbe(indexForItem(folder), true);
}

TreeItemPtr WorkspaceModel::appendRoot(FileInfoPtr row)
{
    if (!m_tree)
        return nullptr;
    const TreeItemPtr& root = m_tree->getRootItem();
    const int at = int(root->m_sChildItems.size());
    beginInsertRows({}, at, at);
    TreeItemPtr item = addChildItem(root, std::move(row));
    m_rowCache.forgetParent(root.get());
    endInsertRows();
    return item;
}

TreeItemPtr WorkspaceModel::appendChildRow(const QModelIndex& parent, FileInfoPtr row)
{
    const TreeItemPtr folder = itemFromIndex(parent);
    if (!folder || !m_read.contains(folder.get()) || m_reading.contains(folder.get()) || isMerging())
        return nullptr;
    const int at = int(folder->m_sChildItems.size());
    beginInsertRows(parent, at, at);
    TreeItemPtr item = addChildItem(folder, std::move(row));
    m_rowCache.forgetParent(folder.get());
    endInsertRows();
    return item;
}

QVariant WorkspaceModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const auto& info = static_cast<TreeItem*>(index.internalPointer())->getItemData();
    if (!info)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return globalGetNameOfFilePath(info->m_strFilePath);
    case Qt::ToolTipRole:
        return info->m_strFilePath;
    case Qt::DecorationRole:
        return globalGetFileIcon(info->m_strFilePath);
    default:
        return {};
    }
}

QVariant WorkspaceModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    Q_UNUSED(section);
    Q_UNUSED(orientation);
    Q_UNUSED(role);
    return {};
}

Qt::ItemFlags WorkspaceModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Rows below the workspace folders may be renamed; the view opens an editor only when the pane asks.
    if (index.parent().isValid())
        flags |= Qt::ItemIsEditable;
    return flags;
}

void WorkspaceModel::reloadTreeItem(const TreeItemPtr& item)
{
    const QModelIndex at = indexForItem(item);
    if (at.isValid())
        emit dataChanged(at, at);
}
