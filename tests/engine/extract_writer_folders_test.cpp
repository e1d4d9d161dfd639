#include "engine/extract_writer.h"

#include "engine_test_util.h"
#include "extract_writer_fixtures.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using brambole::engine::ExtractItem;
using brambole::engine::ExtractWriter;
using brambole::engine::ExistingFiles;
using brambole::test::snapshot;
using namespace brambole::test::writer;

TEST(ExtractWriter, ModesAndTimesIncludingReadOnlyFolders)
{
    Sandbox box;
    ExtractWriter w(box.dest.string(), ExistingFiles::Refuse);
    std::string error;
    ASSERT_TRUE(w.open(error));
    ExtractItem dir;
    dir.path = "ro";
    dir.isDir = true;
    dir.hasMode = true;
    dir.mode = S_IFDIR | 0555;
    dir.hasMTime = true;
    dir.mtime = {1000000000, 123456700};
    put(w, dir);
    ExtractItem file = fileItem("ro/run.sh");
    file.hasMode = true;
    file.mode = S_IFREG | 04755;  // set-user-id is not applied
    file.hasMTime = true;
    file.mtime = {1200000000, 5};
    EXPECT_EQ(put(w, file, "#!/bin/sh\n"), ExtractWriter::Begin::Ok);
    ExtractItem ro = fileItem("ro/readonly");
    ro.readOnly = true;
    put(w, ro);
    w.finish();
    struct stat st;
    ASSERT_EQ(::stat((box.dest / "ro/run.sh").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    EXPECT_EQ(st.st_mtim.tv_sec, 1200000000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 5);
    ASSERT_EQ(::stat((box.dest / "ro/readonly").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u);
    // The owner keeps writing the folder stored as read-only.
    ASSERT_EQ(::stat((box.dest / "ro").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 123456700);
    fs::permissions(box.dest / "ro", fs::perms::owner_all);
}

TEST(ExtractWriter, StoredModesStayUnderTheUserMask)
{
    const mode_t saved = ::umask(027);
    Sandbox box;
    ExtractWriter w(box.dest.string(), ExistingFiles::Refuse);
    std::string error;
    ASSERT_TRUE(w.open(error));
    ExtractItem dir;
    dir.path = "open";
    dir.isDir = true;
    dir.hasMode = true;
    dir.mode = S_IFDIR | 0777;
    put(w, dir);
    ExtractItem file = fileItem("open/everyone");
    file.hasMode = true;
    file.mode = S_IFREG | 0777;
    put(w, file);
    w.finish();
    ::umask(saved);
    struct stat st;
    ASSERT_EQ(::stat((box.dest / "open/everyone").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0750u);
    ASSERT_EQ(::stat((box.dest / "open").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0750u);
}

TEST(ExtractWriter, ManyFoldersBeyondTheDescriptorCache)
{
    Sandbox box;
    ExtractWriter w(box.dest.string(), ExistingFiles::Refuse);
    std::string error;
    ASSERT_TRUE(w.open(error));
    for (int i = 0; i < 1500; ++i)
        ASSERT_EQ(put(w, fileItem("d" + std::to_string(i % 700) + "/s/f" + std::to_string(i)), "x"),
                  ExtractWriter::Begin::Ok);
    w.finish();
    EXPECT_TRUE(fs::exists(box.dest / "d699/s/f1399"));
}

TEST(ExtractWriter, FolderNestingTensOfThousandsDeep)
{
    // One item can name a path far deeper than any real tree; opening its folders must not take
    // stack or memory in proportion to the depth squared.
    Sandbox box;
    ExtractWriter w(box.dest.string(), ExistingFiles::Refuse);
    std::string error;
    ASSERT_TRUE(w.open(error));
    std::string deep;
    for (int i = 0; i < 40000; ++i)
        deep += "d/";
    ASSERT_EQ(put(w, fileItem(deep + "f"), "deep"), ExtractWriter::Begin::Ok);
    w.finish();
    struct stat st;
    EXPECT_EQ(::lstat((box.dest / "d/d/d").c_str(), &st), 0);
    // The scratch cleanup works with whole paths, too long for this tree: fold it up from the top.
    const int dest = ::open(box.dest.c_str(), O_RDONLY | O_DIRECTORY);
    while (::renameat(dest, "d/d", dest, "up") == 0 && ::unlinkat(dest, "d", AT_REMOVEDIR) == 0)
        ::renameat(dest, "up", dest, "d");
    ::close(dest);
}

// Folder modes and times land on every folder of a chain far deeper than the descriptors the writer
// keeps open at once, on the branches that leave it at several depths, and on a folder stored twice
// (the later item wins what it sets); a folder with no item of its own keeps what the system gave it.
TEST(ExtractWriter, FolderAttributesOfDeepChainsAndBranches)
{
    Sandbox box;
    ExtractWriter w(box.dest.string(), ExistingFiles::Refuse);
    std::string error;
    ASSERT_TRUE(w.open(error));
    const auto folder = [](const std::string& path, uint32_t mode, time_t seconds) {
        ExtractItem dir;
        dir.path = path;
        dir.isDir = true;
        dir.hasMode = mode != 0;
        dir.mode = S_IFDIR | mode;
        dir.hasMTime = seconds != 0;
        dir.mtime = {seconds, 0};
        return dir;
    };
    constexpr int kDepth = 300;
    std::string path;
    for (int level = 1; level <= kDepth; ++level) {
        path += (level > 1 ? "/d" : "d");
        ASSERT_EQ(put(w, folder(path, 0750, 1000000 + level)), ExtractWriter::Begin::Ok);
        if (level % 97 == 0) {
            ASSERT_EQ(put(w, folder(path + "/side", 0700, 2000000 + level)), ExtractWriter::Begin::Ok);
        }
    }
    ASSERT_EQ(put(w, fileItem("plain/inner/f"), "x"), ExtractWriter::Begin::Ok);
    ASSERT_EQ(put(w, folder("plain/inner", 0, 3000000)), ExtractWriter::Begin::Ok);
    ASSERT_EQ(put(w, folder("d/d", 0700, 0)), ExtractWriter::Begin::Ok);
    w.finish();

    const int dest = ::open(box.dest.c_str(), O_RDONLY | O_DIRECTORY);
    int fd = ::dup(dest);
    struct stat st;
    for (int level = 1; level <= kDepth; ++level) {
        SCOPED_TRACE(level);
        ASSERT_EQ(::fstatat(fd, "d", &st, AT_SYMLINK_NOFOLLOW), 0);
        EXPECT_EQ(st.st_mtim.tv_sec, 1000000 + level);
        EXPECT_EQ(st.st_mode & 07777, level == 2 ? 0700u : 0750u);
        if (level % 97 == 0) {
            ASSERT_EQ(::fstatat(fd, "d/side", &st, AT_SYMLINK_NOFOLLOW), 0);
            EXPECT_EQ(st.st_mtim.tv_sec, 2000000 + level);
            EXPECT_EQ(st.st_mode & 07777, 0700u);
        }
        const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
    }
    ::close(fd);
    ASSERT_EQ(::fstatat(dest, "plain/inner", &st, 0), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 3000000);
    ASSERT_EQ(::fstatat(dest, "plain", &st, 0), 0);
    EXPECT_GT(st.st_mtim.tv_sec, 3000000);
    ::close(dest);
}

// A folder an anti-item removed is made again for a later item of its path, not written into where
// it no longer stands (the writer keeps the folders it opened).
TEST(ExtractWriter, AFolderRemovedByAnAntiItemIsMadeAgain)
{
    Sandbox s;
    ExtractWriter w(s.dest.string(), ExistingFiles::Replace);
    std::string error;
    ASSERT_TRUE(w.open(error)) << error;
    ExtractItem folder = fileItem("d/e");
    folder.isDir = true;
    ASSERT_EQ(w.begin(folder), ExtractWriter::Begin::Ok);
    ASSERT_EQ(put(w, fileItem("d/e/a.txt")), ExtractWriter::Begin::Ok);
    EXPECT_EQ(w.remove(fileItem("d/e/a.txt")), ExtractWriter::Begin::Ok);
    folder.path = "d";
    EXPECT_EQ(w.remove(folder), ExtractWriter::Begin::Ok) << "not empty: stays";
    folder.path = "d/e";
    EXPECT_EQ(w.remove(folder), ExtractWriter::Begin::Ok);
    EXPECT_FALSE(fs::exists(s.dest / "d/e"));
    ASSERT_EQ(put(w, fileItem("d/e/b.txt"), "again"), ExtractWriter::Begin::Ok);
    w.finish();
    EXPECT_EQ(snapshot(s.dest), "d\nd/e\nd/e/b.txt = again\n");
}
