/*
 * Tests two checks: globalCheckAccessPermission, which tells whether a folder can be read or
 * written, and globalPanelShouldEnable, which turns the root and some system folders away.
 * FakeAccessQuery sets the rights reported for its lifetime. ScratchFolder gives each test an
 * empty folder of its own. The last test uses ReachableDir and runUnprivileged to see real
 * permissions from a process without root. The expectations require that only existing folders
 * pass, that the rights decide reading, and that a probe may confirm writing but must leave the
 * folder as it found it.
 */
#include "services/access_check.h"

#include "fake_access_query.h"
#include "fs_fixture.h"
#include "support/unprivileged_child.h"

#include <gtest/gtest.h>

#include <QDir>

#include <filesystem>
#include <sys/stat.h>

using brambole::test::ScratchFolder;
using platform::AccessQuery;

namespace {

// Each path expectation below runs once for every access kind, so no kind can treat a path
// differently unseen.
constexpr ReadWriteAccess kAllKinds[] = {ReadWriteAccess::readOnly, ReadWriteAccess::writeOnly,
                                         ReadWriteAccess::readAndWrite};

// Hidden and system entries are listed too, so a leftover probe with a dot name would still make
// the folder look non-empty.
QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

}  // namespace

// The empty path, a plain file, a missing name and a dangling symlink fail for all three kinds,
// and only the real folder passes.
TEST(AccessCheck, OnlyExistingFoldersPass)
{
    ScratchFolder dir;
    dir.file("file.txt");
    dir.link(dir.path("nowhere"), "dangling");
    FakeAccessQuery query(kAllRights);
    for (ReadWriteAccess kind : kAllKinds) {
        EXPECT_FALSE(globalCheckAccessPermission(QString(), kind));
        EXPECT_FALSE(globalCheckAccessPermission(dir.at("file.txt"), kind));
        EXPECT_FALSE(globalCheckAccessPermission(dir.at("missing"), kind));
        EXPECT_FALSE(globalCheckAccessPermission(dir.at("dangling"), kind));
        EXPECT_TRUE(globalCheckAccessPermission(dir.at(), kind));
    }
    // Only the folder itself may reach the rights query, so every other path must be turned away
    // before any rights are asked for.
    EXPECT_TRUE(query.asked.count(dir.at()) > 0);
    EXPECT_EQ(query.asked.count(), query.asked.count(dir.at()));  // nothing else was asked about
}

TEST(AccessCheck, AnswersFollowTheRights)
{
    ScratchFolder dir;
    struct Case {
        const char* what;
        int granted;
        bool readOnly, write;
    };
    // The folder itself accepts files, so "write" denied by the rights passes through the probe.
    const Case cases[] = {
        {"everything", kAllRights, true, true},
        {"read and search only", AccessQuery::MayRead | AccessQuery::MaySearch, true, true},
        {"unreadable but writable", AccessQuery::MayWrite | AccessQuery::MaySearch, false, false},
        {"readable but not searchable", AccessQuery::MayRead | AccessQuery::MayWrite, false, false},
        {"nothing", 0, false, false},
    };
    // Each case gets a fresh fake, so the rights from one row never carry over into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeAccessQuery query(c.granted);
        EXPECT_EQ(globalCheckAccessPermission(dir.at(), ReadWriteAccess::readOnly), c.readOnly);
        EXPECT_EQ(globalCheckAccessPermission(dir.at(), ReadWriteAccess::writeOnly), c.write);
        // readAndWrite must give the same answer as writeOnly; reading still rests on the read and
        // search rights in the rows above.
        EXPECT_EQ(globalCheckAccessPermission(dir.at(), ReadWriteAccess::readAndWrite), c.write);
        // A trailing slash must not change the answer.
        EXPECT_EQ(globalCheckAccessPermission(dir.at() + "/", ReadWriteAccess::readAndWrite), c.write);
        // The folder must be empty after every row, so any probe made to confirm writing was
        // removed.
        EXPECT_TRUE(entriesOf(dir.at()).isEmpty()) << entriesOf(dir.at()).join(' ').toStdString();
    }
}

// A probe never touches an item of the old probe name, and leaves nothing behind.
TEST(AccessCheck, ProbeLeavesExistingItemsAlone)
{
    ScratchFolder dir;
    // One file is named exactly kAccessProbePrefix and one folder is that prefix plus " 2", so a
    // probe must choose yet another name.
    dir.file(kAccessProbePrefix, "user data");
    dir.folder(std::string(kAccessProbePrefix) + " 2");
    FakeAccessQuery query(AccessQuery::MayRead | AccessQuery::MaySearch);
    EXPECT_TRUE(globalCheckAccessPermission(dir.at(), ReadWriteAccess::readAndWrite));
    // The file keeps its contents and the count stays at two, so nothing was overwritten and the
    // probe is gone.
    EXPECT_EQ(dir.read(kAccessProbePrefix), "user data");
    EXPECT_EQ(entriesOf(dir.at()).size(), 2);
}

// Real denial, seen by an unprivileged process.
TEST(AccessCheck, PermissionsDenyForReal)
{
    // The folders are made with modes 0777, 0555 and 0 so that a process without root sees each
    // mode applied.
    brambole::test::ReachableDir reach;
    const std::string open = reach.folder("open", 0777);
    const std::string readOnly = reach.folder("read-only", 0555);
    const std::string closed = reach.folder("closed", 0);
    // The child's status names the first step that failed: 1 the open folder, 2 the read-only
    // folder, 3 the closed folder, 4 the case with faked rights; 0 means all passed.
    const int status = brambole::test::runUnprivileged([&] {
        const auto check = [](const std::string& d, ReadWriteAccess kind) {
            return globalCheckAccessPermission(QString::fromStdString(d), kind);
        };
        if (!check(open, ReadWriteAccess::readAndWrite) || !check(open, ReadWriteAccess::readOnly))
            return 1;
        if (!check(readOnly, ReadWriteAccess::readOnly) || check(readOnly, ReadWriteAccess::readAndWrite)
            || check(readOnly, ReadWriteAccess::writeOnly))
            return 2;
        if (check(closed, ReadWriteAccess::readOnly) || check(closed, ReadWriteAccess::readAndWrite))
            return 3;
        // When the kernel says "writable", no probe is made: a folder that would refuse one still passes.
        FakeAccessQuery query(kAllRights);
        // With rights faked to all, the 0555 folder passes readAndWrite, because the answer comes
        // from the query and no probe ever tests the folder.
        return check(readOnly, ReadWriteAccess::readAndWrite) ? 0 : 4;
    });
    EXPECT_EQ(status, 0);
    // The checks on the open folder, which really accepts files, must not have left a probe in it.
    EXPECT_TRUE(std::filesystem::is_empty(open));
}

TEST(AccessCheck, PanelsRefuseTheRootAndTheSystemFolders)
{
    struct Case {
        const char* path;
        bool enabled;
    };
    // Only the root and the top-level /Applications, /Library and /System are turned away, in any
    // letter case and with a trailing slash; their subfolders and other folders such as /usr stay
    // allowed.
    const Case cases[] = {
        {"/", false},           {"/Applications", false}, {"/library", false},       {"/SYSTEM", false},
        {"/System/", false},    {"/System/Library", true}, {"/Applications/x", true}, {"/home/me", true},
        {"/usr", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(globalPanelShouldEnable(QString::fromUtf8(c.path)), c.enabled);
    }
}
