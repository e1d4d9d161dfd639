#include "services/file_queries.h"

#include "fs_fixture.h"
#include "fake_access_query.h"
#include "support/unprivileged_child.h"

#include <gtest/gtest.h>

#include <QDir>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <vector>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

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

namespace {

// An access list that lets "nobody" read a file its mode keeps from everyone but its owner: the
// kernel's own (binary) form of "user::rw-, user:nobody:r--, group::---, mask::r--, other::---".
bool letNobodyReadThroughAnAcl(const std::string& path)
{
    struct Entry {
        uint16_t tag, perm;
        uint32_t id;
    };
    constexpr uint32_t kUndefined = 0xFFFFFFFFu;
    const Entry entries[] = {{0x01, 6, kUndefined}, {0x02, 4, brambole::test::kNobodyId}, {0x04, 0, kUndefined},
                             {0x10, 4, kUndefined}, {0x20, 0, kUndefined}};
    std::vector<unsigned char> acl{2, 0, 0, 0};  // the format's version, little-endian as every field
    for (const Entry& e : entries) {
        const unsigned char bytes[8] = {static_cast<unsigned char>(e.tag),      static_cast<unsigned char>(e.tag >> 8),
                                        static_cast<unsigned char>(e.perm),     static_cast<unsigned char>(e.perm >> 8),
                                        static_cast<unsigned char>(e.id),       static_cast<unsigned char>(e.id >> 8),
                                        static_cast<unsigned char>(e.id >> 16), static_cast<unsigned char>(e.id >> 24)};
        acl.insert(acl.end(), bytes, bytes + 8);
    }
    return ::setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
}

// Makes this process's access checks lie as some container sandboxes do: faccessat2 answers "not
// permitted" for every path, while opening and reading go on as before. False when no filter could be
// installed.
bool makeAccessChecksLie()
{
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_faccessat2, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

}  // namespace

// A file is unreadable exactly when opening it for reading is refused: the engine's open meets the
// same answer. A file the user reads through its group or an access list is readable, and so is every
// file its open would read where the access check says otherwise.
TEST(FileQueries, AnUnreadableFileIsOneWhoseOpenIsRefused)
{
    brambole::test::ReachableDir reach;
    const std::string dir = reach.folder("files", 0755);
    struct Case {
        const char* what;
        std::string path;
        mode_t mode;
        bool unreadable;
    };
    std::vector<Case> cases = {
        {"readable by everyone", dir + "/open.zip", 0644, false},
        // Mode 000 keeps out everyone but root, its owner too.
        {"mode 000", dir + "/closed.zip", 0000, true},
    };
    // Only root can give a file to the child's group or let another user in through an access list.
    const bool childIsStranger = ::geteuid() == 0;
    if (childIsStranger) {
        cases.push_back({"readable through its group", dir + "/group.zip", 0040, false});
        cases.push_back({"readable through an access list", dir + "/acl.zip", 0600, false});
    }
    bool aclMade = false;
    for (const Case& c : cases) {
        std::ofstream(c.path) << "PK";
        ASSERT_EQ(::chmod(c.path.c_str(), c.mode), 0) << c.what;
    }
    if (childIsStranger) {
        ASSERT_EQ(::chown((dir + "/group.zip").c_str(), 0, brambole::test::kNobodyId), 0);
        aclMade = letNobodyReadThroughAnAcl(dir + "/acl.zip");
        if (!aclMade)
            std::erase_if(cases, [](const Case& c) { return c.path.ends_with("/acl.zip"); });
    }

    const int status = brambole::test::runUnprivileged([&] {
        int failures = 0;
        const auto check = [&](int bit) {
            for (const Case& c : cases)
                if (globalIsUnreadableFile(QString::fromStdString(c.path)) != c.unreadable)
                    failures |= bit;
        };
        check(1);
        if (makeAccessChecksLie())
            check(2);
        return failures;
    });
    EXPECT_EQ(status, 0) << "1: as the kernel answers; 2: where the access check lies"
                         << (aclMade ? "" : " (no access list could be made here)");
}
