#include "posix/tree_removal.h"

#include "posix/folder_walk.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace posix {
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

}  // namespace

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
    int contentsErr = removeContentsAt(folder);
    ::close(folder);
    if (::unlinkat(dirFd, name, AT_REMOVEDIR) != 0 && errno != ENOENT && contentsErr == 0)
        contentsErr = errno;
    return contentsErr;
}

int removeTree(const char* path)
{
    std::string parent = path ? path : "";
    while (parent.size() > 1 && parent.back() == '/')
        parent.pop_back();
    if (parent.empty())
        return ENOENT;
    if (parent == "/")
        return EBUSY;
    const size_t slash = parent.rfind('/');
    const std::string name = parent.substr(slash == std::string::npos ? 0 : slash + 1);
    if (name == "." || name == "..")
        return EINVAL;
    if (slash == std::string::npos)
        parent = ".";
    else
        parent.resize(slash == 0 ? 1 : slash);
    const int parentFd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0)
        return errno;
    struct stat st;
    const int err = ::fstatat(parentFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ? errno
                                                                                     : removeEntryAt(parentFd, name.c_str());
    ::close(parentFd);
    return err;
}

}  // namespace posix
