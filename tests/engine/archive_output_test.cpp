#include "engine/archive_output.h"
#include "engine/source_scanner.h"

#include "engine_test_util.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using brambole::engine::ArchiveOutput;
using brambole::engine::DiskName;
using brambole::engine::NameItem;
using brambole::engine::Recursion;
using brambole::engine::SourceScanner;
using brambole::engine::splitDiskName;
using brambole::test::folderNames;

namespace {

}  // namespace

// The 7z writer's pattern: write everything, seek back to 0, rewrite the start header.
TEST(ArchiveOutput, VolumesFormOneSeekableRange)
{
    fs::path dir = brambole::test::makeScratchDir("out");
    std::string data;
    for (int i = 0; i < 2500; ++i)
        data += static_cast<char>('a' + i % 26);
    ArchiveOutput out((dir / "x.7z").string(), 1000);
    std::string error;
    ASSERT_TRUE(out.create(error)) << error;
    ASSERT_TRUE(out.write("HEADER", 6, error));
    ASSERT_TRUE(out.write(data.data(), data.size(), error));
    uint64_t pos = 0;
    ASSERT_TRUE(out.seek(0, 0, pos));
    EXPECT_EQ(pos, 0u);
    ASSERT_TRUE(out.write("header", 6, error));
    ASSERT_TRUE(out.seek(0, 2, pos));
    EXPECT_EQ(pos, 2506u);
    // Nothing has its real name before the commit.
    EXPECT_FALSE(fs::exists(dir / "x.7z.001"));
    ASSERT_TRUE(out.commit(false, error)) << error;
    EXPECT_EQ(folderNames(dir), (std::vector<std::string>{"x.7z.001", "x.7z.002", "x.7z.003"}));
    std::string joined = brambole::test::readWholeFile(dir / "x.7z.001") + brambole::test::readWholeFile(dir / "x.7z.002") + brambole::test::readWholeFile(dir / "x.7z.003");
    EXPECT_EQ(joined, "header" + data);
    EXPECT_EQ(fs::file_size(dir / "x.7z.003"), 506u);
}

TEST(ArchiveOutput, SetSizeDropsAndCutsVolumes)
{
    fs::path dir = brambole::test::makeScratchDir("out");
    ArchiveOutput out((dir / "x.zip").string(), 100);
    std::string error, block(350, 'z');
    ASSERT_TRUE(out.create(error));
    ASSERT_TRUE(out.write(block.data(), block.size(), error));
    ASSERT_TRUE(out.setSize(150, error));
    ASSERT_TRUE(out.commit(false, error));
    EXPECT_EQ(folderNames(dir), (std::vector<std::string>{"x.zip.001", "x.zip.002"}));
    EXPECT_EQ(fs::file_size(dir / "x.zip.002"), 50u);
}

TEST(ArchiveOutput, DiscardAndFailedCommitLeaveNothing)
{
    fs::path dir = brambole::test::makeScratchDir("out");
    {
        ArchiveOutput out((dir / "a.7z").string(), 10);
        std::string error;
        ASSERT_TRUE(out.create(error));
        ASSERT_TRUE(out.write("0123456789abcdefghij", 20, error));
        EXPECT_EQ(folderNames(dir).size(), 2u);  // two temporary volumes
    }  // destroyed without commit: a cancelled command
    EXPECT_TRUE(folderNames(dir).empty());

    // A volume name that already exists: the commit fails and takes back the names it gave.
    std::ofstream(dir / "b.7z.002") << "someone else's";
    ArchiveOutput out((dir / "b.7z").string(), 10);
    std::string error;
    ASSERT_TRUE(out.create(error));
    ASSERT_TRUE(out.write("0123456789abcdefghijXY", 22, error));
    EXPECT_FALSE(out.commit(false, error));
    EXPECT_EQ(folderNames(dir), std::vector<std::string>{"b.7z.002"});
    EXPECT_EQ(brambole::test::readWholeFile(dir / "b.7z.002"), "someone else's");
}

