// Where the links of an extraction may go. Links are made after every file, yet an item that comes
// after a link in the archive meets that link as it would in the archive's order: what this run made
// for such an item is never taken for the user's by the overwrite modes. A link to a folder that holds
// it (".", "..", the destination) is refused, as the reference command refuses it. Each case runs
// beside the reference: its exit 2 is this engine's failure 12.

#include "engine_test_util.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using brambole::test::kBrambole7z;
using brambole::test::kFixtures;
using brambole::test::kReference;
using brambole::test::runCapturing;
using brambole::test::runCommand;
using brambole::test::shellQuote;
using brambole::test::snapshot;

namespace {

struct Outcome {
    int exit = -1;
    std::string output;
    std::string tree;
};

// `program` running `command` ("x -y", "e -aos") on `archive` in a fresh `out` (the user's file `userFile`
// there first, unless empty), with `answers` on standard input.
Outcome extract(const std::string& program, const fs::path& archive, const fs::path& out, const std::string& userFile,
                const std::string& command, const std::string& answers)
{
    fs::remove_all(out);
    fs::create_directories(out);
    if (!userFile.empty()) {
        fs::create_directories((out / userFile).parent_path());
        brambole::test::writeFile(out / userFile, "mine\n");
    }
    const fs::path input = out.parent_path() / "answers.txt";
    brambole::test::writeFile(input, answers);
    Outcome outcome;
    std::tie(outcome.exit, outcome.output) =
        runCapturing("cd " + shellQuote(out) + " && " + program + " " + command + " " + shellQuote(archive) + " <" +
                         shellQuote(input),
                     out.parent_path(), true);
    if (program == kReference && outcome.exit == 2)
        outcome.exit = 12;
    outcome.tree = snapshot(out);
    return outcome;
}

// This engine and the reference running `command` on `archive` of `dir`, each in a fresh folder of it.
std::pair<Outcome, Outcome> beside(const fs::path& dir, const std::string& archive, const std::string& userFile,
                                   const std::string& command, const std::string& answers = "")
{
    return {extract(kBrambole7z, dir / archive, dir / "ours/out", userFile, command, answers),
            extract(kReference, dir / archive, dir / "theirs/out", userFile, command, answers)};
}

// The links named by "Dangerous link path was ignored" lines.
std::set<std::string> refusedLinks(const std::string& output)
{
    static const std::regex line(R"(ERROR: Dangerous link path was ignored : (.*) : .*)");
    std::set<std::string> links;
    std::istringstream lines(output);
    for (std::string text; std::getline(lines, text);) {
        std::smatch m;
        if (std::regex_match(text, m, line))
            links.insert(m[1].str());
    }
    return links;
}

}  // namespace

