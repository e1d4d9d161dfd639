#include "services/file_queries.h"

#include "fs_fixture.h"
#include "fake_access_query.h"
#include "support/unprivileged_child.h"

#include <gtest/gtest.h>

#include <QDir>

#include <sys/stat.h>

using brambole::test::ScratchFolder;


TEST(FileQueries, AnswerTableForEveryKindOfPath)
{
    ScratchFolder dir;
    dir.file("file.txt", "x");
    dir.folder("folder");
    dir.link(dir.path("folder"), "link-to-folder");
    dir.link(dir.path("nowhere"), "dangling");

    struct Case {
        const char* what;
        QString path;
        bool isDir, isFile, exists;
    };
    const Case cases[] = {
        {"empty path", QString(), false, false, false},
        {"missing path", dir.at("missing"), false, false, false},
        {"file", dir.at("file.txt"), false, true, true},
        {"folder", dir.at("folder"), true, false, true},
        {"link to a folder", dir.at("link-to-folder"), true, false, true},
        {"dangling link", dir.at("dangling"), false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(globalDirectoryIsExist(c.path), c.isDir);
        EXPECT_EQ(globalIsLocalDirectoryPath(c.path), c.isDir);
        EXPECT_EQ(globalIsLocalFilePath(c.path), c.isFile);
        EXPECT_EQ(globalIsLocalPath(c.path), c.exists);
        EXPECT_EQ(globalIsFileExists(c.path), c.exists);
        EXPECT_EQ(globalIsPathExist(c.path), c.exists);
        // Nothing there (dangling links included) is deletable; so is everything in our own folder.
        EXPECT_TRUE(globalIsDeletablePath(c.path));
        EXPECT_EQ(globalIsWritableDirPath(c.path), c.exists);
    }
}

TEST(FileQueries, FileSizeIsTheItemsOwnSizeOrZero)
{
    ScratchFolder dir;
    dir.file("file.txt", "12345");
    dir.folder("folder");
    const std::string target = dir.path("file.txt");
    dir.link(target, "link");
    struct stat folderStat {};
    ASSERT_EQ(::lstat(dir.path("folder").c_str(), &folderStat), 0);
    const qint64 folderEntrySize = folderStat.st_size;

    struct Case {
        const char* what;
        QString path;
        qint64 size;
    };
    const Case cases[] = {
        {"file", dir.at("file.txt"), 5},
        {"link describes itself", dir.at("link"), qint64(target.size())},
        {"folder", dir.at("folder"), folderEntrySize},
        {"missing path", dir.at("missing"), 0},
        {"empty path", QString(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(globalGetFileSize(c.path), c.size);
    }
}

TEST(FileQueries, DeletableAndWritableFollowTheAccessAnswer)
{
    ScratchFolder dir;
    dir.file("a.txt");
    {
        FakeAccessQuery deny(0);
        EXPECT_FALSE(globalIsDeletablePath(dir.at("a.txt")));
        // Deleting is a right on the folder that holds the item.
        ASSERT_FALSE(deny.asked.isEmpty());
        EXPECT_EQ(deny.asked.first(), dir.at());
        EXPECT_EQ(deny.lastRights, platform::AccessQuery::MayWrite | platform::AccessQuery::MaySearch);
        EXPECT_FALSE(globalIsWritableDirPath(dir.at("a.txt")));
        EXPECT_FALSE(globalIsAllFilesDeletable({dir.at("missing"), dir.at("a.txt")}));
        // Nothing there: no question is asked at all.
        deny.asked.clear();
        EXPECT_TRUE(globalIsDeletablePath(dir.at("missing")));
        EXPECT_TRUE(deny.asked.isEmpty());
    }
    EXPECT_TRUE(globalIsAllFilesDeletable({}));
    EXPECT_TRUE(globalIsAllFilesDeletable({dir.at("missing"), dir.at("a.txt")}));
    EXPECT_TRUE(globalIsWritableDirPath(dir.at("a.txt")));  // a writable regular file
    EXPECT_FALSE(globalIsDeletablePath(QStringLiteral("/")));
}

TEST(FileQueries, AllFilesDeletableStopsAtTheFirstRefusal)
{
    ScratchFolder dir;
    dir.folder("a");
    dir.folder("b");
    dir.file("a/x");
    dir.file("b/y");
    FakeAccessQuery deny(0);
    EXPECT_FALSE(globalIsAllFilesDeletable({dir.at("a/x"), dir.at("b/y")}));
    EXPECT_EQ(deny.asked, QStringList{dir.at("a")});
}

TEST(FileQueries, SamePathIsTheSameCleanedAbsolutePath)
{
    struct Case {
        QString a, b;
        bool same;
    };
    const QString cwd = QDir::currentPath();
    const Case cases[] = {
        {"/home/me/x", "/home/me/x/", true},
        {"/", "/", true},
        {"/home/me/x", "/home/me/x//", true},
        {"/home/me/./y/../x", "/home/me/x", true},
        {"/home/me/X", "/home/me/x", false},          // names are case-sensitive
        {"/home/me/caf\u00e9", "/home/me/cafe\u0301", false},  // and not normalised
        {"relative", cwd + "/relative", true},
        {"", "", false},
        {"/a", "", false},
        {"", "/a", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.a + " | " + c.b).toStdString());
        EXPECT_EQ(globalIsTheSamePath(c.a, c.b), c.same);
        EXPECT_EQ(globalIsTheSamePath(c.b, c.a), c.same);
    }
}

TEST(FileQueries, SameDirectoryIgnoresATrailingSlash)
{
    struct Case {
        QString a, b;
        bool same;
    };
    const Case cases[] = {
        {"", "", false},
        {"/home/me", "", false},
        {"/home/me/", "/home/me", true},
        {"/home/me", "/home/me", true},
        {"/home/me", "/home/you", false},
        {"/home/me/Docs", "/home/me/docs", false},  // folder names are case-sensitive
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.a + " | " + c.b).toStdString());
        EXPECT_EQ(globalIsSameDirectory(c.a, c.b), c.same);
        EXPECT_EQ(globalIsSameDirectory(c.b, c.a), c.same);
    }
}

// In a sticky folder (like /tmp) only the owner of an item or of the folder may remove it,
// although everybody may write to the folder.
TEST(FileQueries, StickyFoldersProtectOtherUsersItems)
{
    brambole::test::ReachableDir reach;
    const std::string sticky = reach.folder("sticky", 01777);
    std::ofstream(sticky + "/theirs.txt") << "x";
    const bool childIsStranger = ::geteuid() == 0;  // otherwise "theirs" is the child's own
    const int status = brambole::test::runUnprivileged([&] {
        const QString mine = QString::fromStdString(sticky + "/mine.txt");
        std::ofstream(mine.toStdString()) << "y";
        if (!globalIsDeletablePath(mine))
            return 1;
        if (!childIsStranger)
            return 0;
        return globalIsDeletablePath(QString::fromStdString(sticky + "/theirs.txt")) ? 2 : 0;
    });
    EXPECT_EQ(status, 0);
}
