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

bool filesInTheSameDirectory(const QStringList& sFilePaths, QString& strParentDir)
{
    strParentDir.clear();
    QString candidate;
    for (const QString& path : sFilePaths) {
        const QString parent = globalGetParentDirectoryPath(path);
        if (parent.isEmpty())
            continue;
        if (candidate.isEmpty())
            candidate = parent;
        else if (!globalIsTheSamePath(parent, candidate))
            return false;
    }
    strParentDir = candidate;
    return !candidate.isEmpty();
}