// An item below a link the archive made earlier: sub/, sub/x.txt, lnk -> sub, lnk/y.txt, and a folder
// item of the link's own name, sub/, sub/x.txt, d -> sub, d/, d/f.txt; as tars and as 7z archives whose
// link is a reparse-point link or a Unix one. In the archive's order lnk/y.txt would be written through
// the link and d/ would meet it: they are refused and the link is made, in every mode, with -snld20,
// whatever the question is answered about the user's sub/x.txt (Quit stops there), and with "e" (the
// folder item meets the link, f.txt is written beside it). The same files, exit and refusal as the
// reference's.
TEST(LinkPlaces, AnItemBelowALinkOfTheRunMeetsTheLink)
{
    const fs::path dir = brambole::test::makeScratchDir("link-places");
    ASSERT_EQ(runCommand(kFixtures + "/reparse_link_archives.py " + shellQuote(dir)), 0);
    ASSERT_EQ(runCommand(kFixtures + "/link_tar.py " + shellQuote(dir / "link-then-file.tar") +
                         " sub:dir: sub/x.txt:file:x lnk:sym:sub lnk/y.txt:file:y"),
              0);
    ASSERT_EQ(runCommand(kFixtures + "/link_tar.py " + shellQuote(dir / "link-then-folder.tar") +
                         " sub:dir: sub/x.txt:file:x d:sym:sub d:dir: d/f.txt:file:f"),
              0);
    const struct {
        bool userFile;
        const char* command;
        const char* answers;
    } rows[] = {
        {false, "x -y", ""},          {false, "x -aoa", ""}, {false, "x -aos", ""}, {false, "x -aou", ""},
        {false, "x -aot", ""},        {false, "x", ""},      {false, "x -y -snld20", ""},
        {true, "x -y", ""},           {true, "x -aos", ""},  {true, "x -aou", ""},  {true, "x -aot", ""},
        {true, "x", "y\n"},           {true, "x", "n\n"},    {true, "x", "a\n"},    {true, "x", "s\n"},
        {true, "x", "u\n"},           {true, "x", "q\n"},
    };
    const struct {
        const char* archive;
        const char* link;
        const char* refused;  // the item below the link the refusal names
    } archives[] = {
        {"link-then-file.tar", "lnk -> sub\n", "lnk/y.txt"},
        {"link-then-file.7z", "lnk -> sub\n", "lnk/y.txt"},
        {"link-then-folder.tar", "d -> sub\n", "d/f.txt"},
        {"link-then-folder.7z", "d -> sub\n", "d/f.txt"},
        {"unix-link-then-folder.7z", "d -> sub\n", "d/f.txt"},
    };
    for (const auto& archive : archives) {
        const bool folderItem = std::string(archive.link).front() == 'd';
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(archive.archive) + (row.userFile ? " over the user's sub/x.txt " : " ") +
                         row.command + " " + row.answers);
            const std::string userFile = row.userFile ? "sub/x.txt" : "";
            const auto [ours, theirs] = beside(dir, archive.archive, userFile, row.command, row.answers);
            EXPECT_EQ(ours.exit, theirs.exit) << ours.output;
            EXPECT_EQ(ours.tree, theirs.tree) << ours.output;
            if (std::string(row.answers) == "q\n") {
                EXPECT_EQ(ours.exit, 255);
                continue;
            }
            EXPECT_EQ(ours.exit, 12);
            EXPECT_NE(ours.tree.find(archive.link), std::string::npos) << ours.tree;
            EXPECT_NE(ours.output.find(archive.refused), std::string::npos) << ours.output;
            EXPECT_EQ(ours.output.find("Everything is Ok"), std::string::npos) << ours.output;
            if (folderItem) {
                EXPECT_NE(ours.output.find("Can not create folder d: "), std::string::npos) << ours.output;
            }
        }
        if (!folderItem)
            continue;
        SCOPED_TRACE(std::string(archive.archive) + " e -y");
        const auto [ours, theirs] = beside(dir, archive.archive, "", "e -y");
        EXPECT_EQ(ours.exit, theirs.exit) << ours.output;
        EXPECT_EQ(ours.tree, theirs.tree) << ours.output;
        EXPECT_EQ(ours.exit, 12);
        EXPECT_NE(ours.tree.find("d -> sub\n"), std::string::npos) << ours.tree;
        EXPECT_NE(ours.tree.find("f.txt = f"), std::string::npos) << ours.tree;
    }
}

