/*
 * Finds tree items for local paths by walking a pane's item tree. The parent lookup cleans the
 * path, strips the shown folder's prefix and walks down folder children by name. The item lookup
 * then searches that folder's children for the exact cleaned path.
 */
#include "itemviews/row_lookup.h"

#include "services/path_strings.h"

#include <QDir>

namespace {

QString cleaned(const QString& path)
{
    return path.isEmpty() ? QString() : QDir::cleanPath(path);
}

// The folder child of `item` with this name.
TreeItemPtr folderChild(const TreeItemPtr& item, const QString& name)
{
    for (const TreeItemPtr& child : item->m_sChildItems) {
        const FileInfoPtr& info = child->getItemData();
        // Only directories match, and only by their last path component.
        if (info && info->isDirectory() && globalGetNameOfFilePath(info->m_strFilePath) == name)
            return child;
    }
    return nullptr;
}

}  // namespace

TreeItemPtr globalFindParentTreeItemFromTable(const TreeItemPtr& sRootItem, const QString& strRootPath,
                                              const QString& strFindPath)
{
    if (!sRootItem || strFindPath.isEmpty() || strRootPath.isEmpty())
        return nullptr;
    const QString folder = cleaned(globalGetParentDirectoryPath(cleaned(strFindPath)));
    const QString root = cleaned(strRootPath);
    if (folder == root)
        return sRootItem;
    // A root of "/" already ends in a slash. Example: root "/a" and folder "/a/b/c" give prefix
    // "/a/" and the names "b" and "c".
    const QString prefix = root == QLatin1String("/") ? root : root + u'/';
    if (!folder.startsWith(prefix))
        return nullptr;
    TreeItemPtr at = sRootItem;
    for (const QString& name : folder.mid(prefix.size()).split(u'/', Qt::SkipEmptyParts)) {
        at = folderChild(at, name);
        if (!at)
            return nullptr;
    }
    // When no name follows the prefix, the shown folder's item is not returned from this point.
    return at == sRootItem ? nullptr : at;
}

TreeItemPtr globalFindTreeItemFromTable(const TreeItemPtr& sRootItem, const QString& strRootPath,
                                        const QString& strFindPath)
{
    const TreeItemPtr start = globalFindParentTreeItemFromTable(sRootItem, strRootPath, strFindPath);
    if (!start)
        return nullptr;
    // Both sides are cleaned, so "/a//b/" and "/a/b" match.
    const QString path = cleaned(strFindPath);
    for (const TreeItemPtr& child : start->m_sChildItems) {
        const FileInfoPtr& info = child->getItemData();
        if (info && cleaned(info->m_strFilePath) == path)
            return child;
    }
    return nullptr;
}

QList<TreeItemPtr> findItemsInTable(const TreeItemPtr& sParentItem, const QList<FileInfoPtr>& sFindFiles)
{
    QList<TreeItemPtr> found;
    if (!sParentItem)
        return found;
    // Null records are dropped first. A file leaves this list once it matches, so a path given
    // twice can match two children, and the scan stops when nothing is left.
    QList<FileInfoPtr> left;
    for (const FileInfoPtr& file : sFindFiles)
        if (file)
            left << file;
    for (const TreeItemPtr& child : sParentItem->m_sChildItems) {
        if (left.isEmpty())
            break;
        const FileInfoPtr& info = child->getItemData();
        if (!info)
            continue;
        for (qsizetype i = 0; i < left.size(); ++i) {
            // The paths compare raw here, without cleaning.
            if (left[i]->m_strFilePath == info->m_strFilePath) {
                found << child;
                left.removeAt(i);
                break;
            }
        }
    }
    return found;
}
