#include "posix/no_replace_rename.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace posix {
namespace {

int failWith(int err)
{
    errno = err;
    return err;
}

// The errors of a file system that does not know the flag (or, for EINVAL, of a rename that is
// invalid anyway: the fallback then fails the same way).
bool refusesTheFlag(int err)
{
    return err == EINVAL || err == ENOSYS || err == EOPNOTSUPP;
}

// The errors of link() on a file system without hard links.
bool hasNoHardLinks(int err)
{
    return err == EPERM || err == EOPNOTSUPP || err == ENOSYS || err == EMLINK;
}

bool isSameItem(int dir, const char* name, const struct stat& expected)
{
    struct stat now;
    return ::fstatat(dir, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == expected.st_dev
           && now.st_ino == expected.st_ino;
}

int moveOverReservedFile(int fromDir, const char* from, int toDir, const char* to)
{
    const int fd = ::openat(toDir, to, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return failWith(errno);
    struct stat reserved;
    const bool known = ::fstat(fd, &reserved) == 0;
    ::close(fd);
    if (::renameat(fromDir, from, toDir, to) == 0)
        return 0;
    const int err = errno;
    // Only the reservation itself goes, never what may have taken its place meanwhile.
    if (known && isSameItem(toDir, to, reserved))
        ::unlinkat(toDir, to, 0);
    return failWith(err);
}

int moveFile(int fromDir, const char* from, int toDir, const char* to)
{
    // Without AT_SYMLINK_FOLLOW a link is linked as itself.
    if (::linkat(fromDir, from, toDir, to, 0) != 0) {
        const int err = errno;
        return hasNoHardLinks(err) ? moveOverReservedFile(fromDir, from, toDir, to) : failWith(err);
    }
    if (::unlinkat(fromDir, from, 0) != 0) {
        const int err = errno;
        ::unlinkat(toDir, to, 0);
        return failWith(err);
    }
    return 0;
}

int moveFolder(int fromDir, const char* from, int toDir, const char* to)
{
    if (::mkdirat(toDir, to, 0700) != 0)
        return failWith(errno);
    struct stat reserved;
    const bool known = ::fstatat(toDir, to, &reserved, AT_SYMLINK_NOFOLLOW) == 0;
    // rename(2) replaces an empty folder only: the reservation, or nothing.
    if (::renameat(fromDir, from, toDir, to) == 0)
        return 0;
    const int err = errno;
    if (known && isSameItem(toDir, to, reserved))
        ::unlinkat(toDir, to, AT_REMOVEDIR);  // removes an empty folder only
    return failWith(err);
}

}  // namespace

int renameNoReplaceFallbackAt(int fromDir, const char* from, int toDir, const char* to)
{
    struct stat source;
    if (::fstatat(fromDir, from, &source, AT_SYMLINK_NOFOLLOW) != 0)
        return failWith(errno);
    return S_ISDIR(source.st_mode) ? moveFolder(fromDir, from, toDir, to) : moveFile(fromDir, from, toDir, to);
}

int renameNoReplaceAt(int fromDir, const char* from, int toDir, const char* to)
{
    if (::renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE) == 0)
        return 0;
    const int err = errno;
    return refusesTheFlag(err) ? renameNoReplaceFallbackAt(fromDir, from, toDir, to) : failWith(err);
}

int renameNoReplace(const char* from, const char* to)
{
    return renameNoReplaceAt(AT_FDCWD, from, AT_FDCWD, to);
}

}  // namespace posix
