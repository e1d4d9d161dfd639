#include "services/cross_device_move.h"

#include "fs_fixture.h"
#include "services/item_copy.h"
#include "services/renaming.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>

using brambole::test::ScratchFolder;
namespace fsys = std::filesystem;

namespace {

void makeTree(const ScratchFolder& dir, const std::string& top)
{
    dir.file(top + "/a.txt", "alpha");
    dir.file(top + "/sub/b.bin", std::string(200000, '\x5a'));
    dir.link("a.txt", top + "/link-to-a");
    ::chmod(dir.path(top + "/a.txt").c_str(), 0640);
}

void expectTree(const std::string& root)
{
    std::ifstream a(root + "/a.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}), "alpha");
    EXPECT_EQ(fsys::file_size(root + "/sub/b.bin"), 200000u);
    EXPECT_TRUE(fsys::is_symlink(root + "/link-to-a"));
    EXPECT_EQ(fsys::read_symlink(root + "/link-to-a"), "a.txt");
    struct stat st;
    ASSERT_EQ(::stat((root + "/a.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

}  // namespace

// The copy-check-remove path, exercised on one file system.
TEST(CrossDeviceMove, CopiesChecksAndRemovesTheOriginal)
{
    ScratchFolder dir;
    makeTree(dir, "tree");
    dir.file("file.txt", "single");
    ASSERT_EQ(services::moveAcrossDevices(dir.at("tree"), dir.at("moved")), 0);
    expectTree(dir.path("moved"));
    EXPECT_FALSE(dir.has("tree"));
    ASSERT_EQ(services::moveAcrossDevices(dir.at("file.txt"), dir.at("moved/file.txt")), 0);
    EXPECT_EQ(dir.read("moved/file.txt"), "single");

    // A taken destination: nothing is copied, nothing is removed.
    dir.file("other.txt", "other");
    EXPECT_EQ(services::moveAcrossDevices(dir.at("other.txt"), dir.at("moved/a.txt")), EEXIST);
    EXPECT_EQ(dir.read("other.txt"), "other");
    EXPECT_EQ(dir.read("moved/a.txt"), "alpha");
    // Nothing half-made is left beside the destination.
    EXPECT_EQ(std::distance(fsys::directory_iterator(dir.path("moved")), fsys::directory_iterator()), 4);
}

// The hidden name the copy is made under must fit where the name itself fits: up to 255 bytes,
// counted in UTF-8, whatever the characters.
TEST(CrossDeviceMove, NamesUpToTheFileSystemLimit)
{
    const std::string accented = "\xc3\xa9";  // two bytes in UTF-8
    std::string longest;
    for (int i = 0; i < 127; ++i)
        longest += accented;
    const std::string names[] = {std::string(234, 'n'), std::string(255, 'm'), longest + "x", longest};
    for (const std::string& name : names) {
        SCOPED_TRACE(name.size());
        ScratchFolder dir;
        dir.file("from/" + name, "content");
        dir.folder("to");
        ASSERT_EQ(services::moveAcrossDevices(dir.at("from/" + name), dir.at("to/" + name)), 0);
        EXPECT_EQ(dir.read("to/" + name), "content");
        EXPECT_FALSE(dir.has("from/" + name));
        EXPECT_EQ(std::distance(fsys::directory_iterator(dir.path("to")), fsys::directory_iterator()), 1);
    }
}

TEST(CrossDeviceMove, RenameMovesToAnotherFileSystem)
{
    ScratchFolder dir;
    struct stat here;
    struct stat shm;
    if (::stat(dir.path("").c_str(), &here) != 0 || ::stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev
        || ::access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no second writable file system at /dev/shm";
    char templ[] = "/dev/shm/brambole-move-XXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr);
    const std::string other = templ;
    makeTree(dir, "tree");
    dir.file("taken.txt", "mine");
    std::ofstream(other + "/taken.txt") << "theirs";

    EXPECT_TRUE(globalRenamePath(dir.at("tree"), QString::fromStdString(other + "/tree")));
    expectTree(other + "/tree");
    EXPECT_FALSE(dir.has("tree"));
    EXPECT_FALSE(globalRenamePath(dir.at("taken.txt"), QString::fromStdString(other + "/taken.txt")));
    EXPECT_EQ(dir.read("taken.txt"), "mine");
    brambole::test::removeScratchTree(other);
}

// A copy runs as its maker: set-user-ID and set-group-ID stay only where the copy's owner (group) is
// the original's. As root the original is given away first, so that the copy's owner differs.
TEST(ItemCopy, SetIdBitsStayOnlyWithTheSameOwner)
{
    ScratchFolder dir;
    dir.file("tool", "#!/bin/sh\n");
    const std::string tool = dir.path("tool");
    const bool givenAway = ::geteuid() == 0;
    if (givenAway) {
        ASSERT_EQ(::chown(tool.c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(::chmod(tool.c_str(), 06755), 0);
    struct stat original;
    ASSERT_EQ(::stat(tool.c_str(), &original), 0);
    ASSERT_EQ(services::copyItem(dir.at("tool"), dir.at("copy")), 0);
    struct stat copy;
    ASSERT_EQ(::stat(dir.path("copy").c_str(), &copy), 0);
    const mode_t expected = 0755 | (copy.st_uid == original.st_uid ? S_ISUID : 0)
        | (copy.st_gid == original.st_gid ? S_ISGID : 0);
    EXPECT_EQ(copy.st_mode & 07777, expected);
    if (givenAway) {
        EXPECT_EQ(copy.st_mode & 07777, 0755u);
    }
    EXPECT_EQ(copy.st_mtim.tv_sec, original.st_mtim.tv_sec);
    EXPECT_EQ(copy.st_mtim.tv_nsec, original.st_mtim.tv_nsec);
    // The copy never replaces what is there.
    EXPECT_EQ(services::copyItem(dir.at("tool"), dir.at("copy")), EEXIST);
}
