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
                                    const QString& strMDateTime)
{
    auto item = std::make_shared<TreeItem>();
    auto row = std::make_shared<FileInfo>();
    row->m_iType = iType;
    row->m_strFilePath = strPath;
    row->m_strComment.clear();
    row->m_strModifyDateTime = strMDateTime;
    row->m_dwSize = 0;
    item->setItemData(row);
    sParentItem->addChildItem(item);
    return item;
}

TreeItemPtr buildParentTreeItem(const TreeItemPtr& sRootItem, const QString& strDirectoryPath, OperateFileType iType,
                                const QString& strMDateTime)
{
    if (!sRootItem)
        return nullptr;
    QStringList components;
    globalGetDirectoryLevel(strDirectoryPath, components);
    // "a//b": an empty component would make a folder item named like its parent on every call.
    components.removeAll(QString());
    if (components.isEmpty())
        return nullptr;

    TreeItemPtr current = sRootItem;
    QString runningPath;
    bool creating = false;
    for (const QString& component : components) {
        if (runningPath.isEmpty())
            runningPath = component;
        else
            runningPath += QLatin1Char('/') + component;
        if (!creating) {
            if (TreeItemPtr found = findChildTreeItem(current, component)) {
                current = found;
                continue;
            }
            creating = true;  // nothing below a new item exists yet: stop looking
        }
        current = createDirectoryTreeItem(current, runningPath, iType, strMDateTime);
    }
    return current;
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
                                 const QString& strMDateTime, bool bIsFolder, qint64 dwSize)
{
    if (!sRootItem)
        return nullptr;
    if (bIsFolder)
        return buildParentTreeItem(sRootItem, strEntryPath, OperateFileType::ArchiveSubDir, strMDateTime);

    auto row = std::make_shared<FileInfo>();
    row->m_iType = OperateFileType::ArchiveSubFile;
    row->m_strFilePath = strEntryPath;
    row->m_strModifyDateTime = strMDateTime;
    row->m_dwSize = dwSize;
    auto item = std::make_shared<TreeItem>();
    item->setItemData(row);

    // A parent of no components ("" or "./") is the top level.
    const QString parentPath = globalGetParentDirectoryPath(strEntryPath);
    TreeItemPtr parent = buildParentTreeItem(sRootItem, parentPath, OperateFileType::ArchiveSubDir, strMDateTime);
    (parent ? parent : sRootItem)->addChildItem(item);
    return item;
}
