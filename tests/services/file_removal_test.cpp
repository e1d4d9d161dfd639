#include "services/file_removal.h"

#include "fake_trash.h"
#include "fs_fixture.h"
#include "support/unprivileged_child.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

using brambole::test::ScratchFolder;

TEST(FileRemoval, EmptyAndMissingPaths)
{
    ScratchFolder dir;
    FakeTrash trash(true);
    const QString missing = dir.at("missing");
    struct Case {
        const char* op;
        bool (*fn)(const QString&);
        bool onEmpty, onMissing;
    };
    const Case cases[] = {
        {"globalCreateDirectory", globalCreateDirectory, false, true},  // missing: it gets created
        {"globalDeleteFileOrDirectory", globalDeleteFileOrDirectory, true, false},
        {"globalRemoveItem", globalRemoveItem, true, true},
        {"globalMoveToTrash", globalMoveToTrash, true, true},
        {"globalDeleteAllInDirectory", globalDeleteAllInDirectory, true, true},
        {"globalDeleteDirectory", globalDeleteDirectory, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        EXPECT_EQ(c.fn(QString()), c.onEmpty);
        if (std::string(c.op) != "globalCreateDirectory") {
            EXPECT_EQ(c.fn(missing), c.onMissing);
        }
    }
    EXPECT_TRUE(trash.given.isEmpty());
}

TEST(FileRemoval, CreateDirectoryMakesParentsAndAcceptsWhatExists)
{
    ScratchFolder dir;
    dir.file("plain.txt", "keep");
    EXPECT_TRUE(globalCreateDirectory(QStringLiteral("/")));
    EXPECT_TRUE(globalCreateDirectory(dir.at("plain.txt")));
    EXPECT_EQ(dir.read("plain.txt"), "keep");
    EXPECT_TRUE(globalCreateDirectory(dir.at("x/y/z")));
    EXPECT_TRUE(std::filesystem::is_directory(dir.path("x/y/z")));
    // A file in the way of a parent: refused (and printed), nothing replaced.
    EXPECT_FALSE(globalCreateDirectory(dir.at("plain.txt/sub")));
    EXPECT_EQ(dir.read("plain.txt"), "keep");
    // A dangling link is no folder and nothing exists behind it: creating there fails.
    dir.link("nowhere", "dangling");
    EXPECT_FALSE(globalCreateDirectory(dir.at("dangling")));
    EXPECT_FALSE(globalCreateDirectory(dir.at("dangling/sub")));
    EXPECT_FALSE(dir.has("nowhere"));
}

TEST(FileRemoval, RemovingALinkRemovesTheLinkOnly)
{
    ScratchFolder dir;
    ScratchFolder other("other");
    other.file("precious.txt", "data");
    dir.link(other.path(""), "to-other");
    dir.link(other.path("precious.txt"), "to-file");
    dir.link(dir.path("nowhere"), "dangling");

    EXPECT_TRUE(globalDeleteFileOrDirectory(dir.at("to-other")));
    EXPECT_TRUE(globalRemoveItem(dir.at("to-file")));
    // A dangling link is an item of its own, and it goes too.
    EXPECT_TRUE(globalRemoveItem(dir.at("dangling")));
    EXPECT_FALSE(dir.has("to-other"));
    EXPECT_FALSE(dir.has("to-file"));
    EXPECT_FALSE(dir.has("dangling"));
    EXPECT_EQ(other.read("precious.txt"), "data");
}

TEST(FileRemoval, EmptyingAFolderNeverFollowsLinks)
{
    ScratchFolder dir;
    ScratchFolder other("other");
    other.file("keep/deep.txt", "data");
    dir.file("a.txt");
    dir.file("sub/b.txt");
    dir.file("sub/inner/c.txt");
    dir.link(other.path("keep"), "sub/link-to-other");
    dir.link(other.path("keep"), "top-link");

    EXPECT_TRUE(globalDeleteAllInDirectory(dir.at()));
    EXPECT_TRUE(std::filesystem::is_directory(dir.path("")));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path("")));
    EXPECT_EQ(other.read("keep/deep.txt"), "data");

    // A path ending in "/" names the same folder.
    dir.file("again/x.txt");
    EXPECT_TRUE(globalDeleteAllInDirectory(dir.at() + "/"));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path("")));

    // The folder to empty given as a link: nothing behind the link is touched.
    dir.link(other.path("keep"), "entry");
    EXPECT_TRUE(globalDeleteAllInDirectory(dir.at("entry")));
    EXPECT_EQ(other.read("keep/deep.txt"), "data");
}

TEST(FileRemoval, DeleteDirectoryRemovesWithoutTrash)
{
    ScratchFolder dir;
    dir.file("gone/a/b.txt");
    FakeTrash trash(true);
    EXPECT_TRUE(globalDeleteDirectory(dir.at("gone")));
    EXPECT_FALSE(dir.has("gone"));
    EXPECT_TRUE(trash.given.isEmpty());
}

TEST(FileRemoval, TrashFailureIsReportedAndNothingIsDeleted)
{
    ScratchFolder dir;
    dir.file("keep.txt", "data");
    FakeTrash trash(false);
    QString reason;
    EXPECT_FALSE(globalMoveToTrash(dir.at("keep.txt"), &reason));
    EXPECT_EQ(reason, "the fake Trash refuses " + dir.at("keep.txt"));
    EXPECT_EQ(trash.given, QStringList{dir.at("keep.txt")});
    EXPECT_EQ(dir.read("keep.txt"), "data");
}

// A folder whose contents the user may not remove: emptying fails, the folder goes to the Trash
// instead, and the answer is still true.
TEST(FileRemoval, DeleteDirectoryFallsBackToTheTrashWhenRemovalIsDenied)
{
    brambole::test::ReachableDir reach;
    const std::string locked = reach.path() + "/locked";
    std::filesystem::create_directories(locked + "/inner");
    std::ofstream(locked + "/inner/file.txt") << "x";
    ::chmod((locked + "/inner").c_str(), 0555);
    ::chmod(locked.c_str(), 0555);

    const int status = brambole::test::runUnprivileged([&] {
        FakeTrash trash(true);
        const QString path = QString::fromStdString(locked);
        if (globalDeleteAllInDirectory(path))
            return 1;  // the denial must show
        if (!globalDeleteDirectory(path))
            return 2;
        return trash.given == QStringList{path} ? 0 : 3;
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(std::filesystem::exists(locked + "/inner/file.txt"));
}

// Hostile archives nest folders deeper than a process may hold descriptors open; emptying such a
// tree must still succeed.
TEST(FileRemoval, EmptiesTreesDeeperThanTheDescriptorLimit)
{
    brambole::test::ReachableDir reach;
    const std::string top = reach.folder("deep", 0777);
    const int status = brambole::test::runUnprivileged([&] {
        const rlimit few{64, 64};
        if (::setrlimit(RLIMIT_NOFILE, &few) != 0)
            return 10;
        // 3000 levels: far beyond 64 descriptors and beyond PATH_MAX as one path.
        int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY);
        for (int depth = 0; depth < 3000 && fd >= 0; ++depth) {
            ::close(::openat(fd, "file", O_WRONLY | O_CREAT, 0644));
            if (::mkdirat(fd, "d", 0755) != 0)
                return 11;
            const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
            ::close(fd);
            fd = next;
        }
        if (fd < 0)
            return 12;
        ::close(fd);
        if (!globalDeleteAllInDirectory(QString::fromStdString(top)))
            return 1;
        return std::filesystem::is_empty(top) ? 0 : 2;
    });
    EXPECT_EQ(status, 0);
}
