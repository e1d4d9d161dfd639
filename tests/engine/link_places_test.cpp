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
#include <regex>
#include <set>
#include <sstream>
#include <string>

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

// `program` extracting `archive` into a fresh `out` (the user's file `userFile` there first, unless empty),
// with `switches` and `answers` on standard input.
Outcome extract(const std::string& program, const fs::path& archive, const fs::path& out, const std::string& userFile,
                const std::string& switches, const std::string& answers)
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
        runCapturing("cd " + shellQuote(out) + " && " + program + " x " + switches + " " + shellQuote(archive) + " <" +
                         shellQuote(input),
                     out.parent_path(), true);
    if (program == kReference && outcome.exit == 2)
        outcome.exit = 12;
    outcome.tree = snapshot(out);
    return outcome;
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

// sub/, sub/x.txt, lnk -> sub, lnk/y.txt, as a tar and as a 7z whose lnk is a reparse-point link: in the
// archive's order lnk/y.txt would be written through the link, so it is refused and the link is made,
// in every mode and whatever the question is answered about the user's sub/x.txt (Quit stops there).
// The same files, exit and refusal as the reference's.
TEST(LinkPlaces, AnItemBelowALinkOfTheRunMeetsTheLink)
{
    const fs::path dir = brambole::test::makeScratchDir("link-places");
    ASSERT_EQ(runCommand(kFixtures + "/reparse_link_archives.py " + shellQuote(dir)), 0);
    ASSERT_EQ(runCommand(kFixtures + "/link_tar.py " + shellQuote(dir / "link-then-file.tar") +
                         " sub:dir: sub/x.txt:file:x lnk:sym:sub lnk/y.txt:file:y"),
              0);
    const struct {
        bool userFile;
        const char* switches;
        const char* answers;
    } rows[] = {
        {false, "-y", ""},  {false, "-aos", ""}, {false, "-aou", ""}, {false, "-aot", ""}, {false, "", ""},
        {true, "-y", ""},   {true, "-aos", ""},  {true, "-aou", ""},  {true, "-aot", ""},  {true, "", "y\n"},
        {true, "", "n\n"},  {true, "", "a\n"},   {true, "", "s\n"},   {true, "", "u\n"},   {true, "", "q\n"},
    };
    for (const char* archive : {"link-then-file.tar", "link-then-file.7z"}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(archive) + (row.userFile ? " over the user's sub/x.txt " : " ") + row.switches +
                         " " + row.answers);
            const std::string userFile = row.userFile ? "sub/x.txt" : "";
            const Outcome ours =
                extract(kBrambole7z, dir / archive, dir / "ours/out", userFile, row.switches, row.answers);
            const Outcome theirs =
                extract(kReference, dir / archive, dir / "theirs/out", userFile, row.switches, row.answers);
            EXPECT_EQ(ours.exit, theirs.exit) << ours.output;
            EXPECT_EQ(ours.tree, theirs.tree) << ours.output;
            if (std::string(row.answers) == "q\n") {
                EXPECT_EQ(ours.exit, 255);
                continue;
            }
            EXPECT_EQ(ours.exit, 12);
            EXPECT_NE(ours.tree.find("lnk -> sub\n"), std::string::npos) << ours.tree;
            EXPECT_NE(ours.output.find("lnk/y.txt"), std::string::npos) << ours.output;
            EXPECT_EQ(ours.output.find("Everything is Ok"), std::string::npos) << ours.output;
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
        const Outcome ours = extract(kBrambole7z, dir / row.archive, dir / "ours/out", row.userFile, "-aot", "");
        const Outcome theirs = extract(kReference, dir / row.archive, dir / "theirs/out", row.userFile, "-aot", "");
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
        const Outcome ours = extract(kBrambole7z, dir / "loops.tar", dir / "ours/out", "", "-y", "");
        const Outcome theirs = extract(kReference, dir / "loops.tar", dir / "theirs/out", "", "-y", "");
        EXPECT_EQ(ours.exit, 12);
        EXPECT_EQ(theirs.exit, 12);
        EXPECT_EQ(refusedLinks(ours.output), loops) << ours.output;
        for (const std::string& link : loops)
            EXPECT_TRUE(refusedLinks(theirs.output).count(link)) << link;
        EXPECT_EQ(ours.tree, "a.txt = a\nd\nd/f = f\nd/g -> ./f\nd/ok -> ../a.txt\nsub -> d\n");
    }
    for (const char* archive : {"loops.tar", "self.7z"}) {
        SCOPED_TRACE(archive);
        const Outcome ours = extract(kBrambole7z, dir / archive, dir / "ours/out", "", "-y -snld20", "");
        const Outcome theirs = extract(kReference, dir / archive, dir / "theirs/out", "", "-y -snld20", "");
        EXPECT_EQ(ours.exit, 0) << ours.output;
        EXPECT_EQ(theirs.exit, 0);
        EXPECT_EQ(ours.tree, theirs.tree);
    }
    const Outcome ours = extract(kBrambole7z, dir / "self.7z", dir / "ours/out", "", "-y", "");
    const Outcome theirs = extract(kReference, dir / "self.7z", dir / "theirs/out", "", "-y", "");
    EXPECT_EQ(ours.exit, 12);
    EXPECT_EQ(theirs.exit, 12);
    EXPECT_EQ(refusedLinks(ours.output), std::set<std::string>{"self"});
    EXPECT_EQ(refusedLinks(theirs.output), std::set<std::string>{"self"});
    EXPECT_EQ(ours.tree, "f_plain = plain\n\n");
}