// The archive's folders that are missing are made for it; they go with an archive that is not
// committed, but a folder that something else has been put in by then stays, and so does one that
// existed before.
TEST(ArchiveOutput, MissingFoldersAreMadeAndGoWithAnArchiveNotCommitted)
{
    const fs::path dir = brambole::test::makeScratchDir("out-folders");
    fs::create_directories(dir / "was");
    std::string error;
    {
        ArchiveOutput out((dir / "was/new/deeper/a.7z").string(), 0);
        ASSERT_TRUE(out.create(error)) << error;
        EXPECT_TRUE(fs::is_directory(dir / "was/new/deeper"));
    }
    EXPECT_EQ(folderNames(dir), std::vector<std::string>{"was"});
    EXPECT_TRUE(folderNames(dir / "was").empty());
    {
        ArchiveOutput out((dir / "new/other/a.7z").string(), 0);
        ASSERT_TRUE(out.create(error)) << error;
        std::ofstream(dir / "new/someone-elses.txt") << "kept";
    }
    EXPECT_EQ(folderNames(dir / "new"), std::vector<std::string>{"someone-elses.txt"});

    // A commit that fails takes the folders back too: here the volumes' names are one character too
    // long for the file system, which the temporary names (cut short) were not.
    {
        ArchiveOutput out((dir / "long/new" / std::string(252, 'x')).string(), 10);
        ASSERT_TRUE(out.create(error)) << error;
        ASSERT_TRUE(out.write("0123456789abc", 13, error));
        EXPECT_FALSE(out.commit(false, error));
    }
    EXPECT_FALSE(fs::exists(dir / "long"));

    ArchiveOutput out((dir / "made/for/it/a.7z").string(), 10);
    ASSERT_TRUE(out.create(error)) << error;
    ASSERT_TRUE(out.write("0123456789abc", 13, error));
    ASSERT_TRUE(out.commit(false, error)) << error;
    EXPECT_EQ(folderNames(dir / "made/for/it"), (std::vector<std::string>{"a.7z.001", "a.7z.002"}));
}

