#include "services/file_system_calls.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <string>

namespace services::fs {
namespace {

// Closes a descriptor when it goes out of scope.
struct FdCloser {
    int fd;
    ~FdCloser()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

int removeEntryAt(int dirFd, const char* name);

// Empties the folder open as dirFd. The names are read first and removed afterwards, so the
// listing never runs over entries that change under it.
int removeContentsAt(int dirFd)
{
    const int listFd = ::dup(dirFd);
    if (listFd < 0)
        return errno;
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        const int err = errno;
        ::close(listFd);
        return err;
    }
    std::vector<std::string> names;
    int err = 0;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            err = errno;
            break;
        }
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    for (const std::string& name : names) {
        const int e = removeEntryAt(dirFd, name.c_str());
        if (e != 0 && err == 0)
            err = e;
    }
    return err;
}

int removeEntryAt(int dirFd, const char* name)
{
    if (::unlinkat(dirFd, name, 0) == 0 || errno == ENOENT)
        return 0;
    const int unlinkErr = errno;
    if (unlinkErr != EISDIR && unlinkErr != EPERM)  // EPERM: a folder, on some systems
        return unlinkErr;
    // A folder: O_NOFOLLOW | O_DIRECTORY opens it only when it is a real folder, so a link
    // that was put in its place since the unlink attempt is not entered.
    const int fd = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return 0;
        return errno == ENOTDIR || errno == ELOOP ? unlinkErr : errno;
    }
    int err;
    {
        FdCloser closer{fd};
        err = removeContentsAt(fd);
    }
    if (::unlinkat(dirFd, name, AT_REMOVEDIR) != 0 && errno != ENOENT && err == 0)
        err = errno;
    return err;
}

}  // namespace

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
    if (clean.isEmpty() || clean == QLatin1String("/"))
        return EBUSY;
    const int slash = clean.lastIndexOf(QLatin1Char('/'));
    const QString parent = slash < 0 ? QStringLiteral(".") : (slash == 0 ? QStringLiteral("/") : clean.left(slash));
    const QByteArray name = nativePath(clean.mid(slash + 1));
    if (name == "." || name == "..")
        return EINVAL;
    const int parentFd = ::open(nativePath(parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0)
        return errno;
    FdCloser closer{parentFd};
    struct stat st;
    if (::fstatat(parentFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    return removeEntryAt(parentFd, name.constData());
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
    FdCloser closer{fd};
    return removeContentsAt(fd);
}

}  // namespace services::fs
