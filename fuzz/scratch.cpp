#include "scratch.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace brambole::fuzz {

namespace {

// Deeper trees (an archive may hold thousands of nested folders) are left to rm, which walks any
// depth with a few descriptors; below this depth one descriptor per level is cheap.
constexpr int kMaxFdDepth = 200;

// Removes `name` in folder `parent`; false when something could not be removed.
bool removeAt(int parent, const char* name, int depth)
{
    struct stat st;
    if (::fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(st.st_mode))
        return ::unlinkat(parent, name, 0) == 0 || errno == ENOENT;
    if (depth > kMaxFdDepth)
        return false;
    // An extracted folder may keep a read-only mode from the archive.
    if ((st.st_mode & 0700) != 0700)
        ::fchmodat(parent, name, 0700, 0);
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    bool ok = true;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    for (const std::string& child : names)
        ok = removeAt(fd, child.c_str(), depth + 1) && ok;
    ::closedir(dir);
    return ok && (::unlinkat(parent, name, AT_REMOVEDIR) == 0 || errno == ENOENT);
}

bool runTool(std::vector<const char*> argv)
{
    argv.push_back(nullptr);
    pid_t pid;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv.data()), environ) != 0)
        return false;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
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
        std::atexit(removeAtExit);
        return pattern;
    }();
    return root;
}

void removeTree(const std::string& path)
{
    if (removeAt(AT_FDCWD, path.c_str(), 0))
        return;
    // Too deep for the walk above: open every folder up, then let rm remove the rest.
    if (runTool({"chmod", "-R", "u+rwx", "--", path.c_str()}) && runTool({"rm", "-rf", "--", path.c_str()}))
        return;
    std::fprintf(stderr, "fuzz: cannot remove %s\n", path.c_str());
    std::abort();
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
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace brambole::fuzz
