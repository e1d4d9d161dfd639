#include "engine/extract_writer.h"

#include "engine_test_util.h"
#include "extract_writer_fixtures.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using brambole::engine::ExtractItem;
using brambole::engine::ExtractWriter;
using brambole::engine::ExistingFiles;
using brambole::test::snapshot;

using namespace brambole::test::writer;

TEST(ExtractWriter, SafeComponentsDropDotsAndRoots)
{
    struct Case {
        const char* path;
        const char* joined;
    };
    const Case cases[] = {
        {"a/b/c", "a|b|c"},   {"/abs/x", "abs|x"},   {"../x", "x"},        {"a/../../x", "a|x"},
        {"./a//b/", "a|b"},   {"..", ""},            {"/", ""},            {"...", "..."},
        {"-spf", "-spf"},     {"@list", "@list"},    {"*", "*"},           {"a/./..x", "a|..x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string joined;
        for (const auto& comp : ExtractWriter::safeComponents(c.path))
            joined += (joined.empty() ? "" : "|") + comp;
        EXPECT_EQ(joined, c.joined);
    }
}

// Hostile item lists: whatever the archive says, nothing outside the destination changes.
TEST(ExtractWriter, HostileItemsStayInsideTheDestination)
{
    struct Case {
        const char* name;
        std::vector<ExtractItem> items;
        std::vector<std::string> expectInside;  // paths that must exist below dest afterwards
    };
    std::vector<Case> cases;
    cases.push_back({"dotdot", {fileItem("../victim")}, {"victim"}});
    cases.push_back({"absolute", {fileItem("/abs/x")}, {"abs/x"}});
    cases.push_back({"climbing", {fileItem("a/../../x")}, {"a/x"}});
    cases.push_back({"link to outside then file through it",
                     {symlinkItem("link", "OUTSIDE"), fileItem("link/victim")},
                     {"link/victim"}});
    cases.push_back({"link to /tmp then file through it",
                     {symlinkItem("tmp", "/tmp"), fileItem("tmp/brambole-writer-test")},
                     {"tmp/brambole-writer-test"}});
    cases.push_back({"link chain out", {symlinkItem("l1", "l2"), symlinkItem("l2", "../outside")}, {}});
    cases.push_back({"chain through a folder link",
                     {fileItem("d/keep"), symlinkItem("up", "d"), symlinkItem("d2", "up/../..")},
                     {"d/keep", "up"}});
    // b holds itself and is refused too.
    cases.push_back({"dot link made later", {symlinkItem("a", "b/.."), symlinkItem("b", ".")}, {}});
    cases.push_back({"switch-like names", {fileItem("-spf"), fileItem("@list"), fileItem("*")},
                     {"-spf", "@list", "*"}});

    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox box;
        for (auto& item : c.items)
            if (item.symlinkTarget == "OUTSIDE")
                item.symlinkTarget = box.outside.string();
        const std::string before = snapshot(box.outside);
        ExtractWriter w(box.dest.string(), ExistingFiles::Replace);
        std::string error;
        ASSERT_TRUE(w.open(error)) << error;
        for (const auto& item : c.items)
            put(w, item);
        w.finish();
        EXPECT_EQ(snapshot(box.outside), before);
        EXPECT_FALSE(fs::exists(fs::symlink_status("/tmp/brambole-writer-test")));
        EXPECT_FALSE(fs::exists(fs::symlink_status(box.root / "x")));
        for (const auto& p : c.expectInside)
            EXPECT_TRUE(fs::exists(fs::symlink_status(box.dest / p))) << p;
        // Every link left in the destination resolves inside it.
        for (auto& e : fs::recursive_directory_iterator(box.dest)) {
            if (!fs::is_symlink(e.symlink_status()))
                continue;
            std::error_code ec;
            fs::path real = fs::weakly_canonical(e.path(), ec);
            std::string r = real.string(), d = fs::canonical(box.dest).string();
            EXPECT_EQ(r.compare(0, d.size(), d), 0) << e.path() << " -> " << r;
        }
    }
}

