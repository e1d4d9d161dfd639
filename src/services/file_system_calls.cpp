#include "services/file_system_calls.h"

#include "services/folder_walk.h"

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

// Opens the entry as a folder only when it is a real folder: a link put in its place is
// never entered.
int openFolderAt(int dirFd, const char* name)
{
    return ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Removes a non-folder entry; for a folder opens it and returns its descriptor in *folder.
// Returns 0 or the errno of a failure.
int unlinkOrOpen(int dirFd, const char* name, int* folder)
{
    *folder = -1;
    if (::unlinkat(dirFd, name, 0) == 0 || errno == ENOENT)
        return 0;
    const int unlinkErr = errno;
    if (unlinkErr != EISDIR && unlinkErr != EPERM)  // EPERM: a folder, on some systems
        return unlinkErr;
    *folder = openFolderAt(dirFd, name);
    if (*folder >= 0 || errno == ENOENT)
        return 0;
    return errno == ENOTDIR || errno == ELOOP ? unlinkErr : errno;
}

// Empties the folder open as dirFd, at any depth: what is no folder goes as it is met, a folder once
// the walk comes back from it. Goes on past failures and returns the first errno met, or 0.
int removeContentsAt(int dirFd)
{
    return walkFolderTree(dirFd, unlinkOrOpen, [](int parentFd, const char* name) {
        return ::unlinkat(parentFd, name, AT_REMOVEDIR) != 0 && errno != ENOENT ? errno : 0;
    });
}

int removeEntryAt(int dirFd, const char* name)
{
    int folder = -1;
    const int err = unlinkOrOpen(dirFd, name, &folder);
    if (folder < 0)
        return err;
    int contentsErr;
    {
        const UniqueFd closer(folder);
        contentsErr = removeContentsAt(folder);
    }
    if (::unlinkat(dirFd, name, AT_REMOVEDIR) != 0 && errno != ENOENT && contentsErr == 0)
        contentsErr = errno;
    return contentsErr;
}

}  // namespace

int listNames(int dirFd, std::vector<std::string>& names)
{
    names.clear();
    // A description of its own: a duplicate would share the reading position with dirFd.
    const int listFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0)
        return errno;
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        const int err = errno;
        ::close(listFd);
        return err;
    }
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
    return err;
}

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
    const UniqueFd closer(parentFd);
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
    const UniqueFd closer(fd);
    return removeContentsAt(fd);
}

}  // namespace services::fs