TEST(ArchiveOutput, NewArchiveNeverReplacesButUpdateDoes)
{
    fs::path dir = brambole::test::makeScratchDir("out");
    std::ofstream(dir / "a.zip") << "old";
    {
        ArchiveOutput out((dir / "a.zip").string(), 0);
        std::string error;
        ASSERT_TRUE(out.create(error));
        ASSERT_TRUE(out.write("new", 3, error));
        EXPECT_FALSE(out.commit(false, error));
        EXPECT_EQ(brambole::test::readWholeFile(dir / "a.zip"), "old");
    }
    ::chmod((dir / "a.zip").c_str(), 0604);
    ArchiveOutput out((dir / "a.zip").string(), 0);
    std::string error;
    ASSERT_TRUE(out.create(error));
    ASSERT_TRUE(out.write("new", 3, error));
    ASSERT_TRUE(out.commit(true, error)) << error;
    EXPECT_EQ(brambole::test::readWholeFile(dir / "a.zip"), "new");
    struct stat st;
    ASSERT_EQ(::stat((dir / "a.zip").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0604u);
    EXPECT_EQ(folderNames(dir), std::vector<std::string>{"a.zip"});
}

// Where a source name applies from and the path its item is stored by, as the reference command has
// them: a relative name keeps its folders, a name with "." or ".." parts or an absolute one keeps what
// follows its last folder, and a name that ends with one is that folder's contents.
TEST(SourceScanner, StoredPathsFollowTheReferenceCommand)
{
    struct Case {
        const char* name;
        const char* prefix;
        const char* stored;  // "" for the folder's contents
    };
    const Case cases[] = {
        {"a/b/c", "", "a/b/c"},     {"./b", "./", "b"},           {"../a/b/c", "../a/b/", "c"},
        {"b/../b/c", "b/../b/", "c"}, {"/abs/dir", "/abs/", "dir"}, {"dir/", "", "dir"},
        {".", "./", ""},            {"d/.", "d/./", ""},          {"d/e/..", "d/e/../", ""},
        {"./d/b.txt", "./d/", "b.txt"}, {"../*/b.txt", "../", "*/b.txt"}, {"/abs/*.txt", "/abs/", "*.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DiskName split = splitDiskName(NameItem{c.name}, Recursion::Default);
        EXPECT_EQ(split.prefix, c.prefix);
        std::string stored;
        if (!split.universal) {
            for (const auto* parts : {&split.pattern.fixed, &split.pattern.parts})
                for (const std::string& part : *parts)
                    stored += (stored.empty() ? "" : "/") + part;
        }
        EXPECT_EQ(stored, c.stored);
    }
}

TEST(SourceScanner, LinksAreTakenAsLinksAndProblemsAreWarnings)
{
    fs::path dir = brambole::test::makeScratchDir("scan");
    fs::create_directories(dir / "src/sub");
    std::ofstream(dir / "src/sub/f.txt") << "12345";
    std::ofstream(dir / "src/g.c") << "1";
    fs::create_symlink("/etc", dir / "src/etc-link");
    fs::create_symlink("missing", dir / "src/dangling");
    ::chmod((dir / "src/sub/f.txt").c_str(), 0640);

    SourceScanner scanner;
    ASSERT_TRUE(scanner.scan({NameItem{(dir / "src").string()}, NameItem{(dir / "nope").string()}}, {},
                             Recursion::Default));
    std::vector<std::string> stored;
    for (const auto& item : scanner.items()) {
        stored.push_back(item.archivePath);
        if (item.archivePath == "src/etc-link") {
            EXPECT_TRUE(item.isLink());
            EXPECT_EQ(item.linkTarget, "/etc");
        }
        if (item.archivePath == "src/sub/f.txt") {
            EXPECT_EQ(item.mode & 0777, 0640u);
        }
    }
    EXPECT_EQ(stored, (std::vector<std::string>{"src", "src/dangling", "src/etc-link", "src/g.c", "src/sub",
                                                "src/sub/f.txt"}));
    ASSERT_EQ(scanner.warnings().size(), 1u);
    EXPECT_NE(scanner.warnings()[0].find("nope"), std::string::npos);
}

TEST(SourceScanner, WildcardsUnlessLiteralAndCancel)
{
    fs::path dir = brambole::test::makeScratchDir("scan");
    fs::create_directories(dir / "d/deep");
    std::ofstream(dir / "d/a.txt") << "a";
    std::ofstream(dir / "d/deep/b.txt") << "b";
    std::ofstream(dir / "d/*.txt") << "star";

    const NameItem pattern{(dir / "d/*.txt").string()};
    SourceScanner plain;
    ASSERT_TRUE(plain.scan({pattern}, {}, Recursion::Default));
    EXPECT_EQ(plain.items().size(), 2u);  // a.txt and the file named "*.txt"

    SourceScanner recursive;
    ASSERT_TRUE(recursive.scan({pattern}, {}, Recursion::Recursive));
    EXPECT_EQ(recursive.items().size(), 3u);

    SourceScanner literal;
    ASSERT_TRUE(literal.scan({NameItem{pattern.name, true}}, {}, Recursion::Default));
    ASSERT_EQ(literal.items().size(), 1u);
    EXPECT_EQ(literal.items()[0].archivePath, "*.txt");

    int calls = 0;
    SourceScanner cancelled([&](uint64_t) { return ++calls < 2; });
    EXPECT_FALSE(cancelled.scan({NameItem{(dir / "d").string()}}, {}, Recursion::Default));
    EXPECT_EQ(calls, 2);
}
