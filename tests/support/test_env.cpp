#include "test_env.h"

#include "posix/folder_walk.h"
#include "posix/tree_removal.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace brambole::test {
namespace {

std::string g_root;
pid_t g_rootOwner = 0;  // the process that made the root; its children leave it alone
bool g_rootLeftTold = false;  // said once: the exit's second try says nothing again

// Gives the owner back the right to list, enter and change every folder of the tree at the path,
// walking it as the removal does (one folder open at a time, links never followed).
void openFoldersToOwner(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return;
    ::chmod(path.c_str(), (st.st_mode & 07777) | S_IRWXU);
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    posix::walkFolderTree(fd, [](int dirFd, const char* name, int* folder) {
        struct stat entry;
        if (::fstatat(dirFd, name, &entry, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(entry.st_mode))
            return 0;
        ::fchmodat(dirFd, name, (entry.st_mode & 07777) | S_IRWXU, 0);
        *folder = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        return 0;
    });
    ::close(fd);
}

// Removes the tree at the path: 0 (also when nothing is there) or the errno of the first failure.
int removeTree(const std::string& path)
{
    int err = posix::removeTree(path.c_str());
    if (err != 0 && err != ENOENT) {
        openFoldersToOwner(path);
        err = posix::removeTree(path.c_str());
    }
    return err == ENOENT ? 0 : err;
}

// The root's removal; false with the reason printed when something of it stays.
bool removeRoot()
{
    if (g_root.empty() || ::getpid() != g_rootOwner || std::getenv("BRAMBOLE_KEEP_TEST_DIRS"))
        return true;
    const int err = removeTree(g_root);
    if (err == 0)
        return true;
    if (!g_rootLeftTold)
        std::fprintf(stderr, "The test folder %s was not removed: %s\n", g_root.c_str(), std::strerror(err));
    g_rootLeftTold = true;
    return false;
}

void removeRootAtExit()
{
    removeRoot();
}

std::string makeDir(const std::string& name, mode_t mode)
{
    std::string path = g_root + "/" + name;
    if (::mkdir(path.c_str(), mode) != 0 || ::chmod(path.c_str(), mode) != 0)
        throw std::runtime_error("cannot create " + path);
    return path;
}

}  // namespace

void setUpPrivateEnvironment()
{
    if (!g_root.empty())
        return;
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/brambole-test-XXXXXX";
    if (!::mkdtemp(templ.data()))
        throw std::runtime_error("mkdtemp failed");
    g_root = templ;
    g_rootOwner = ::getpid();
    std::atexit(removeRootAtExit);

    ::setenv("XDG_CONFIG_HOME", makeDir("config", 0700).c_str(), 1);
    ::setenv("XDG_DATA_HOME", makeDir("data", 0700).c_str(), 1);
    ::setenv("XDG_CACHE_HOME", makeDir("cache", 0700).c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", makeDir("runtime", 0700).c_str(), 1);
    ::setenv("HOME", makeDir("home", 0700).c_str(), 1);
    ::setenv("LANG", "C.UTF-8", 1);
    ::unsetenv("LC_ALL");
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The fixture scripts import one another; their byte-code caches would land in the source tree.
    ::setenv("PYTHONDONTWRITEBYTECODE", "1", 1);
}

int endPrivateEnvironment(int status)
{
    return removeRoot() ? status : 1;
}

const std::string& privateRoot()
{
    return g_root;
}

std::string makeScratchDir(const std::string& hint)
{
    std::string templ = g_root + "/" + hint + "-XXXXXX";
    if (!::mkdtemp(templ.data()))
        throw std::runtime_error("mkdtemp failed");
    return templ;
}

bool removeScratchTree(const std::string& path)
{
    const int err = removeTree(path);
    if (err == 0)
        return true;
    std::fprintf(stderr, "Cannot remove %s: %s\n", path.c_str(), std::strerror(err));
    ADD_FAILURE() << "Cannot remove " << path << ": " << std::strerror(err);
    return false;
}

int runCommand(const std::string& commandLine)
{
    int status = std::system(commandLine.c_str());
    if (status == -1)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace brambole::test
