/*
 * Turns rows into paths and tests whether paths share a single parent folder.
 */
#include "dragdrop/drop_path_helpers.h"

#include "services/file_queries.h"
#include "services/path_strings.h"

void convertTreeItemToFilePath(const QList<TreeItemPtr>& sTreeItems, QStringList& sFilePaths)
{
    sFilePaths.clear();
    for (const TreeItemPtr& item : sTreeItems)
        if (item && item->getItemData())
            sFilePaths.append(item->getItemData()->m_strFilePath);
}

bool globalIsInSameDirectory(const QStringList& sSrcPaths, const QString& strDstPath)
{
    if (sSrcPaths.isEmpty() || strDstPath.isEmpty())
        return false;
    const QString folder = globalGetParentDirectoryPath(strDstPath);
    for (const QString& path : sSrcPaths)
        if (!globalIsTheSamePath(globalGetParentDirectoryPath(path), folder))
            return false;
    return true;
}

bool filesInTheSameDirectory(const QStringList& sFilePaths, QString& strParentDir)
{
    strParentDir.clear();
    QString first;
    for (const QString& path : sFilePaths) {
        if (globalGetParentDirectoryPath(path).isEmpty())
            continue;
        if (first.isEmpty())
            first = path;
        else if (!globalIsInSameDirectory({path}, first))
            return false;
    }
    strParentDir = globalGetParentDirectoryPath(first);
    // True only when some path had a parent folder.
    return !first.isEmpty();
}
