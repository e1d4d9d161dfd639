#include "posix/tree_removal.h"
#include "support/test_env.h"
#include "support/unprivileged_child.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Makes `levels` folders "d" inside one another below the folder open as fd (which it closes), each
// holding a file, a link up to the top and a folder "shut" with a file in it, of mode 0 where
// `shutFolders`; true when all were made. By descriptors: the whole path may be longer than the system
// takes in one name.
bool makeDeepTree(int fd, int levels, bool shutFolders)
{
    for (int depth = 0; depth < levels && fd >= 0; ++depth) {
        ::close(::openat(fd, "file", O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
        bool made = ::symlinkat("..", fd, "up") == 0 && ::mkdirat(fd, "shut", 0755) == 0;
        if (made) {
            const int shut = ::openat(fd, "shut", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(::openat(shut, "file", O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
            ::close(shut);
            made = shut >= 0 && (!shutFolders || ::fchmodat(fd, "shut", 0, 0) == 0) && ::mkdirat(fd, "d", 0755) == 0;
        }
        const int next = made ? ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        ::close(fd);
        fd = next;
    }
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// Runs body in a child process whose descriptor limit is `limit`; the child's exit status (the body's
// answer), 100 when the limit could not be set, or -1 when the child died.
template <class Body>
int withDescriptorLimit(rlim_t limit, Body body)
{
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        const rlimit few{limit, limit};
        ::_exit(::setrlimit(RLIMIT_NOFILE, &few) == 0 ? body() : 100);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

}  // namespace

// A tree far deeper than the process may hold descriptors open is removed whole, and so are a folder's
// contents; a link inside is removed as itself, never followed up.
TEST(TreeRemoval, TreesDeeperThanTheDescriptorLimit)
{
    const std::string scratch = brambole::test::makeScratchDir("deep-removal");
    for (const bool contentsOnly : {false, true}) {
        SCOPED_TRACE(contentsOnly ? "contents" : "whole tree");
        const std::string top = scratch + "/top";
        ASSERT_EQ(::mkdir(top.c_str(), 0755), 0);
        std::ofstream(scratch + "/beside.txt") << "stays";
        const int status = withDescriptorLimit(64, [&] {
            // 400 levels: far beyond 64 descriptors.
            if (!makeDeepTree(::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), 400, false))
                return 10;
            if (!contentsOnly)
                return posix::removeTree(top.c_str());
            const int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            const int err = posix::removeContentsAt(fd);
            ::close(fd);
            return err;
        });
        EXPECT_EQ(status, 0);
        if (contentsOnly) {
            EXPECT_TRUE(fs::is_directory(top));
            EXPECT_TRUE(fs::is_empty(top));
            fs::remove(top);
        } else {
            EXPECT_FALSE(fs::exists(fs::symlink_status(top)));
        }
        EXPECT_TRUE(fs::exists(scratch + "/beside.txt"));
    }
}

// What the path names is removed, a link as itself (a trailing "/" does not lead into its folder);
// nothing there, the root and a path ending in "." or ".." are refused with their reasons.
TEST(TreeRemoval, PathForms)
{
    const std::string scratch = brambole::test::makeScratchDir("removal-paths");
    fs::create_directories(scratch + "/target/inner");
    std::ofstream(scratch + "/target/inner/kept.txt") << "kept";
    fs::create_directory_symlink("target", scratch + "/link");
    std::ofstream(scratch + "/file.txt") << "x";

    EXPECT_EQ(posix::removeTree((scratch + "/link/").c_str()), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(scratch + "/link")));
    EXPECT_TRUE(fs::exists(scratch + "/target/inner/kept.txt"));
    EXPECT_EQ(posix::removeTree((scratch + "/file.txt").c_str()), 0);
    EXPECT_FALSE(fs::exists(scratch + "/file.txt"));

    EXPECT_EQ(posix::removeTree((scratch + "/missing").c_str()), ENOENT);
    EXPECT_EQ(posix::removeTree(""), ENOENT);
    EXPECT_EQ(posix::removeTree("/"), EBUSY);
    EXPECT_EQ(posix::removeTree("//"), EBUSY);
    EXPECT_EQ(posix::removeTree((scratch + "/target/.").c_str()), EINVAL);
    EXPECT_EQ(posix::removeTree((scratch + "/target/inner/..").c_str()), EINVAL);
    EXPECT_TRUE(fs::exists(scratch + "/target/inner/kept.txt"));

    // Relative to the working folder.
    const int saved = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(::chdir(scratch.c_str()), 0);
    EXPECT_EQ(posix::removeTree("target"), 0);
    ASSERT_EQ(::fchdir(saved), 0);
    ::close(saved);
    EXPECT_FALSE(fs::exists(scratch + "/target"));
}

// The tests' own removal of their scratch trees: at any depth within a small descriptor limit, with
// folders a test shut its owner out of (as an archive's modes may), and links never followed. Run
// without privileges (as "nobody" under root), where the modes bind.
TEST(ScratchTrees, RemovedAtAnyDepthAndMode)
{
    brambole::test::ReachableDir reach;
    const std::string open = reach.folder("open", 0777);
    std::ofstream(reach.path() + "/beside.txt") << "stays";
    const std::string top = open + "/top";
    const int status = brambole::test::runUnprivileged([&] {
        const rlimit few{64, 64};
        if (::setrlimit(RLIMIT_NOFILE, &few) != 0)
            return 10;
        if (::mkdir(top.c_str(), 0755) != 0
            || !makeDeepTree(::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), 300, true))
            return 11;
        // The top shut as well: only its owner's rights may be given back.
        if (::chmod(top.c_str(), 0500) != 0)
            return 12;
        if (posix::removeTree(top.c_str()) == 0)
            return 13;  // the shut folders stop the plain removal
        return brambole::test::removeScratchTree(top) ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(top)));
    EXPECT_TRUE(fs::exists(reach.path() + "/beside.txt"));
}

// A scratch tree that cannot be removed fails the test that removes it, and standard error names it
// with the reason.
TEST(ScratchTrees, AFailureIsTold)
{
    // Nothing in /proc can be removed, by root either.
    testing::internal::CaptureStderr();
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(brambole::test::removeScratchTree("/proc/self/status")),
                            "Cannot remove /proc/self/status: Operation not permitted");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Cannot remove /proc/self/status: Operation not permitted\n");
    // Nothing there is nothing to remove.
    EXPECT_TRUE(brambole::test::removeScratchTree(brambole::test::privateRoot() + "/missing"));
}
