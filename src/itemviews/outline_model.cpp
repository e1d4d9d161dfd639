#include "itemviews/outline_model.h"

#include "itemviews/local_folder_listing.h"
#include "itemviews/tree_release.h"
#include "itemviews/tree_sorting.h"
#include "model/strings.h"
#include "services/file_icons.h"
#include "services/file_kind.h"
#include "services/path_strings.h"
#include "services/size_text.h"

#include <QMimeDatabase>

#include <vector>

namespace {

struct ColumnText {
    ColumnIdentifier id;
    const char* raw;
    const char* titleKey;
};

constexpr ColumnText kColumns[] = {
    {ColumnIdentifier::fileName, "FILENAME", "msg.name"},
    {ColumnIdentifier::modifyTime, "MDATETIME", "msg.dateModified"},
    {ColumnIdentifier::size, "SIZE", "msg.size"},
    {ColumnIdentifier::kind, "TYPE", "msg.kind"},
    {ColumnIdentifier::comment, "COMMENT", "msg.comments"},
};

struct SortKeyText {
    TableSortKey key;
    const char* raw;
    SortBy by;
};

// Declared order: kind before size. The columns hold name, date, size, kind.
constexpr SortKeyText kSortKeys[] = {
    {TableSortKey::name, "name", SortBy::name},
    {TableSortKey::modifyTime, "modifyTime", SortBy::modifytime},
    {TableSortKey::kind, "kind", SortBy::kind},
    {TableSortKey::size, "size", SortBy::size},
};

const QString kNoValue = QStringLiteral("--");

// The part of an entry's name that decides its kind and icon (see the kind order's cache).
QString suffixKey(const QString& name)
{
    const qsizetype dot = name.indexOf(u'.');
    if (dot < 0)
        return {};
    return dot == 0 ? QStringLiteral("^") + name : name.mid(dot);
}

}  // namespace

QString columnIdentifierRawValue(ColumnIdentifier column)
{
    return QString::fromLatin1(kColumns[int(column)].raw);
}

std::optional<ColumnIdentifier> columnIdentifierFromRawValue(const QString& rawValue)
{
    for (const auto& c : kColumns)
        if (rawValue == QLatin1String(c.raw))
            return c.id;
    return std::nullopt;
}

QString tableSortKeyRawValue(TableSortKey key)
{
    for (const auto& k : kSortKeys)
        if (k.key == key)
            return QString::fromLatin1(k.raw);
    return {};
}

std::optional<TableSortKey> tableSortKeyFromRawValue(const QString& rawValue)
{
    for (const auto& k : kSortKeys)
        if (rawValue == QLatin1String(k.raw))
            return k.key;
    return std::nullopt;
}

std::optional<TableSortKey> tableSortKeyForColumn(int column)
{
    switch (column) {
    case 0:
        return TableSortKey::name;
    case 1:
        return TableSortKey::modifyTime;
    case 2:
        return TableSortKey::size;
    case 3:
        return TableSortKey::kind;
    default:
        return std::nullopt;
    }
}

SortBy sortByForKey(TableSortKey key)
{
    for (const auto& k : kSortKeys)
        if (k.key == key)
            return k.by;
    return SortBy::name;
}

int sortColumnFor(SortBy by)
{
    for (int column = 0; column < OutlineModel::columnCount_; ++column)
        if (const auto key = tableSortKeyForColumn(column); key && sortByForKey(*key) == by)
            return column;
    return -1;
}

