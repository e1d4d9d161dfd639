// A 7z update that records deleted entries ("u" with "w2"/"x2" actions) holds anti-items: extracting
// it after its base takes those entries away again, and never leaves an empty file for one. Each
// case runs the command-line tool beside the reference command on the same archive and the same
// folder, overwrite switches and answers included.

#include "engine_test_util.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;
using brambole::test::kBrambole7z;
using brambole::test::kReference;
using brambole::test::readWholeFile;
using brambole::test::runCapturing;
using brambole::test::runCommand;
using brambole::test::shellQuote;
using brambole::test::snapshot;
using brambole::test::writeFile;

namespace {

// The differential archive of a tree from which "udir" (with "udir/x.txt") and "userfile.txt" were
// deleted after the base was made: three anti-items, the folder last. Made by `tool`.
fs::path makeDifferential(const fs::path& dir, const std::string& tool)
{
    const fs::path src = dir / "src";
    writeFile(src / "keep.txt", "keep\n");
    writeFile(src / "userfile.txt", "hello\n");
    writeFile(src / "udir/x.txt", "x\n");
    const std::string cd = "cd " + shellQuote(src.string()) + " && ";
    EXPECT_EQ(runCommand(cd + tool + " a -bso0 ../base.7z . </dev/null"), 0);
    fs::remove_all(src / "udir");
    fs::remove(src / "userfile.txt");
    EXPECT_EQ(runCommand(cd + tool + " u -bso0 ../base.7z -u- '-up0q3r2x2y2z0w2!../diff.7z' . </dev/null"), 0);
    fs::remove_all(src);
    return dir / "diff.7z";
}

void userFiles(const fs::path& out)
{
    writeFile(out / "userfile.txt", "user's\n");
    writeFile(out / "udir/x.txt", "user's x\n");
}

}  // namespace

TEST(AntiItems, TheUpdateRecordsDeletedEntriesAsTheReferenceDoes)
{
    const fs::path dir = brambole::test::makeScratchDir("anti-made");
    const fs::path ours = makeDifferential(dir / "ours", kBrambole7z);
    const fs::path theirs = makeDifferential(dir / "theirs", kReference);
    const auto antiPaths = [&](const fs::path& archive) {
        const auto [status, listing] = runCapturing(kReference + " l -slt " + shellQuote(archive.string()), dir, false);
        EXPECT_EQ(status, 0);
        std::string paths;
        std::string path;
        std::istringstream lines(listing);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("Path = ", 0) == 0)
                path = line.substr(7);
            if (line == "Anti = +")
                paths += path + "\n";
        }
        return paths;
    };
    EXPECT_EQ(antiPaths(ours), "udir/x.txt\nuserfile.txt\nudir\n");
    EXPECT_EQ(antiPaths(ours), antiPaths(theirs));
}

