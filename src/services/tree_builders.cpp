#include "services/tree_builders.h"

#include "services/path_strings.h"

#include <QStringList>

TreeItemPtr findChildTreeItem(const TreeItemPtr& sParentTreeItem, const QString& strDirectoryName)
{
    if (!sParentTreeItem)
        return nullptr;
    for (const TreeItemPtr& child : sParentTreeItem->m_sChildItems) {
        const FileInfoPtr& row = child ? child->getItemData() : FileInfoPtr();
        if (row && row->isDirectory() && globalGetNameOfFilePath(row->m_strFilePath) == strDirectoryName)
            return child;
    }
    return nullptr;
}

TreeItemPtr createDirectoryTreeItem(const TreeItemPtr& sParentItem, const QString& strPath, OperateFileType iType,
                                    const RowText& strMDateTime)
{
    auto item = std::make_shared<TreeItem>();
    auto row = std::make_shared<FileInfo>();
    row->m_iType = iType;
    row->m_strFilePath = strPath;
    row->m_strComment.clear();
    row->m_strModifyDateTime = strMDateTime;
    row->m_dwSize = 0;
    item->setItemData(row);
    addChildItem(sParentItem, item);
    return item;
}

namespace {

using FindChild = std::function<TreeItemPtr(const TreeItemPtr&, const QString&)>;
using CreateChild = std::function<TreeItemPtr(const TreeItemPtr&, const QString&)>;

// Walks the folder path down from the root, looking each level up and, from the first level that is
// missing, making it and every level below. `builtPath`, when given, receives the path a new item at
// the last level gets (the components joined by "/").
TreeItemPtr buildFolderChain(const TreeItemPtr& root, const QString& directoryPath, const FindChild& find,
                             const CreateChild& create, QString* builtPath = nullptr)
{
    if (!root)
        return nullptr;
    QStringList components;
    globalGetDirectoryLevel(directoryPath, components);
    // "a//b": an empty component would make a folder item named like its parent on every call.
    components.removeAll(QString());
    if (components.isEmpty())
        return nullptr;

    TreeItemPtr current = root;
    QString runningPath;
    bool creating = false;
    for (const QString& component : components) {
        if (runningPath.isEmpty())
            runningPath = component;
        else
            runningPath += QLatin1Char('/') + component;
        if (!creating) {
            if (TreeItemPtr found = find(current, component)) {
                current = found;
                continue;
            }
            creating = true;  // nothing below a new item exists yet: stop looking
        }
        current = create(current, runningPath);
    }
    if (builtPath)
        *builtPath = std::move(runningPath);
    return current;
}

TreeItemPtr makeFileItem(const QString& entryPath, const RowText& date, qint64 size)
{
    auto row = std::make_shared<FileInfo>();
    row->m_iType = OperateFileType::ArchiveSubFile;
    row->m_strFilePath = entryPath;
    row->m_strModifyDateTime = date;
    row->m_dwSize = size;
    auto item = std::make_shared<TreeItem>();
    item->setItemData(row);
    return item;
}

// A file's parent path: one of no components ("" or "./") is the top level.
TreeItemPtr addFileItem(const TreeItemPtr& root, const QString& entryPath, const RowText& date, qint64 size,
                        const std::function<TreeItemPtr(const QString&)>& buildParent)
{
    TreeItemPtr item = makeFileItem(entryPath, date, size);
    const TreeItemPtr parent = buildParent(globalGetParentDirectoryPath(entryPath));
    addChildItem(parent ? parent : root, item);
    return item;
}

}  // namespace

TreeItemPtr buildParentTreeItem(const TreeItemPtr& sRootItem, const QString& strDirectoryPath, OperateFileType iType,
                                const RowText& strMDateTime)
{
    return buildFolderChain(sRootItem, strDirectoryPath, findChildTreeItem,
                            [&](const TreeItemPtr& parent, const QString& path) {
                                return createDirectoryTreeItem(parent, path, iType, strMDateTime);
                            });
}

TreeItemPtr getParentTreeItem(const TreeItemPtr& sTreeItem, const QString& strDir)
{
    for (TreeItemPtr item = sTreeItem; item; item = item->getParentItem()) {
        const FileInfoPtr& row = item->getItemData();
        if (row && row->m_strFilePath == strDir)
            return item;
    }
    return nullptr;
}

TreeItemPtr addListedEntryToTree(const TreeItemPtr& sRootItem, const QString& strEntryPath,
                                 const RowText& strMDateTime, bool bIsFolder, qint64 dwSize)
{
    if (!sRootItem)
        return nullptr;
    if (bIsFolder)
        return buildParentTreeItem(sRootItem, strEntryPath, OperateFileType::ArchiveSubDir, strMDateTime);
    return addFileItem(sRootItem, strEntryPath, strMDateTime, dwSize, [&](const QString& parentPath) {
        return buildParentTreeItem(sRootItem, parentPath, OperateFileType::ArchiveSubDir, strMDateTime);
    });
}

