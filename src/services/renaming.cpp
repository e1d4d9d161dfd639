/*
 * Renames without replacing, and frees a taken name by moving the item there aside.
 * globalRenamePath falls back to a cross-device move only on EXDEV. globalRenameIfPathIsExist has
 * createAtFirstFreePath try numbered names through renameNoReplace, so a name taken meanwhile is
 * passed over and never overwritten.
 */
#include "services/renaming.h"

#include "posix/no_replace_rename.h"
#include "services/cross_device_move.h"
#include "services/file_queries.h"
#include "services/file_system_calls.h"
#include "services/free_names.h"
#include "services/path_strings.h"

#include <cerrno>

using namespace services;

namespace services {

int renameNoReplace(const QString& from, const QString& to)
{
    return posix::renameNoReplace(fs::nativePath(from).constData(), fs::nativePath(to).constData());
}

}  // namespace services

bool globalRenamePath(const QString& atPath, const QString& toPath, int* error)
{
    // Empty paths give EINVAL without any system call; EXDEV means the two paths lie on different
    // file systems.
    int err = atPath.isEmpty() || toPath.isEmpty() ? EINVAL : renameNoReplace(atPath, toPath);
    if (err == EXDEV)
        err = moveAcrossDevices(atPath, toPath);
    if (error)
        *error = err;
    return err == 0;
}

bool globalRenamePath(const QString& atPath, const QString& toPath)
{
    return globalRenamePath(atPath, toPath, nullptr);
}

bool globalRenameIfPathIsExist(const QString& strStorePath, const QString& strName, QString* movedTo)
{
    if (movedTo)
        movedTo->clear();
    if (strStorePath.isEmpty() || strName.isEmpty())
        return false;
    const QString existing = fs::cleanPath(pathByAppendingComponent(strStorePath, strName));
    if (!fs::entryExists(existing))
        return true;
    QString stem = strName;
    QString extension;
    if (globalIsLocalFilePath(existing)) {
        stem = nameNoExtension(strName);
        extension = fileExtension(strName);
    }
    int error = 0;
    const QString moved = createAtFirstFreePath(
        [&](qint64 n) {
            // n == 1 names the existing item itself, which the try callback answers with EEXIST,
            // so the first real rename is to stem + " 2" + extension: "a.txt" becomes "a 2.txt".
            return n == 1 ? existing
                          : pathByAppendingComponent(strStorePath, stem + QLatin1Char(' ') + QString::number(n) + extension);
        },
        [&](const QString& candidate) { return candidate == existing ? EEXIST : renameNoReplace(existing, candidate); },
        &error);
    // The item vanished between the check and the rename, so the name is free.
    if (moved.isEmpty() && error == ENOENT && !fs::entryExists(existing))
        return true;  // it went away by itself meanwhile
    if (moved.isEmpty()) {
        fs::printLine(QStringLiteral("Cannot move %1 aside: %2").arg(existing, fs::errorText(error)));
        return false;
    }
    if (movedTo)
        *movedTo = moved;
    return true;
}