// A link, then a file of its name: sub/x.txt, lnk -> sub/x.txt (or sub), then a file lnk, as a tar, as a
// 7z of the reference's with a Unix link and as one whose link is a reparse point; and a hard link
// b.txt -> a.txt, then a file b.txt. The modes and the answers meet the link as in the archive's order,
// as the reference does: -aos, n and s keep the link, -aou and u give the file a free name, q quits.
// "-y", "-aoa", y and a let the later item win (the reference ends that with an error about the link it
// cannot make, after the same tree). -aot moves no link of this run aside as the user's entry: the file
// is the item that fails, the link is kept.
TEST(LinkPlaces, AFileOfALinksNameMeetsTheLink)
{
    const fs::path dir = brambole::test::makeScratchDir("link-names");
    ASSERT_EQ(runCommand(kFixtures + "/reparse_link_archives.py " + shellQuote(dir)), 0);
    ASSERT_EQ(runCommand(kFixtures + "/link_tar.py " + shellQuote(dir / "link-then-file.tar") +
                         " sub:dir: sub/x.txt:file:x lnk:sym:sub/x.txt lnk:file:L"),
              0);
    ASSERT_EQ(runCommand(kFixtures + "/link_tar.py " + shellQuote(dir / "hard-link-then-file.tar") +
                         " a.txt:file:A b.txt:hard:a.txt b.txt:file:B"),
              0);
    // The reference's update puts the folders first, then the files in its own order; the rename gives the
    // second file the link's name after it.
    const fs::path source = dir / "src";
    fs::create_directories(source / "sub");
    brambole::test::writeFile(source / "sub/x.txt", "x");
    brambole::test::writeFile(source / "zfile", "L");
    fs::create_symlink("sub/x.txt", source / "lnk");
    const std::string made = shellQuote(dir / "unix-link-then-file.7z");
    ASSERT_EQ(runCommand("cd " + shellQuote(source) + " && " + kReference + " a -snl " + made +
                         " sub lnk zfile >/dev/null && " + kReference + " rn " + made + " zfile lnk >/dev/null"),
              0);
    const struct {
        const char* command;
        const char* answers;
        bool laterWins;
    } rows[] = {
        {"x -y", "", true},  {"x -aoa", "", true}, {"x -aos", "", false}, {"x -aou", "", false},
        {"x -aot", "", false}, {"x", "y\n", true},  {"x", "a\n", true},    {"x", "n\n", false},
        {"x", "s\n", false},   {"x", "u\n", false}, {"x", "q\n", false},
    };
    for (const char* archive :
         {"link-then-file.tar", "unix-link-then-file.7z", "link-then-same-file.7z", "hard-link-then-file.tar"}) {
        const Outcome kept = extract(kReference, dir / archive, dir / "theirs/out", "", "x -aos", "");
        ASSERT_EQ(kept.exit, 0) << kept.output;
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(archive) + " " + row.command + " " + row.answers);
            const auto [ours, theirs] = beside(dir, archive, "", row.command, row.answers);
            if (std::string(row.command) == "x -aot") {
                EXPECT_EQ(ours.exit, 12) << ours.output;
                EXPECT_EQ(theirs.exit, 12) << theirs.output;
                EXPECT_EQ(ours.tree, kept.tree) << ours.output;
                EXPECT_EQ(ours.output.find("Everything is Ok"), std::string::npos) << ours.output;
                continue;
            }
            EXPECT_EQ(ours.tree, theirs.tree) << ours.output;
            if (row.laterWins) {
                EXPECT_EQ(ours.exit, 0) << ours.output;
                EXPECT_EQ(theirs.exit, 12) << theirs.output;
            } else {
                EXPECT_EQ(ours.exit, theirs.exit) << ours.output;
            }
            if (std::string(row.answers) == "q\n") {
                EXPECT_EQ(ours.exit, 255);
            }
        }
    }
}

// A hard link names what stood at its target's name when it was met, whatever later items of that name
// do: a.txt, h -> a.txt, then a.txt again; and the chain b -> a.txt, c -> b, then a file b. Under every
// mode and answer the link holds the first item, as another name of whichever file still holds it. Where
// the later item takes the name (-y, -aoa, y, a, e -y) the tree is GNU tar's and bsdtar's (the reference
// makes its links at the end by name: "Ok" with h holding the later a.txt, or c failing); where the first
// item keeps it or the later one takes a free name (-aou, u, -aos, n) it is the reference's as well.
// -aot moves the first a.txt aside, and h stays with it; in the chain it fails the file b, whose name is
// this run's link.
TEST(LinkPlaces, AHardLinkNamesWhatStoodAtItsTargetsName)
{
    const fs::path dir = brambole::test::makeScratchDir("hard-link-targets");
    ASSERT_EQ(runCommand(kFixtures + "/link_tar.py " + shellQuote(dir / "twice.tar") +
                         " a.txt:file:first h:hard:a.txt a.txt:file:second"),
              0);
    ASSERT_EQ(runCommand(kFixtures + "/link_tar.py " + shellQuote(dir / "chain.tar") +
                         " a.txt:file:A b:hard:a.txt c:hard:b b:file:B"),
              0);
    std::vector<std::string> tars;
    for (const char* tar : {"tar", "bsdtar"}) {
        if (runCommand(std::string("command -v ") + tar + " >/dev/null 2>&1") == 0)
            tars.emplace_back(tar);
        else
            std::cout << "not compared with " << tar << ": it is not installed\n";
    }
    const struct {
        const char* archive;
        const char* link;
        const char* holds;
        int exitUnderAot;
    } archives[] = {{"twice.tar", "h", "first", 0}, {"chain.tar", "c", "A", 12}};
    enum class Like { Tars, Reference, Neither };
    const struct {
        const char* command;
        const char* answers;
        Like like;
    } rows[] = {
        {"x -y", "", Like::Tars},          {"x -aoa", "", Like::Tars},      {"x", "y\n", Like::Tars},
        {"x", "a\n", Like::Tars},          {"e -y", "", Like::Tars},        {"x -aou", "", Like::Reference},
        {"x", "u\n", Like::Reference},     {"x -aos", "", Like::Reference}, {"x", "n\n", Like::Reference},
        {"x -aot", "", Like::Neither},
    };
    for (const auto& archive : archives) {
        std::vector<Outcome> byTars;
        for (const std::string& tar : tars) {
            byTars.push_back(extract(tar, dir / archive.archive, dir / tar / "out", "", "-xf", ""));
            EXPECT_EQ(byTars.back().exit, 0) << byTars.back().output;
        }
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(archive.archive) + " " + row.command + " " + row.answers);
            const auto [ours, theirs] = beside(dir, archive.archive, "", row.command, row.answers);
            EXPECT_EQ(ours.exit, row.like == Like::Neither ? archive.exitUnderAot : 0) << ours.output;
            if (row.like == Like::Reference) {
                EXPECT_EQ(ours.tree, theirs.tree) << ours.output;
            }
            if (row.like == Like::Tars)
                for (const Outcome& tar : byTars)
                    EXPECT_EQ(ours.tree, tar.tree) << ours.output;
            const fs::path out = dir / "ours/out";
            EXPECT_EQ(brambole::test::readWholeFile(out / archive.link), archive.holds);
            // The link is another name of each file that holds the first item, not a copy.
            for (const auto& entry : fs::directory_iterator(out)) {
                if (entry.path().filename() != archive.link &&
                    brambole::test::readWholeFile(entry.path()) == archive.holds) {
                    EXPECT_TRUE(fs::equivalent(out / archive.link, entry.path())) << entry.path();
                }
            }
        }
    }
}

