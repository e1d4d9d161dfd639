/*
 * Reads an item's status with statx without following a final link, and turns the kernel's mode,
 * ids and timestamps into FileAttributes and QDateTime values. The added date is the birth time
 * where the file system reports one, else the status-change time, and its text form goes through
 * globalConvertToLocalDate. A failed read gives nothing, with the reason printed by the attribute
 * read and by the text form.
 */
#include "services/file_attributes.h"

#include "services/date_text.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

QDateTime fromStatx(const struct statx_timestamp& t)
{
    // Nanoseconds are truncated to whole milliseconds: 12 s and 999999999 ns become 12999 ms.
    return QDateTime::fromMSecsSinceEpoch(std::int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000);
}

FileAttributes::Kind kindOf(std::uint32_t mode)
{
    if (S_ISREG(mode))
        return FileAttributes::Kind::regular;
    if (S_ISDIR(mode))
        return FileAttributes::Kind::directory;
    if (S_ISLNK(mode))
        return FileAttributes::Kind::symbolicLink;
    return FileAttributes::Kind::other;
}

}  // namespace

std::optional<FileAttributes> globalGetFileAttribute(const QString& path)
{
    struct statx st {};
    const QByteArray native = QFile::encodeName(path);
    // The empty-path test short-circuits, so statx is never given an empty name.
    if (path.isEmpty() || ::statx(AT_FDCWD, native.constData(), AT_SYMLINK_NOFOLLOW,
                                  STATX_BASIC_STATS | STATX_BTIME, &st) != 0) {
        std::printf("globalGetFileAttribute: %s: %s\n", native.constData(),
                    path.isEmpty() ? "empty path" : std::strerror(errno));
        return std::nullopt;
    }
    FileAttributes a;
    a.kind = kindOf(st.stx_mode);
    a.size = std::int64_t(st.stx_size);
    // Drops the file-type bits and keeps permissions with set-user-ID, set-group-ID and sticky:
    // 0100644 becomes 0644.
    a.mode = st.stx_mode & 07777;
    a.ownerId = st.stx_uid;
    a.groupId = st.stx_gid;
    a.modificationDate = fromStatx(st.stx_mtime);
    // The kernel clears STATX_BTIME from the mask where the file system keeps no birth time, and
    // creationDate then stays invalid.
    if (st.stx_mask & STATX_BTIME)
        a.creationDate = fromStatx(st.stx_btime);
    return a;
}

std::optional<QDateTime> globalGetDateAdded(const QString& strPath)
{
    struct statx st {};
    const QByteArray native = QFile::encodeName(strPath);
    if (strPath.isEmpty()
        || ::statx(AT_FDCWD, native.constData(), AT_SYMLINK_NOFOLLOW, STATX_BTIME | STATX_CTIME, &st) != 0)
        return std::nullopt;
    if (st.stx_mask & STATX_BTIME)
        return fromStatx(st.stx_btime);
    return fromStatx(st.stx_ctime);
}

QString globalGetFileAddDateTime(const QString& strPath)
{
    if (strPath.isEmpty())
        return {};
    const std::optional<QDateTime> added = globalGetDateAdded(strPath);
    if (!added) {
        // globalGetDateAdded returns right after the failing statx, so errno still holds its
        // error.
        std::fprintf(stdout, "%s: %s\n", qPrintable(strPath), std::strerror(errno));
        return {};
    }
    return globalConvertToLocalDate(added, false);
}