OutlineModel::OutlineModel(QObject* parent) : TreeItemModel(parent)
{
    // A sort under way starts again when rows come, go or change places before it ends (it puts the
    // rows in order by the places they had when their keys were copied).
    const auto changed = [this] { ++m_shape; };
    connect(this, &QAbstractItemModel::rowsInserted, this, changed);
    connect(this, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(this, &QAbstractItemModel::modelReset, this, changed);
    connect(this, &QAbstractItemModel::layoutChanged, this, changed);
}

OutlineModel::~OutlineModel()
{
    // A pane closed on a listing of half a million entries would free it here, on the GUI thread. What
    // else holds items of the tree lets go first, so that the whole tree goes in one piece.
    m_sortJob.reset();
    dropMerges();
    m_showItem.reset();
    releaseTreeInPieces(std::move(m_tree));
}

void OutlineModel::takeOverItem(const TreeItem* kept, const TreeItem* fresh)
{
    // The new read's answer for the arrow is the latest: an older probe still under way is dropped.
    const auto it = m_probe.constFind(fresh);
    if (it != m_probe.constEnd()) {
        m_probe.insert(kept, it.value());
        m_probeQueued.remove(kept);
    }
    forgetItem(fresh);
}

void OutlineModel::forgetItem(const TreeItem* item)
{
    m_localLooks.remove(item);
    m_readFolders.remove(item);
    m_reading.remove(item);
    m_probe.remove(item);
    m_probeQueued.remove(item);
}

void OutlineModel::setTree(const ZipTreePtr& tree, const TreeItemPtr& showItem)
{
    beginResetModel();
    ZipTreePtr old = std::move(m_tree);
    m_tree = tree;
    m_showItem = showItem;
    m_readFolders.clear();
    m_reading.clear();
    m_probe.clear();
    m_probeQueued.clear();
    m_probeQueue.clear();
    m_localLooks.clear();
    m_sortJob.reset();
    dropMerges();
    ++m_generation;
    m_rowCache.clear();
    endResetModel();
    // A tree of a million entries takes long to free: it goes a piece at a time.
    if (old != tree)
        releaseTreeInPieces(std::move(old));
}

TreeItemPtr OutlineModel::showItem() const
{
    if (m_showItem)
        return m_showItem;
    return m_tree ? m_tree->getRootItem() : nullptr;
}

void OutlineModel::setShowItem(const TreeItemPtr& item)
{
    beginResetModel();
    m_showItem = item;
    // Reads dropped here leave their folders unread.
    for (auto it = m_reading.constBegin(); it != m_reading.constEnd(); ++it)
        m_readFolders.remove(it.key());
    m_reading.clear();
    m_probeQueued.clear();
    m_probeQueue.clear();
    dropMerges();
    ++m_generation;
    m_rowCache.clear();
    endResetModel();
}

void OutlineModel::setFolderOrder(SortBy by, SortWay way)
{
    m_folderSortBy = by;
    m_folderSortWay = way;
}

bool OutlineModel::isUnreadFolder(const TreeItem* item) const
{
    const auto& info = item->getItemData();
    return info && info->m_iType == OperateFileType::LocalDirectory && !m_readFolders.contains(item);
}

int OutlineModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() && parent.column() != 0 ? 0 : columnCount_;
}

bool OutlineModel::hasChildren(const QModelIndex& parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return false;
    const TreeItem* item = itemAt(parent);
    if (!item)
        return false;
    if (!item->m_sChildItems.empty())
        return true;
    const auto& info = item->getItemData();
    if (!parent.isValid() || !info || info->m_iType != OperateFileType::LocalDirectory)
        return false;
    const auto it = m_probe.constFind(item);
    if (it != m_probe.constEnd())
        return it.value();
    // Not probed yet: the arrow shows until the probe, which runs off the GUI thread, finds nothing.
    queueProbe(item);
    return true;
}

bool OutlineModel::canFetchMore(const QModelIndex& parent) const
{
    if (!parent.isValid() || parent.column() != 0)
        return false;
    return isUnreadFolder(itemAt(parent));
}

void OutlineModel::appendChildren(const QModelIndex& parent, const std::vector<FileInfoPtr>& rows)
{
    const TreeItemPtr self = parent.isValid() ? itemFromIndex(parent) : topItemPtr();
    TreeItem* item = self.get();
    if (!item || rows.empty())
        return;
    const int first = int(item->m_sChildItems.size());
    beginInsertRows(parent, first, first + int(rows.size()) - 1);
    for (const auto& row : rows)
        addChildItem(self, row);
    m_rowCache.forgetParent(item);
    endInsertRows();
}

TreeItemPtr globalInsertNewItemInTable(OutlineModel* sOutlineView, const TreeItemPtr& sCurTreeItem,
                                       FileInfoPtr sNewFileInfo)
{
    const QModelIndex at = sOutlineView ? sOutlineView->indexForItem(sCurTreeItem) : QModelIndex();
    if (!at.isValid())
        return nullptr;
    sOutlineView->beginInsertRows(at.parent(), at.row() + 1, at.row() + 1);
    int index = 0;
    TreeItemPtr item = insertChildItem(sCurTreeItem->getParentItem(), sCurTreeItem, std::move(sNewFileInfo), index);
    // The rows after it moved down one.
    sOutlineView->m_rowCache.clear();
    sOutlineView->endInsertRows();
    return item;
}

TreeItemPtr globalInsertNewItemInLastOfTable(OutlineModel* sOutlineView, const TreeItemPtr& sParentItem,
                                             FileInfoPtr sNewFileInfo)
{
    QModelIndex parent;
    if (!sOutlineView || !sParentItem || !sOutlineView->locateItem(sParentItem, parent))
        return nullptr;
    const int row = sParentItem->getChildItemCount();
    sOutlineView->beginInsertRows(parent, row, row);
    int index = 0;
    TreeItemPtr item = insertChildItemAtLast(sParentItem, std::move(sNewFileInfo), index);
    sOutlineView->m_rowCache.forgetParent(sParentItem.get());
    sOutlineView->endInsertRows();
    return item;
}

OutlineModel::LocalLook& OutlineModel::localLook(const TreeItem* item, const FileInfo& info) const
{
    // Rows shown stay few next to the rows a folder may hold: the answers go when they pile up.
    constexpr qsizetype kMostLooks = 4096;
    auto it = m_localLooks.find(item);
    // A row renamed, or read again with another date, is asked again.
    if (it != m_localLooks.end() && it->path == info.m_strFilePath && it->type == info.m_iType
        && it->modified.toString() == info.m_strModifyDateTime.toString())
        return *it;
    if (it == m_localLooks.end() && m_localLooks.size() >= kMostLooks)
        m_localLooks.clear();
    LocalLook look;
    look.path = info.m_strFilePath;
    look.type = info.m_iType;
    look.modified = info.m_strModifyDateTime;
    return *m_localLooks.insert(item, std::move(look));
}

