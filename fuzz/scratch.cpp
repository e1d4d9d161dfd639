/*
 * Makes one private root folder per process with mkdtemp under $TMPDIR, or /tmp when that is unset
 * or empty, and removes it at exit; each harness run gets fresh empty folders inside it and sorted
 * listings of them. Removal moves the working folder: removeTree goes to the parent, removeFolder
 * walks down with an explicit stack of the subfolder names still to do at each level, unlinking
 * everything else, and removes each folder on the way back up. The caller's working folder is then
 * restored. Any removal or creation failure aborts the process.
 */
#include "scratch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace brambole::fuzz {

namespace {

// Unlinks every entry of the working folder that is not a folder; the names of the folders.
std::vector<std::string> clearHere(bool& ok)
{
    std::vector<std::string> folders;
    DIR* dir = ::opendir(".");
    if (!dir) {
        ok = false;
        return folders;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        // Without following links, a link to a folder counts as a file and is unlinked, never
        // descended into; an entry whose fstatat fails is also tried with unlink.
        struct stat st;
        if (::fstatat(AT_FDCWD, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
            folders.emplace_back(name);
        else if (::unlinkat(AT_FDCWD, name, 0) != 0 && errno != ENOENT)
            ok = false;
    }
    ::closedir(dir);
    return folders;
}

// Enters the folder `name` of the working folder, never through a link; an extracted folder may
// keep a mode from the archive that shuts its owner out.
bool enter(const char* name)
{
    ::fchmodat(AT_FDCWD, name, 0700, 0);
    // O_NOFOLLOW makes the open fail when `name` is a link, so a link never becomes the working
    // folder.
    const int fd = ::openat(AT_FDCWD, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const bool entered = fd >= 0 && ::fchdir(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    return entered;
}

// Removes the folder `name` of the working folder and everything below it. No recursion and no
// descriptor per level: an archive may nest folders thousands deep.
bool removeFolder(const char* name)
{
    if (!enter(name))
        return false;
    bool ok = true;
    // Each level lists the subfolders still to remove; levels.back().back() is the folder being
    // worked on. For `a` holding only the empty folder `b`: [[b]], enter b, [[b],[]], back up and
    // remove b, [[]], back up out of `a`, then `a` is removed below.
    std::vector<std::vector<std::string>> levels{clearHere(ok)};
    while (true) {
        if (levels.back().empty()) {
            levels.pop_back();
            if (::chdir("..") != 0)
                return false;
            if (levels.empty())
                break;
            // Back in the parent, the folder just emptied is the last name of the parent's level.
            ok = (::unlinkat(AT_FDCWD, levels.back().back().c_str(), AT_REMOVEDIR) == 0) && ok;
            levels.back().pop_back();
            continue;
        }
        if (enter(levels.back().back().c_str())) {
            levels.push_back(clearHere(ok));
        } else {
            // A subfolder that cannot be entered stays behind; dropping it keeps the loop going
            // and the failure is reported.
            ok = false;
            levels.back().pop_back();
        }
    }
    return ::unlinkat(AT_FDCWD, name, AT_REMOVEDIR) == 0 && ok;
}

void removeAtExit()
{
    removeTree(scratchRoot());
}

}  // namespace

const std::string& scratchRoot()
{
    static const std::string root = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/brambole-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            std::perror("fuzz: mkdtemp");
            std::abort();
        }
        // Registered once, inside the one-time initialisation, so the root goes at normal process
        // exit.
        std::atexit(removeAtExit);
        return pattern;
    }();
    return root;
}

void removeTree(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT)
        return;
    bool ok;
    if (S_ISDIR(st.st_mode)) {
        // removeFolder changes the working folder; this descriptor brings the caller back to where
        // it was.
        const int saved = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const size_t slash = path.rfind('/');
        // `path` must hold a slash: "/x" gives parent "/" and name "x", "/a/b" gives "/a" and "b".
        const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
        ok = saved >= 0 && ::chdir(parent.c_str()) == 0 && removeFolder(path.c_str() + slash + 1);
        if (saved >= 0) {
            // The working folder is restored even when removal failed, and a failed restore fails
            // the whole removal.
            ok = ::fchdir(saved) == 0 && ok;
            ::close(saved);
        }
    } else {
        ok = ::unlink(path.c_str()) == 0;
    }
    if (!ok) {
        std::fprintf(stderr, "fuzz: cannot remove %s\n", path.c_str());
        std::abort();
    }
}

void freshFolder(const std::string& path)
{
    removeTree(path);
    if (::mkdir(path.c_str(), 0700) != 0) {
        std::fprintf(stderr, "fuzz: cannot make %s: %s\n", path.c_str(), std::strerror(errno));
        std::abort();
    }
}

std::vector<std::string> folderEntries(const std::string& path)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(path.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.emplace_back(entry->d_name);
        }
        ::closedir(dir);
    }
    // readdir order is unspecified; sorting lets callers compare against fixed lists.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace brambole::fuzz