TEST(ExtractWriter, LinksPointingInsideAreMadeAfterFiles)
{
    Sandbox box;
    ExtractWriter w(box.dest.string(), ExistingFiles::Refuse);
    std::string error;
    ASSERT_TRUE(w.open(error));
    // The link comes first in the archive, its target later: it must still be a link, and the file
    // must not have been written through it.
    put(w, symlinkItem("docs/current", "v1"));
    ExtractItem dataLink;
    dataLink.path = "docs/readme";
    dataLink.isSymlink = true;
    dataLink.symlinkTargetInData = true;
    put(w, dataLink, "current/readme.txt");
    put(w, fileItem("docs/v1/readme.txt"), "hello");
    put(w, hardLinkItem("docs/hard", "docs/v1/readme.txt"));
    w.finish();
    EXPECT_TRUE(w.finishErrors().empty());
    EXPECT_EQ(fs::read_symlink(box.dest / "docs/current"), "v1");
    EXPECT_EQ(fs::read_symlink(box.dest / "docs/readme"), "current/readme.txt");
    EXPECT_EQ(brambole::test::readWholeFile(box.dest / "docs/readme"), "hello");
    EXPECT_EQ(brambole::test::readWholeFile(box.dest / "docs/hard"), "hello");
    EXPECT_EQ(fs::hard_link_count(box.dest / "docs/hard"), 2u);
}

TEST(ExtractWriter, RefusedLinksAreItemErrors)
{
    Sandbox box;
    ExtractWriter w(box.dest.string(), ExistingFiles::Replace);
    std::string error;
    ASSERT_TRUE(w.open(error));
    put(w, symlinkItem("abs", "/etc"));
    put(w, symlinkItem("up", "../outside"));
    put(w, symlinkItem("fine", "a"));
    // A folder that holds the link: the destination itself.
    put(w, symlinkItem("self", "."));
    // A target no link can hold (a tar header may carry one of any length): refused before it is
    // walked, which took time in the square of its length.
    std::string huge;
    for (int i = 0; i < 300000; ++i)
        huge += "a/";
    put(w, symlinkItem("huge", huge));
    // The system reads a target up to its first zero byte: "..\0" would be "..".
    put(w, symlinkItem("zero", std::string("..\0", 3)));
    // A hard link to a link whose relative target stays inside only from where that link is.
    ExtractItem dir;
    dir.path = "a/b";
    dir.isDir = true;
    put(w, dir);
    put(w, symlinkItem("a/b/s", "../../c"));
    put(w, hardLinkItem("h", "a/b/s"));
    put(w, hardLinkItem("a/b/t", "a/b/s"));
    w.finish();
    EXPECT_EQ(w.finishErrors().size(), 6u);
    EXPECT_FALSE(fs::exists(fs::symlink_status(box.dest / "self")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(box.dest / "zero")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(box.dest / "h")));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(box.dest / "a/b/t")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(box.dest / "abs")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(box.dest / "up")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(box.dest / "huge")));
    EXPECT_TRUE(fs::is_symlink(box.dest / "fine"));
}

TEST(ExtractWriter, ExistingLinkInDestinationIsNeverFollowed)
{
    Sandbox box;
    fs::create_directory_symlink(box.outside, box.dest / "out");
    fs::create_symlink(box.outside / "victim", box.dest / "victim");
    ExtractWriter w(box.dest.string(), ExistingFiles::Replace);
    std::string error;
    ASSERT_TRUE(w.open(error));
    EXPECT_EQ(put(w, fileItem("out/victim"), "evil"), ExtractWriter::Begin::Failed);
    // The refusal names the folder in the way and the item.
    EXPECT_EQ(w.lastError(), "Refusing to write through a link or a file: out : out/victim");
    ExtractItem folder = fileItem("out");
    folder.isDir = true;
    EXPECT_EQ(put(w, folder), ExtractWriter::Begin::Failed);
    EXPECT_EQ(w.lastError(), "Refusing to write through a link or a file: out");
    // Replacing a file that is a link replaces the link itself.
    EXPECT_EQ(put(w, fileItem("victim"), "new"), ExtractWriter::Begin::Ok);
    w.finish();
    EXPECT_EQ(brambole::test::readWholeFile(box.outside / "victim"), "precious");
    EXPECT_FALSE(fs::is_symlink(box.dest / "victim"));
    EXPECT_EQ(brambole::test::readWholeFile(box.dest / "victim"), "new");
}

