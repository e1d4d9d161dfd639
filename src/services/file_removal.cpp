#include "services/file_removal.h"

#include "platform/trash.h"
#include "services/file_queries.h"
#include "services/file_system_calls.h"

#include <cerrno>
#include <sys/stat.h>

using namespace services;

bool globalCreateDirectory(const QString& strDirPath)
{
    if (strDirPath.isEmpty())
        return false;
    if (strDirPath == QLatin1String("/") || globalIsPathExist(strDirPath))
        return true;
    const QString clean = fs::cleanPath(strDirPath);
    // Every prefix in turn, so that missing parents are made on the way.
    int from = clean.startsWith(QLatin1Char('/')) ? 1 : 0;
    while (from <= clean.size()) {
        int slash = clean.indexOf(QLatin1Char('/'), from);
        if (slash < 0)
            slash = clean.size();
        const QString prefix = clean.left(slash);
        from = slash + 1;
        if (::mkdir(fs::nativePath(prefix).constData(), 0777) == 0)
            continue;
        const int err = errno;
        // Something that appeared at the path meanwhile counts as existing; a dangling link
        // does not, since no folder is there.
        if (err == EEXIST && (globalIsLocalDirectoryPath(prefix) || (prefix == clean && globalIsPathExist(prefix))))
            continue;
        fs::printLine(QStringLiteral("Cannot create the folder %1: %2")
                          .arg(strDirPath, fs::errorText(err == EEXIST && prefix != clean ? ENOTDIR : err)));
        return false;
    }
    return true;
}

bool globalDeleteFileOrDirectory(const QString& strPath)
{
    if (strPath.isEmpty())
        return true;
    return fs::removeItem(strPath) == 0;
}

bool globalRemoveItem(const QString& strPath)
{
    if (strPath.isEmpty() || !fs::entryExists(strPath))
        return true;
    const int err = fs::removeItem(strPath);
    return err == 0 || err == ENOENT;
}

bool globalMoveToTrash(const QString& strPath, QString* strReason)
{
    // A dangling link counts as nothing here, as for the existence tests: the Trash takes no
    // dangling links.
    if (strPath.isEmpty() || !globalIsPathExist(strPath))
        return true;
    QString error;
    if (platform::trash().moveToTrash(strPath, &error))
        return true;
    fs::printLine(QStringLiteral("Cannot move %1 to the Trash: %2").arg(strPath, error));
    if (strReason)
        *strReason = error;
    return false;
}

bool globalMoveToTrash(const QString& strPath)
{
    return globalMoveToTrash(strPath, nullptr);
}

bool globalDeleteAllInDirectory(const QString& strPath)
{
    if (strPath.isEmpty())
        return true;
    bool listed = false;
    const int err = fs::removeContents(strPath, &listed);
    // No folder to list (missing, unreadable, not a folder, a link) counts as nothing to remove.
    return !listed || err == 0;
}

bool globalDeleteDirectory(const QString& strPath)
{
    if (!globalDeleteAllInDirectory(strPath) || !globalRemoveItem(strPath))
        globalMoveToTrash(strPath);
    return true;
}