// A link refused at the end leaves its place to the item of its name before it: a.txt, then b.txt as a
// hard link to a.txt, a symbolic link to a.txt or a file, then b.txt again as a link leading out
// (/etc/passwd, ../../x); as tars, and as 7z archives whose links are reparse points or the reference's
// Unix links. Whenever the later item may take the name (-y, -aoa, the answer y, e -y), the earlier b.txt
// stays, the refusal names the later link alone, and the exit is 12.
TEST(LinkPlaces, ARefusedLinkLeavesTheItemBeforeIt)
{
    const fs::path dir = brambole::test::makeScratchDir("refused-after");
    ASSERT_EQ(runCommand(kFixtures + "/reparse_link_archives.py " + shellQuote(dir)), 0);
    const struct {
        const char* archive;
        const char* items;  // for link_tar.py; none for the 7z archives of reparse_link_archives.py
        const char* tree;
    } archives[] = {
        {"hard-then-out.tar", "b.txt:hard:a.txt b.txt:sym:/etc/passwd", "a.txt = A\nb.txt = A\n"},
        {"link-then-out.tar", "b.txt:sym:a.txt b.txt:sym:/etc/passwd", "a.txt = A\nb.txt -> a.txt\n"},
        {"link-then-up.tar", "b.txt:sym:a.txt b.txt:sym:../../x", "a.txt = A\nb.txt -> a.txt\n"},
        {"hard-then-up.tar", "b.txt:hard:a.txt b.txt:sym:../../x", "a.txt = A\nb.txt = A\n"},
        {"file-then-out.tar", "b.txt:file:B b.txt:sym:/etc/passwd", "a.txt = A\nb.txt = B\n"},
        {"link-then-up.7z", nullptr, "a.txt = A\nb.txt -> a.txt\n"},
        {"unix-link-then-out.7z", nullptr, "a.txt = A\nb.txt -> a.txt\n"},
    };
    const struct {
        const char* command;
        const char* answers;
    } rows[] = {{"x -y", ""}, {"x -aoa", ""}, {"x", "y\n"}, {"e -y", ""}};
    for (const auto& archive : archives) {
        if (archive.items) {
            ASSERT_EQ(runCommand(kFixtures + "/link_tar.py " + shellQuote(dir / archive.archive) + " a.txt:file:A " +
                                 archive.items),
                      0);
        }
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(archive.archive) + " " + row.command + " " + row.answers);
            const Outcome ours = extract(kBrambole7z, dir / archive.archive, dir / "ours/out", "", row.command,
                                         row.answers);
            EXPECT_EQ(ours.exit, 12) << ours.output;
            EXPECT_EQ(ours.tree, archive.tree) << ours.output;
            EXPECT_EQ(refusedLinks(ours.output), std::set<std::string>{"b.txt"}) << ours.output;
        }
    }
}

