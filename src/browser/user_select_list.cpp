#include "browser/user_select_list.h"

#include "services/access_check.h"
#include "services/file_queries.h"
#include "services/local_file_attributes.h"
#include "services/path_strings.h"

#include <QDir>

bool globalIsSubpathOfDirectory(const QString& strDir, const QString& strSubPath)
{
    if (strDir.isEmpty())
        return false;
    if (strSubPath.isEmpty())
        return true;
    const QString folder = QDir::cleanPath(strDir);
    // A file stands for the folder that holds it: it lies inside every folder that holds that folder.
    const QString sub = QDir::cleanPath(globalIsLocalFilePath(strSubPath) ? globalGetParentDirectoryPath(strSubPath)
                                                                          : strSubPath);
    if (sub == folder)
        return true;
    // The root folder holds every other absolute path.
    if (folder == QLatin1String("/"))
        return sub.startsWith(u'/');
    return sub.size() > folder.size() && sub.startsWith(folder) && sub.at(folder.size()) == u'/';
}

namespace {

QString cleanedPath(const FileInfoPtr& info)
{
    return info ? QDir::cleanPath(info->m_strFilePath) : QString();
}

// The entry (present or new) is a folder that holds the path.
bool folderHolds(const FileInfoPtr& entry, const QString& path)
{
    return entry && entry->isDirectory() && globalIsSubpathOfDirectory(entry->m_strFilePath, path);
}

}  // namespace

QList<FileInfoPtr> globalNewUserSelectEntries(const QList<FileInfoPtr>& sPresent, const QList<FileInfoPtr>& sNewFileInfos)
{
    // The whole disk or a system folder is never something to compress or extract from a list; refused,
    // it holds nothing of the rest either.
    QList<FileInfoPtr> acceptable;
    for (const FileInfoPtr& record : sNewFileInfos) {
        const QString path = cleanedPath(record);
        if (!path.isEmpty() && globalPanelShouldEnable(path))
            acceptable.append(record);
    }
    QList<FileInfoPtr> kept;
    for (const FileInfoPtr& record : std::as_const(acceptable)) {
        const QString path = cleanedPath(record);
        bool covered = false;
        for (const FileInfoPtr& present : sPresent)
            covered = covered || (present && (cleanedPath(present) == path || folderHolds(present, path)));
        for (const FileInfoPtr& earlier : kept)
            covered = covered || cleanedPath(earlier) == path;
        for (const FileInfoPtr& other : std::as_const(acceptable))
            covered = covered || (other != record && cleanedPath(other) != path && folderHolds(other, path));
        if (!covered)
            kept.append(record);
    }
    return kept;
}

QList<FileInfoPtr> globalUserSelectRecords(const QStringList& sFilePaths)
{
    QList<FileInfoPtr> records;
    for (const QString& path : sFilePaths) {
        auto info = std::make_shared<FileInfo>();
        info->m_strFilePath = QDir::cleanPath(path);
        globalGetLocalFileAttribute(*info);
        records.append(info);
    }
    return records;
}