// Each overwrite switch and each answer of the question, in a fresh folder and in one that holds the
// deleted entries (or something else of their names): the same tree is left as by the reference, and
// nothing empty stands for a deleted entry.
TEST(AntiItems, ExtractionLeavesWhatTheReferenceLeaves)
{
    const fs::path dir = brambole::test::makeScratchDir("anti-extract");
    const std::string archive = makeDifferential(dir, kReference).string();
    const std::function<void(const fs::path&)> fresh = [](const fs::path&) {};
    const struct {
        const char* name;
        std::function<void(const fs::path&)> setUp;
        const char* arguments;
        const char* answers;
        const char* left;  // what stays of the user's, as snapshot() reads it
    } cases[] = {
        {"fresh folder", fresh, "x", "", ""},
        {"fresh folder, e", fresh, "e -y", "", ""},
        {"-y", userFiles, "x -y", "", ""},
        {"-aoa", userFiles, "x -aoa", "", ""},
        {"-aos", userFiles, "x -aos", "", "udir\nudir/x.txt = user's x\n\nuserfile.txt = user's\n\n"},
        {"-aou", userFiles, "x -aou", "", "udir\nudir/x.txt = user's x\n\nuserfile.txt = user's\n\n"},
        {"-aot", userFiles, "x -aot", "", "udir\nudir/x_1.txt = user's x\n\nuserfile_1.txt = user's\n\n"},
        {"e -y", userFiles, "e -y", "", "udir\nudir/x.txt = user's x\n\n"},
        {"yes, yes", userFiles, "x", "y\ny\n", ""},
        {"no, no", userFiles, "x", "n\nn\n", "udir\nudir/x.txt = user's x\n\nuserfile.txt = user's\n\n"},
        {"yes, no", userFiles, "x", "y\nn\n", "userfile.txt = user's\n\n"},
        {"always", userFiles, "x", "a\n", ""},
        {"skip all", userFiles, "x", "s\n", "udir\nudir/x.txt = user's x\n\nuserfile.txt = user's\n\n"},
        {"auto rename all", userFiles, "x", "u\n", "udir\nudir/x.txt = user's x\n\nuserfile.txt = user's\n\n"},
        {"quit", userFiles, "x", "q\n", "udir\nudir/x.txt = user's x\n\nuserfile.txt = user's\n\n"},
        // A folder goes only when empty, whatever the switches say.
        {"empty folder, -aos", [](const fs::path& out) { fs::create_directories(out / "udir"); }, "x -aos", "",
         ""},
        {"an empty folder of a file's name", [](const fs::path& out) { fs::create_directories(out / "userfile.txt"); },
         "x -y", "", ""},
        {"a file of the folder's name", [](const fs::path& out) { writeFile(out / "udir", "f\n"); }, "x -y", "",
         "udir = f\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path input = dir / "input.txt";
        std::ofstream(input, std::ios::binary) << c.answers;
        int status[2];
        const fs::path outs[2] = {dir / "ours/out", dir / "theirs/out"};
        const std::string tools[2] = {kBrambole7z, kReference};
        for (int side = 0; side < 2; ++side) {
            fs::remove_all(outs[side]);
            fs::create_directories(outs[side]);
            c.setUp(outs[side]);
            status[side] = runCapturing("cd " + shellQuote(outs[side].string()) + " && " + tools[side] + " " +
                                            c.arguments + " " + shellQuote(archive) + " <" + shellQuote(input.string()),
                                        dir, true)
                               .first;
        }
        EXPECT_EQ(status[0], status[1]);
        EXPECT_EQ(snapshot(outs[0]), snapshot(outs[1]));
        EXPECT_EQ(snapshot(outs[0]), c.left);
    }
}

// A folder of the user's holding anything is not removed for a deleted file of its name: an item
// error, as the reference reports it, and the folder stays whole.
TEST(AntiItems, AFolderThatHoldsSomethingStays)
{
    const fs::path dir = brambole::test::makeScratchDir("anti-full-folder");
    const std::string archive = makeDifferential(dir, kReference).string();
    const fs::path out = dir / "out";
    writeFile(out / "userfile.txt/in.txt", "in\n");
    const auto [status, said] =
        runCapturing("cd " + shellQuote(out.string()) + " && " + kBrambole7z + " x -y " + shellQuote(archive), dir, true);
    EXPECT_EQ(status, 12);
    EXPECT_NE(said.find("ERROR: Can not delete output folder userfile.txt: Directory not empty"), std::string::npos)
        << said;
    EXPECT_EQ(snapshot(out), "userfile.txt\nuserfile.txt/in.txt = in\n\n");
}

// Nothing is removed through a link on the way, though the reference command follows it: a deleted
// entry of the archive never takes a file outside the destination with it.
TEST(AntiItems, NothingIsRemovedThroughALink)
{
    const fs::path dir = brambole::test::makeScratchDir("anti-link");
    const std::string archive = makeDifferential(dir, kReference).string();
    writeFile(dir / "elsewhere/x.txt", "not the archive's\n");
    writeFile(dir / "elsewhere/target.txt", "target\n");
    const fs::path out = dir / "out";
    fs::create_directories(out);
    fs::create_directory_symlink("../elsewhere", out / "udir");
    fs::create_symlink("../elsewhere/target.txt", out / "userfile.txt");
    EXPECT_EQ(runCommand("cd " + shellQuote(out.string()) + " && " + kBrambole7z + " x -y " + shellQuote(archive) +
                         " >/dev/null 2>&1"),
              0);
    EXPECT_EQ(readWholeFile(dir / "elsewhere/x.txt"), "not the archive's\n");
    EXPECT_EQ(readWholeFile(dir / "elsewhere/target.txt"), "target\n");
    // The link named as the deleted file is itself the entry, and goes as a file would.
    EXPECT_EQ(snapshot(out), "udir -> ../elsewhere\n");
}

// Where the user may not remove a file of a deleted entry's name, or not even look into its folder, the
// extraction fails and says which; everything stays. (Without the right to pass over permissions.)
TEST(AntiItems, WhatCannotBeRemovedIsTold)
{
    const fs::path dir = brambole::test::makeScratchDir("anti-denied");
    const std::string archive = makeDifferential(dir, kReference).string();
    const fs::path out = dir / "out";
    userFiles(out);
    fs::permissions(out / "udir", fs::perms::none);
    fs::permissions(out, fs::perms::owner_read | fs::perms::owner_exec);
    const std::string unprivileged = ::geteuid() == 0 ? "setpriv --inh-caps=-dac_override,-dac_read_search "
                                                        "--bounding-set=-dac_override,-dac_read_search "
                                                      : "";
    const auto [status, said] = runCapturing(
        "cd " + shellQuote(out.string()) + " && " + unprivileged + kBrambole7z + " x -y " + shellQuote(archive), dir, true);
    fs::permissions(out, fs::perms::owner_all);
    fs::permissions(out / "udir", fs::perms::owner_all);
    EXPECT_EQ(status, 12);
    EXPECT_NE(said.find("ERROR: Can not open folder udir: Permission denied"), std::string::npos) << said;
    EXPECT_NE(said.find("ERROR: Can not delete output file userfile.txt: Permission denied"), std::string::npos) << said;
    EXPECT_EQ(snapshot(out), "udir\nudir/x.txt = user's x\n\nuserfile.txt = user's\n\n");
}
