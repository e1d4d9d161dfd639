/*
 * Thin wrappers that the file services use in place of raw POSIX calls. Paths become bytes through
 * QFile's encoding, and whole items and folder contents are removed by the posix tree removal
 * working from descriptors. removeContents opens the folder without following a link, and UniqueFd
 * keeps it open only while the contents go.
 */
#include "services/file_system_calls.h"

#include "posix/tree_removal.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace services::fs {

QByteArray nativePath(const QString& path)
{
    return QFile::encodeName(path);
}

QString cleanPath(const QString& path)
{
    return QDir::cleanPath(path);
}

bool entryExists(const QString& path)
{
    struct stat st;
    // lstat rather than stat, so a dangling link still counts as present.
    return !path.isEmpty() && ::lstat(nativePath(path).constData(), &st) == 0;
}

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

void printLine(const QString& line)
{
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, bytes.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int removeItem(const QString& path)
{
    const QString clean = cleanPath(path);
    // An empty cleaned path gives EBUSY without touching the disk.
    if (clean.isEmpty())
        return EBUSY;
    return posix::removeTree(nativePath(clean).constData());
}

int removeContents(const QString& path, bool* listed)
{
    *listed = false;
    const QString clean = cleanPath(path);
    if (clean.isEmpty())
        return ENOENT;
    const int fd = ::open(nativePath(clean).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno;
    *listed = true;
    const UniqueFd closer(fd);
    return posix::removeContentsAt(fd);
}

}  // namespace services::fs
