/*
 * Implements the one-item copy and move steps behind the transfer jobs. transferItemInto chooses
 * the route. A move goes through moveToUsableName and moveToFirstFreePath, which hand
 * services::createAtFirstFreePath a candidate sequence and use globalMoveFileItem for each
 * attempt. A copy picks a free name first and then calls globalCopyFileItem. Failures go into an
 * optional ItemProblems list through note, and errno values come back through optional int
 * pointers. newItemRecord reads the resulting path's attributes from disk.
 */
#include "operations/item_transfer.h"

#include "model/strings.h"
#include "operations/zip_manager.h"
#include "operations/destination_rule.h"
#include "services/file_queries.h"
#include "services/file_system_calls.h"
#include "services/free_names.h"
#include "services/item_copy.h"
#include "services/local_file_attributes.h"
#include "services/path_strings.h"
#include "services/renaming.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace {

QString systemReason(int err)
{
    // strerror's text follows the process locale, so it is decoded as local 8-bit.
    return QString::fromLocal8Bit(std::strerror(err));
}

void note(ItemProblems* problems, const QString& name, const QString& reason)
{
    // A null list means the caller wants no details, and the failure is not recorded anywhere.
    if (problems)
        problems->append({name, reason, false});
}

}  // namespace

FileInfoPtr newItemRecord(const QString& path)
{
    auto record = std::make_shared<FileInfo>();
    record->m_strFilePath = path;
    // What the disk has: a copy keeps its source's times, a moved item its own.
    globalGetLocalFileAttribute(*record);
    return record;
}

bool globalCopyFileItem(const QString& source, const QString& target, ItemProblems* problems)
{
    // Each item is told by its path from the name of the item dropped.
    const QString shown = globalGetNameOfFilePath(source);
    services::ItemCopyOptions options;
    // Called for each failing item inside the copy; a failure on the top item has an empty
    // relative path. Copying folder "photos" and failing on "2020/a.jpg" notes
    // "photos/2020/a.jpg". ENOTSUP gets the special-file message instead of the system text.
    options.onFailure = [&](const QString& relativePath, int error) {
        note(problems, relativePath.isEmpty() ? shown : shown + QLatin1Char('/') + relativePath,
             error == ENOTSUP ? localizedString(QStringLiteral("msg.notCopiedSpecialFile")) : systemReason(error));
    };
    // Zero from copyItem means everything was copied; a folder copied in part returns false but
    // stays on disk.
    return services::copyItem(source, target, options) == 0;
}

bool globalMoveFileItem(const QString& strSrcPath, const QString& strDstPath, int* error)
{
    if (error)
        *error = 0;
    if (strSrcPath.isEmpty()) {
        if (error)
            *error = EINVAL;
        return false;
    }
    // A source that is already gone counts as success with the error left at 0, so repeating a
    // move does not fail.
    if (!services::fs::entryExists(strSrcPath))
        return true;
    return globalRenamePath(strSrcPath, strDstPath, error);
}

QString moveToFirstFreePath(const QString& source, const services::CandidatePath& candidate, int* error)
{
    // Holds the errno of the first check that fails; it stays 0 only for a non-empty source that
    // exists.
    int failure = source.isEmpty() ? EINVAL : 0;
    // A source that has gone is not moved: no new path is told for it.
    if (!failure && !services::fs::entryExists(source))
        failure = ENOENT;
    QString moved;
    if (!failure) {
        moved = services::createAtFirstFreePath(candidate,
                                                [&](const QString& path) {
                                                    int err = 0;
                                                    globalMoveFileItem(source, path, &err);
                                                    return err;
                                                },
                                                &failure);
    }
    if (error)
        *error = moved.isEmpty() ? failure : 0;
    return moved;
}

QString moveToUsableName(const QString& source, const QString& folder, int* error)
{
    if (folder.isEmpty()) {
        if (error)
            *error = EINVAL;
        return QString();
    }
    const QString name = globalGetNameOfFilePath(source);
    return moveToFirstFreePath(
        source, [&](qint64 n) { return pathByAppendingComponent(folder, services::usableNameCandidate(name, n)); },
        error);
}

QString transferItemInto(bool move, const QString& source, const QString& folder, ItemProblems* problems, int* error)
{
    if (error)
        *error = 0;
    if (source.isEmpty() || folder.isEmpty())
        return QString();
    // The parent is taken from the cleaned path, so "/a/b/" yields "/a". An item already in the
    // target folder is skipped with no problem noted and the error left at 0.
    if (globalIsSameDirectory(globalGetParentDirectoryPath(QDir::cleanPath(source)), folder))
        return QString();
    const QString name = globalGetNameOfFilePath(source);
    if (move) {
        int failure = 0;
        const QString target = moveToUsableName(source, folder, &failure);
        if (target.isEmpty()) {
            note(problems, name, localizedString(QStringLiteral("msg.notMovedItem")));
            if (error)
                *error = failure ? failure : EIO;
        }
        return target;
    }
    QString freeName;
    QString target;
    if (globalGetUsableNameInDirectory(folder, name, freeName)) {
        target = pathByAppendingComponent(folder, freeName);
        globalCopyFileItem(source, target, problems);
    } else {
        note(problems, name, localizedString(QStringLiteral("msg.notCopiedItem")));
    }
    // A folder copied in part is there, with what could be copied.
    if (!target.isEmpty() && (QFileInfo::exists(target) || QFileInfo(target).isSymLink()))
        return target;
    if (error)
        *error = EIO;
    return QString();
}
