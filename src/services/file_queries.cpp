/*
 * Answers questions about local paths with stat, lstat and statvfs on the path's native encoding,
 * and leaves access rights to the platform's access query. The existence and kind tests share
 * statFollowing, so a final link is followed and an empty path is never there. The deletion test
 * joins the parent folder's write and search rights with the sticky-folder ownership rule. Path
 * comparisons compare the text of cleaned absolute paths, not the items on disk.
 */
#include "services/file_queries.h"

#include "platform/access_query.h"
#include "services/file_attributes.h"
#include "services/file_system_calls.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

using platform::AccessQuery;
using services::fs::nativePath;

namespace {

// stat() of the path, following a final link.
bool statFollowing(const QString& path, struct stat* st)
{
    // An empty path is refused before stat is called.
    return !path.isEmpty() && ::stat(nativePath(path).constData(), st) == 0;
}

bool isFolder(const QString& path)
{
    struct stat st;
    return statFollowing(path, &st) && S_ISDIR(st.st_mode);
}

bool exists(const QString& path)
{
    struct stat st;
    return statFollowing(path, &st);
}

QString absoluteCleanPath(const QString& path)
{
    // A relative path is resolved against the process's current folder at the time of the call.
    return services::fs::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
}

}  // namespace

bool globalDirectoryIsExist(const QString& strDirPath)
{
    return isFolder(strDirPath);
}

bool globalIsLocalDirectoryPath(const QString& strPath)
{
    return isFolder(strPath);
}

bool globalIsLocalFilePath(const QString& strPath)
{
    struct stat st;
    return statFollowing(strPath, &st) && !S_ISDIR(st.st_mode);
}

bool globalIsLocalPath(const QString& strPath)
{
    return exists(strPath);
}

bool globalIsFileExists(const QString& strPath)
{
    return exists(strPath);
}

bool globalIsPathExist(const QString& strPath)
{
    return exists(strPath);
}

bool globalIsRegularFile(const QString& strPath)
{
    struct stat st;
    return statFollowing(strPath, &st) && S_ISREG(st.st_mode);
}

bool globalIsUnreadableFile(const QString& strPath)
{
    // The regular-file test comes first, so folders, pipes and devices are never reported
    // unreadable.
    return globalIsRegularFile(strPath) && platform::accessQuery().refusesReading(strPath);
}

DiskSpace globalGetDiskSpace(const QString& strPath)
{
    DiskSpace space;
    struct statvfs fs;
    if (strPath.isEmpty() || ::statvfs(nativePath(strPath).constData(), &fs) != 0)
        return space;
    // f_bavail counts the blocks left to unprivileged users, in units of f_frsize: 1000 blocks of
    // 4096 bytes give 4096000 bytes. The products are taken in 64 bits.
    space.available = qint64(fs.f_bavail) * qint64(fs.f_frsize);
    space.total = qint64(fs.f_blocks) * qint64(fs.f_frsize);
    return space;
}

qint64 globalGetFileSize(const QString& strFilePath)
{
    const std::optional<FileAttributes> attributes = globalGetFileAttribute(strFilePath);
    // globalGetFileAttribute does not follow a final link and prints its reason when it fails.
    return attributes ? qint64(attributes->size) : 0;
}

bool globalIsDeletablePath(const QString& strPath)
{
    // exists follows links, so a dangling link counts as absent and deletable.
    if (!exists(strPath))
        return true;
    const QString item = absoluteCleanPath(strPath);
    // The root folder has no parent folder to remove it from.
    if (item == QLatin1String("/"))
        return false;
    // For "/tmp/x" the parent is "/tmp".
    const QString parent = QFileInfo(item).path();
    if (!platform::accessQuery().allows(parent, AccessQuery::MayWrite | AccessQuery::MaySearch))
        return false;
    // In a sticky folder (like /tmp) only the owner of the item or of the folder may remove it.
    struct stat folder;
    struct stat entry;
    // The item is looked at with lstat, so for a link its own owner counts in the sticky rule,
    // while the folder is followed with stat.
    if (::stat(nativePath(parent).constData(), &folder) != 0 || ::lstat(nativePath(item).constData(), &entry) != 0)
        return false;
    if (!(folder.st_mode & S_ISVTX))
        return true;
    const uid_t me = ::geteuid();
    // The superuser (effective user 0) may remove anything in a sticky folder.
    return me == 0 || me == folder.st_uid || me == entry.st_uid;
}

bool globalIsAllFilesDeletable(const QStringList& sAllFiles)
{
    for (const QString& path : sAllFiles) {
        if (!globalIsDeletablePath(path))
            return false;
    }
    return true;
}

bool globalIsWritableDirPath(const QString& strDirPath)
{
    return exists(strDirPath) && platform::accessQuery().allows(strDirPath, AccessQuery::MayWrite);
}

bool globalIsTheSamePath(const QString& strSrcPath, const QString& strDstPath)
{
    if (strSrcPath.isEmpty() || strDstPath.isEmpty())
        return false;
    // Because the comparison is textual, two paths that reach the same item through a link compare
    // as different.
    return absoluteCleanPath(strSrcPath) == absoluteCleanPath(strDstPath);
}

bool globalIsSameDirectory(const QString& strSrcPath, const QString& strDstPath)
{
    // A folder is the same folder exactly when its path is the same path; cleaning drops the slash.
    return globalIsTheSamePath(strSrcPath, strDstPath);
}