const QMimeType& OutlineModel::localType(LocalLook& look)
{
    // The contents of an existing file decide where its name does not; a vanished file goes by name.
    if (!look.mimeType)
        look.mimeType = QMimeDatabase().mimeTypeForFile(look.path);
    return *look.mimeType;
}

QIcon OutlineModel::iconFor(const TreeItem* item, const FileInfo& info) const
{
    switch (info.m_iType) {
    case OperateFileType::LocalArchiveFile:
    case OperateFileType::LocalDirectory:
    case OperateFileType::LocalNormalFile: {
        LocalLook& look = localLook(item, info);
        if (!look.icon)
            look.icon = globalGetIconForType(localType(look));
        return *look.icon;
    }
    case OperateFileType::ArchiveSubDir:
        return g_sFolderImage();
    default:
        break;
    }
    const QString name = globalGetNameOfFilePath(info.m_strFilePath);
    const QString key = suffixKey(name);
    auto it = m_entryIcons.constFind(key);
    if (it == m_entryIcons.constEnd())
        it = m_entryIcons.insert(key, globalGetIconForFileType(fileExtension(name)));
    return it.value();
}

QString OutlineModel::kindFor(const TreeItem* item, const FileInfo& info) const
{
    switch (info.m_iType) {
    case OperateFileType::ArchiveSubDir:
        return g_strFolderLocalizedString();
    case OperateFileType::ArchiveSubFile: {
        const QString name = globalGetNameOfFilePath(info.m_strFilePath);
        const QString key = suffixKey(name);
        auto it = m_entryKinds.constFind(key);
        if (it == m_entryKinds.constEnd())
            it = m_entryKinds.insert(key, globalGetTypeDescriptionByFileType(name));
        return it.value();
    }
    case OperateFileType::LocalArchiveFile:
    case OperateFileType::LocalDirectory:
    case OperateFileType::LocalNormalFile: {
        LocalLook& look = localLook(item, info);
        if (!look.kind)
            look.kind = globalGetTypeDescriptionOfType(localType(look));
        return *look.kind;
    }
    default:
        return globalGetTypeDescription(info.m_strFilePath);
    }
}

QVariant OutlineModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const TreeItem* item = static_cast<TreeItem*>(index.internalPointer());
    const auto& info = item->getItemData();
    if (!info)
        return {};
    const auto column = ColumnIdentifier(index.column());
    if (role == Qt::DecorationRole)
        return column == ColumnIdentifier::fileName ? QVariant(iconFor(item, *info)) : QVariant();
    if (role == Qt::TextAlignmentRole && column == ColumnIdentifier::size)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::EditRole)
        return column == ColumnIdentifier::fileName ? QVariant(globalGetNameOfFilePath(info->m_strFilePath)) : QVariant();
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    switch (column) {
    case ColumnIdentifier::fileName:
        return globalGetNameOfFilePath(info->m_strFilePath);
    case ColumnIdentifier::modifyTime:
        return info->m_strModifyDateTime.isEmpty() ? kNoValue : info->m_strModifyDateTime.toString();
    case ColumnIdentifier::size:
        return info->isDirectory() ? kNoValue : globalConvertSize(info->m_dwSize);
    case ColumnIdentifier::kind:
        return kindFor(item, *info);
    case ColumnIdentifier::comment:
        return info->m_strComment.toString();
    }
    return {};
}

QVariant OutlineModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount_)
        return {};
    return localizedString(QString::fromLatin1(kColumns[section].titleKey));
}

Qt::ItemFlags OutlineModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Local names may be edited; the view opens an editor only when the pane asks (no edit triggers).
    if (index.column() == 0) {
        // A plain pointer: the view asks every row's flags on each layout, and a copy of the shared
        // pointer would touch its count, a line of memory more per row.
        const TreeItem* item = itemAt(index);
        const FileInfo* info = item ? item->getItemData().get() : nullptr;
        if (info && info->m_iType != OperateFileType::ArchiveSubFile && info->m_iType != OperateFileType::ArchiveSubDir
            && info->m_iType != OperateFileType::Unknow)
            flags |= Qt::ItemIsEditable;
    }
    return flags;
}

void OutlineModel::reloadTreeItem(const TreeItemPtr& item)
{
    const QModelIndex at = indexForItem(item);
    if (at.isValid())
        emit dataChanged(at.siblingAtColumn(0), at.siblingAtColumn(columnCount_ - 1));
}

void OutlineModel::sort(int column, Qt::SortOrder order)
{
    const auto key = tableSortKeyForColumn(column);
    if (!key)
        return;
    emit sortRequested(sortByForKey(*key), order == Qt::AscendingOrder ? SortWay::ascend : SortWay::descend);
}