ListingTreeBuilder::ListingTreeBuilder(TreeItemPtr sRootItem) : m_sRootItem(std::move(sRootItem)) {}

TreeItemPtr ListingTreeBuilder::findChild(const TreeItemPtr& sParent, const QString& strName)
{
    auto folders = m_folders.find(sParent.get());
    if (folders == m_folders.end()) {
        QHash<QString, TreeItemPtr> byName;
        for (const TreeItemPtr& child : sParent->m_sChildItems) {
            const FileInfoPtr& row = child ? child->getItemData() : FileInfoPtr();
            if (!row || !row->isDirectory())
                continue;
            const QString name = globalGetNameOfFilePath(row->m_strFilePath);
            if (!byName.contains(name))  // the first folder of a name wins
                byName.insert(name, child);
        }
        folders = m_folders.insert(sParent.get(), byName);
    }
    return folders->value(strName);
}

TreeItemPtr ListingTreeBuilder::create(const TreeItemPtr& sParent, const QString& strPath, OperateFileType iType,
                                       const RowText& strMDateTime)
{
    TreeItemPtr item = createDirectoryTreeItem(sParent, strPath, iType, strMDateTime);
    // The parent was looked into just before (a new item's parent is either found or new itself).
    m_folders[sParent.get()].insert(globalGetNameOfFilePath(strPath), item);
    m_folders.insert(item.get(), {});
    return item;
}

TreeItemPtr ListingTreeBuilder::buildParentTreeItem(const QString& strDirectoryPath, OperateFileType iType,
                                                    const RowText& strMDateTime)
{
    // One more component below the path built last names one more level below its item: the path's
    // components are those of the last path and that one ("/" alone and a trailing "/" are the forms
    // where this would not hold, and they are never kept).
    const qsizetype lastLength = m_strLastChainPath.size();
    if (m_sLastChainItem && strDirectoryPath.size() > lastLength + 1 && strDirectoryPath.startsWith(m_strLastChainPath) &&
        strDirectoryPath.at(lastLength) == QLatin1Char('/') && strDirectoryPath.indexOf(QLatin1Char('/'), lastLength + 1) < 0) {
        const QString name = strDirectoryPath.sliced(lastLength + 1);
        m_strLastChainBuilt += QLatin1Char('/') + name;
        TreeItemPtr item = findChild(m_sLastChainItem, name);
        if (!item)
            item = create(m_sLastChainItem, m_strLastChainBuilt, iType, strMDateTime);
        m_strLastChainPath = strDirectoryPath;
        m_sLastChainItem = item;
        return item;
    }
    QString built;
    TreeItemPtr item = buildFolderChain(
        m_sRootItem, strDirectoryPath,
        [this](const TreeItemPtr& parent, const QString& name) { return findChild(parent, name); },
        [&](const TreeItemPtr& parent, const QString& path) { return create(parent, path, iType, strMDateTime); },
        &built);
    const bool kept = item && !strDirectoryPath.endsWith(QLatin1Char('/'));
    m_strLastChainPath = kept ? strDirectoryPath : QString();
    m_strLastChainBuilt = kept ? std::move(built) : QString();
    m_sLastChainItem = kept ? item : nullptr;
    return item;
}

const RowText& ListingTreeBuilder::sharedDate(const RowText& date)
{
    if (date.sharesWith(m_lastDate))
        return m_lastDate;
    auto found = m_dates.constFind(date.toString());
    if (found == m_dates.cend())
        found = m_dates.insert(date.toString(), date);
    m_lastDate = *found;
    return m_lastDate;
}

TreeItemPtr ListingTreeBuilder::addListedEntry(const QString& strEntryPath, const RowText& strListedDate,
                                               bool bIsFolder, qint64 dwSize)
{
    if (!m_sRootItem)
        return nullptr;
    const RowText& strMDateTime = sharedDate(strListedDate);
    if (bIsFolder)
        return buildParentTreeItem(strEntryPath, OperateFileType::ArchiveSubDir, strMDateTime);
    return addFileItem(m_sRootItem, strEntryPath, strMDateTime, dwSize, [&](const QString& parentPath) {
        // Files come in runs of one folder: the folder found for the previous file serves the next one.
        // Folders are never taken out during a listing, so the item found for a path stays the answer.
        if (!m_bHasLastParent || parentPath != m_strLastParentPath) {
            m_sLastParent = buildParentTreeItem(parentPath, OperateFileType::ArchiveSubDir, strMDateTime);
            m_strLastParentPath = parentPath;
            m_bHasLastParent = true;
        }
        return m_sLastParent;
    });
}

void ListingTreeBuilder::finish()
{
    m_dates.clear();
    if (!m_sRootItem)
        return;
    std::vector<TreeItem*> pending{m_sRootItem.get()};
    while (!pending.empty()) {
        TreeItem* item = pending.back();
        pending.pop_back();
        item->m_sChildItems.shrink_to_fit();
        for (const TreeItemPtr& child : item->m_sChildItems) {
            if (child && !child->m_sChildItems.empty())
                pending.push_back(child.get());
        }
    }
}