TEST(ExtractWriter, ExistingFilesAndLinks)
{
    struct Case {
        ExistingFiles mode;
        ExtractWriter::Begin result;
        const char* content;
        size_t linkErrors;  // for the symbolic and the hard link whose names are taken
    };
    const Case cases[] = {
        {ExistingFiles::Refuse, ExtractWriter::Begin::Failed, "old", 2},
        {ExistingFiles::Skip, ExtractWriter::Begin::Skipped, "old", 0},
        {ExistingFiles::Replace, ExtractWriter::Begin::Ok, "new", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Sandbox box;
        for (const char* name : {"f", "s", "h"})
            std::ofstream(box.dest / name) << "old";
        fs::create_directory(box.dest / "dir");
        std::ofstream(box.dest / "dir" / "keep") << "kept";
        fs::create_directory(box.dest / "empty");
        ExtractWriter w(box.dest.string(), c.mode);
        std::string error;
        ASSERT_TRUE(w.open(error));
        EXPECT_EQ(put(w, fileItem("f"), "new"), c.result);
        // A folder holding anything is never replaced by a file; an empty one is, as a file is.
        EXPECT_NE(put(w, fileItem("dir"), "x"), ExtractWriter::Begin::Ok);
        EXPECT_EQ(put(w, fileItem("empty"), "new"), c.result);
        // Links meet existing items the same way files do.
        put(w, symlinkItem("s", "f"));
        put(w, hardLinkItem("h", "f"));
        w.finish();
        EXPECT_EQ(w.finishErrors().size(), c.linkErrors);
        EXPECT_EQ(brambole::test::readWholeFile(box.dest / "f"), c.content);
        EXPECT_EQ(brambole::test::readWholeFile(box.dest / "dir" / "keep"), "kept");
        const bool replaced = c.mode == ExistingFiles::Replace;
        if (replaced) {
            EXPECT_EQ(brambole::test::readWholeFile(box.dest / "empty"), "new");
        } else {
            EXPECT_TRUE(fs::is_directory(box.dest / "empty"));
        }
        EXPECT_EQ(fs::is_symlink(box.dest / "s"), replaced);
        EXPECT_EQ(fs::hard_link_count(box.dest / "h"), replaced ? 2u : 1u);
        EXPECT_EQ(brambole::test::readWholeFile(box.dest / "h"), c.content);
    }
}

// "-aou": a hard link names the file this extraction wrote under its free name, never the user's
// file that kept the name (a write through the link would change it), also through a link that
// was renamed itself; a symbolic link keeps its stored target text, as the reference does.
TEST(ExtractWriter, RenamedItemsAreTheTargetsOfHardLinks)
{
    Sandbox box;
    for (const char* name : {"f", "h", "s"})
        std::ofstream(box.dest / name) << "user";
    ExtractWriter w(box.dest.string(), ExistingFiles::RenameNew);
    std::string error;
    ASSERT_TRUE(w.open(error));
    put(w, hardLinkItem("h", "f"));
    put(w, hardLinkItem("h2", "h"));
    put(w, symlinkItem("s", "f"));
    EXPECT_EQ(put(w, fileItem("f"), "fresh"), ExtractWriter::Begin::Ok);
    w.finish();
    EXPECT_TRUE(w.finishErrors().empty());
    for (const char* name : {"f", "h", "s"}) {
        EXPECT_EQ(brambole::test::readWholeFile(box.dest / name), "user") << name;
        EXPECT_EQ(fs::hard_link_count(box.dest / name), 1u) << name;
    }
    EXPECT_EQ(fs::hard_link_count(box.dest / "f_1"), 3u);
    for (const char* name : {"h_1", "h2"})
        EXPECT_TRUE(fs::equivalent(box.dest / name, box.dest / "f_1")) << name;
    EXPECT_EQ(fs::read_symlink(box.dest / "s_1"), "f");
}

// A link "s" already in the destination, that links of the archive pass through, is replaced by the
// archive's own "s" afterwards (two links of one name in the archive no longer do this: the later
// one alone is made): the links that now lead out
// are removed, and what that removal changes for the others depends on the order they were made
// in (a link through a removed one that was checked first goes too; one checked after it points
// at nothing and stays).
TEST(ExtractWriter, LinksLeadingOutAfterAReplacementAreRemovedInOrder)
{
    struct Case {
        std::vector<std::pair<const char*, const char*>> links;  // made in this order, s -> d1/d2 being there
        std::vector<const char*> kept;
        size_t removed;
    };
    const Case cases[] = {
        {{{"a", "p"}, {"p", "s/../.."}}, {"s"}, 2},
        {{{"p", "s/../.."}, {"a", "p"}}, {"s", "a"}, 1},
        {{{"q", "d1"}, {"c", "q/d2/d3/../.."}, {"a", "p"}, {"p", "s/../.."}, {"e", "c/d2"}}, {"s", "q", "c", "e"}, 2},
    };
    for (const Case& c : cases) {
        Sandbox box;
        fs::create_directories(box.dest / "d1/d2/d3");
        fs::create_symlink("d1/d2/d3", box.dest / "s");
        ExtractWriter w(box.dest.string(), ExistingFiles::Replace);
        std::string error;
        ASSERT_TRUE(w.open(error));
        for (const auto& [name, target] : c.links)
            put(w, symlinkItem(name, target));
        put(w, symlinkItem("s", "d1"));
        w.finish();
        EXPECT_EQ(w.finishErrors().size(), c.removed);
        std::vector<std::string> kept;
        for (const auto& entry : fs::directory_iterator(box.dest))
            if (fs::is_symlink(entry.symlink_status()))
                kept.push_back(entry.path().filename().string());
        std::sort(kept.begin(), kept.end());
        std::vector<std::string> expected(c.kept.begin(), c.kept.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(kept, expected);
    }
}

TEST(ExtractWriter, AbortRemovesTheItemInFlight)
{
    Sandbox box;
    ExtractWriter w(box.dest.string(), ExistingFiles::Refuse);
    std::string error;
    ASSERT_TRUE(w.open(error));
    put(w, fileItem("done"), "complete");
    ASSERT_EQ(w.begin(fileItem("sub/partial")), ExtractWriter::Begin::Ok);
    w.write("half", 4);
    w.abort();
    w.finish();
    EXPECT_TRUE(fs::exists(box.dest / "done"));
    EXPECT_FALSE(fs::exists(box.dest / "sub/partial"));
}

TEST(ExtractWriter, OverlongLinkDataIsAnItemErrorNotAFailure)
{
    Sandbox box;
    ExtractWriter w(box.dest.string(), ExistingFiles::Refuse);
    std::string error;
    ASSERT_TRUE(w.open(error));
    ExtractItem link;
    link.path = "long";
    link.isSymlink = true;
    link.symlinkTargetInData = true;
    ASSERT_EQ(w.begin(link), ExtractWriter::Begin::Ok);
    const std::string chunk(3000, 'a');
    EXPECT_TRUE(w.write(chunk.data(), chunk.size()));
    EXPECT_TRUE(w.write(chunk.data(), chunk.size()));
    EXPECT_FALSE(w.end());
    EXPECT_FALSE(w.lastError().empty());
    EXPECT_EQ(put(w, fileItem("after"), "next"), ExtractWriter::Begin::Ok);
    w.finish();
    EXPECT_FALSE(fs::exists(fs::symlink_status(box.dest / "long")));
    EXPECT_TRUE(fs::exists(box.dest / "after"));
}

// A link, a second link and then a file of the same name: the modes meet them in archive order
// although the links are made at the end. "-y" lets the later item win, "-aos" keeps the first item,
// "-aou" renames the later ones; "-aot" moves no link of this run aside as the user's entry, so the
// later items fail.
TEST(ExtractWriter, SameNameLinkAndFileInArchiveOrder)
{
    using Begin = ExtractWriter::Begin;
    struct Case {
        ExistingFiles mode;
        Begin secondLink;
        Begin file;
        // Name -> a link's target or a file's content.
        std::vector<std::pair<std::string, std::string>> result;
    };
    const Case cases[] = {
        {ExistingFiles::Replace, Begin::Ok, Begin::Ok, {{"a.txt", "a"}, {"y", "file y"}}},
        {ExistingFiles::Skip, Begin::Skipped, Begin::Skipped, {{"a.txt", "a"}, {"y", "-> a.txt"}}},
        {ExistingFiles::RenameNew,
         Begin::Ok,
         Begin::Ok,
         {{"a.txt", "a"}, {"y", "-> a.txt"}, {"y_1", "-> a.txt"}, {"y_2", "file y"}}},
        {ExistingFiles::RenameExisting, Begin::Failed, Begin::Failed, {{"a.txt", "a"}, {"y", "-> a.txt"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Sandbox box;
        ExtractWriter w(box.dest.string(), c.mode);
        std::string error;
        ASSERT_TRUE(w.open(error));
        put(w, fileItem("a.txt"), "a");
        EXPECT_EQ(put(w, symlinkItem("y", "a.txt")), Begin::Ok);
        EXPECT_EQ(put(w, symlinkItem("y", "a.txt")), c.secondLink);
        EXPECT_EQ(put(w, fileItem("y"), "file y"), c.file);
        w.finish();
        EXPECT_TRUE(w.finishErrors().empty());
        std::vector<std::pair<std::string, std::string>> found;
        for (const auto& entry : fs::directory_iterator(box.dest)) {
            const std::string name = entry.path().filename().string();
            found.emplace_back(name, fs::is_symlink(entry.symlink_status())
                                         ? "-> " + fs::read_symlink(entry.path()).string()
                                         : brambole::test::readWholeFile(entry.path()));
        }
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, c.result);
    }
}