// -aot moves what stands where a link goes aside for the link: the user's folder lnk, or the one this
// run made for an item before the link. An item after the link goes through the link there and fails;
// it is not written into that folder and moved aside with it as the user's.
TEST(LinkPlaces, AnItemBelowALinkMeetsItWhereRenameExistingMovedAFolderAside)
{
    const fs::path dir = brambole::test::makeScratchDir("link-places-aside");
    ASSERT_EQ(runCommand(kFixtures + "/link_tar.py " + shellQuote(dir / "link-then-file.tar") +
                         " sub:dir: lnk:sym:sub lnk/y.txt:file:y"),
              0);
    ASSERT_EQ(runCommand(kFixtures + "/link_tar.py " + shellQuote(dir / "folder-then-link.tar") +
                         " sub:dir: lnk/a.txt:file:a lnk:sym:sub lnk/y.txt:file:y"),
              0);
    const struct {
        const char* archive;
        const char* userFile;
    } rows[] = {{"link-then-file.tar", "lnk/mine.txt"}, {"folder-then-link.tar", ""}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.archive);
        const auto [ours, theirs] = beside(dir, row.archive, row.userFile, "x -aot");
        EXPECT_EQ(ours.exit, theirs.exit) << ours.output;
        EXPECT_EQ(ours.tree, theirs.tree) << ours.output;
        EXPECT_EQ(ours.exit, 12);
        EXPECT_NE(ours.tree.find("lnk -> sub\n"), std::string::npos) << ours.tree;
        EXPECT_EQ(ours.tree.find("y.txt"), std::string::npos) << ours.tree;
    }
}

// Links that resolve to a folder holding them loop without end (self/self/...): refused, with the
// reference's line, while a relative link that resolves elsewhere inside is made. The reference also
// refuses any target through "..", which this engine makes when it stays inside; -snld20 makes them all,
// as the reference does.
TEST(LinkPlaces, ALinkToAFolderThatHoldsItIsRefused)
{
    const fs::path dir = brambole::test::makeScratchDir("link-loops");
    ASSERT_EQ(runCommand(kFixtures + "/reparse_link_archives.py " + shellQuote(dir)), 0);
    ASSERT_EQ(runCommand(kFixtures + "/link_tar.py " + shellQuote(dir / "loops.tar") +
                         " a.txt:file:a d:dir: d/f:file:f self:sym:. dot:sym:./ d/up:sym:.. d/back:sym:../d/.. "
                         "d/here:sym:. d/loop:sym:../d d/ok:sym:../a.txt d/g:sym:./f sub:sym:d"),
              0);
    const std::set<std::string> loops = {"self", "dot", "d/up", "d/back", "d/here", "d/loop"};
    {
        const auto [ours, theirs] = beside(dir, "loops.tar", "", "x -y");
        EXPECT_EQ(ours.exit, 12);
        EXPECT_EQ(theirs.exit, 12);
        EXPECT_EQ(refusedLinks(ours.output), loops) << ours.output;
        for (const std::string& link : loops)
            EXPECT_TRUE(refusedLinks(theirs.output).count(link)) << link;
        EXPECT_EQ(ours.tree, "a.txt = a\nd\nd/f = f\nd/g -> ./f\nd/ok -> ../a.txt\nsub -> d\n");
    }
    for (const char* archive : {"loops.tar", "self.7z"}) {
        SCOPED_TRACE(archive);
        const auto [ours, theirs] = beside(dir, archive, "", "x -y -snld20");
        EXPECT_EQ(ours.exit, 0) << ours.output;
        EXPECT_EQ(theirs.exit, 0);
        EXPECT_EQ(ours.tree, theirs.tree);
    }
    const auto [ours, theirs] = beside(dir, "self.7z", "", "x -y");
    EXPECT_EQ(ours.exit, 12);
    EXPECT_EQ(theirs.exit, 12);
    EXPECT_EQ(refusedLinks(ours.output), std::set<std::string>{"self"});
    EXPECT_EQ(refusedLinks(theirs.output), std::set<std::string>{"self"});
    EXPECT_EQ(ours.tree, "f_plain = plain\n\n");
}
