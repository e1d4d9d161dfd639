// The switches that choose names, -i, -x, -ai and -ax, with their recursion ("r", "r-", "r0"), "!name"
// and "@listfile", the wildcard rules and the case rule (-ssc-, -ssc), run beside the reference command
// on the same fixtures: what x and e write, what t tests, what l lists, what a, u and rn store, what d
// keeps, what h hashes, and which archives t reads.

#include "engine/command_line.h"
#include "engine/engine_error.h"
#include "engine/list_file.h"
#include "engine/name_filter.h"
#include "engine/name_pattern.h"
#include "engine/text_convert.h"

#include "engine_fixtures.h"
#include "engine_test_util.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string_view>

namespace fs = std::filesystem;
using brambole::test::captureCommand;
using brambole::test::kBrambole7z;
using brambole::test::kReference;
using brambole::test::runCapturing;
using brambole::test::runCommand;
using brambole::test::runEngine;
using brambole::test::runEngineList;
using brambole::test::shellQuote;
using brambole::test::snapshot;

namespace {

using Names = std::set<std::string>;

// The folder "s" (b.txt, d1/b.txt, d1/d2/b.txt, d1/c.txt, x/ab.txt, o.dat, .hidden, a[1].txt, é.txt,
// U+10428.txt, Up/Mixed.TXT, Up/mixed.txt), the reference's r.7z, r.zip and r.tar of it, names.txt,
// a list file of b.txt and d1/c.txt, and empty.txt, a list file of no name.
fs::path switchFixtures()
{
    const fs::path dir = brambole::test::makeScratchDir("name-switches");
    std::string make = "cd " + shellQuote(dir) + " && mkdir -p s/d1/d2 s/x s/Up && cd s";
    for (const char* file : {"b.txt", "d1/b.txt", "d1/d2/b.txt", "d1/c.txt", "x/ab.txt", "o.dat", ".hidden", "a[1].txt",
                             "\xC3\xA9.txt", "\xF0\x90\x90\xA8.txt", "Up/Mixed.TXT", "Up/mixed.txt"})
        make += std::string(" && echo ") + file + " >\"$(printf '" + file + "')\"";
    for (const char* archive : {"r.7z", "r.zip", "r.tar"})
        make += " && " + kReference + " a ../" + archive + " . >/dev/null";
    EXPECT_EQ(runCommand(make), 0);
    std::ofstream(dir / "names.txt") << "\xEF\xBB\xBF" "b.txt\r\n\n  d1/c.txt  \n";
    std::ofstream(dir / "empty.txt").close();
    return dir;
}

// The words of a case as one shell line.
std::string shellWords(const std::vector<std::string>& words)
{
    std::string line;
    for (const std::string& word : words)
        line += " " + shellQuote(word);
    return line;
}

// The item paths the reference's technical listing names.
Names listedByReference(const std::string& archive, const std::string& words = {})
{
    return brambole::test::pathsOfTechnicalListing(
        captureCommand(kReference + " l -slt " + shellQuote(archive) + words + " 2>/dev/null"));
}

// The summary's counts of a test: "Folders: ", "Files: " and "Size: " lines, or that no file was found.
std::string testedCounts(const std::string& output)
{
    std::string counts;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Folders:", 0) == 0 || line.rfind("Files:", 0) == 0 || line.rfind("Size:", 0) == 0 ||
            line == "No files to process")
            counts += line + "\n";
    return counts;
}

// An exit of the reference as this engine's command line gives it: errors of every kind are 12.
int engineExit(int referenceExit)
{
    return referenceExit >= 2 ? 12 : referenceExit;
}

}  // namespace

// Each of the reference's archives of the folder is a test of its own: the table runs some 350 commands
// on each, beside the reference.
class NameSwitchesOn : public testing::TestWithParam<const char*> {};

TEST_P(NameSwitchesOn, ExtractTestAndListSelectWhatTheReferenceSelects)
{
    const fs::path dir = switchFixtures();
    const std::string names = (dir / "names.txt").string();
    const std::vector<std::vector<std::string>> cases = {
        {"-xr!*.txt"},
        {"-ir!b.txt"},
        {"-x!b.txt"},
        {"-x!d1"},
        {"-xr!b.txt"},
        {"-xr-!b.txt"},
        {"-xr0!*.txt"},
        {"-xr0!b.txt"},
        {"-ir!d1/b.txt"},
        {"-ir!*/b.txt"},
        {"-i!d1/*.txt"},
        {"-r", "*.txt", "-x!b.txt"},
        {"-r", "*.txt", "-xr-!b.txt"},
        {"d1", "-x!d1/b.txt"},
        {"-i@" + names},
        {"-xr@" + names},
        {"a[1]*"},
        {"*"},
        {"-r", "?.txt"},
        {"nothing-here"},  // "No files to process"
        // A strict name (-spm, the "m" of -i/-x) selects files only, never a folder or what lies below one.
        {"-spm", "d1"},
        {"-spm", "-r", "d*"},
        {"-spm", "-r", "*"},
        {"-spm2", "-r", "*.txt"},
        {"-irm!d*"},
        {"-irm2!*"},
        {"-irm2!d1"},
        // -xtd and -xtf leave out every folder or every file.
        {"-xtd"},
        {"-xtf"},
        {"-r", "d1", "-xtd"},
        // -ssc- matches without regard to case, as far as the reference folds it: "É" is "é", but a
        // character above U+FFFF has no case and is two characters to "?". -ssc keeps the case.
        {"-ssc-", "B.TXT"},
        {"-ssc", "B.TXT"},
        {"-ssc-", "-i!D1/*.TXT"},
        {"-ssc-", "-r", "*.TXT", "-x!D1"},
        {"-ssc-", "-xr!B.TXT"},
        {"-ssc-", "-ir!B.txt", "-x!D1/D2"},
        {"-ssc-", "\xC3\x89.TXT"},
        {"-ssc-", "\xF0\x90\x90\x80.TXT"},
        {"-ssc-", "?.TXT"},
        {"??.txt"},
        {"-ssc-", "--", "UP/MIXED.TXT"},
        {"-ssc-", "-r", "mixed.*"},
        {"-ssc", "-r", "mixed.*"},
        // Names whose lists hold none select nothing, and -x then leaves "No files to process".
        {"@" + (dir / "empty.txt").string(), "-x!b.txt"},
    };
    int run = 0;
    const char* name = GetParam();
    const std::string archive = (dir / name).string();
    for (const auto& words : cases) {
        SCOPED_TRACE(std::string(name) + shellWords(words));
        const std::string id = std::to_string(++run);
        std::vector<std::string> args = {"x", "-y", "-o" + (dir / ("ours" + id)).string(), archive};
        args.insert(args.end(), words.begin(), words.end());
        EXPECT_EQ(runEngine(args), ZIP_RESULT_SUCCESS);
        EXPECT_EQ(runCommand(kReference + " x -y -o" + shellQuote(dir / ("theirs" + id)) + " " +
                             shellQuote(archive) + shellWords(words) + " >/dev/null 2>&1"),
                  0);
        EXPECT_EQ(snapshot(dir / ("ours" + id)), snapshot(dir / ("theirs" + id)));
        args[0] = "e";
        args[2] = "-o" + (dir / ("ours-e" + id)).string();
        EXPECT_EQ(runEngine(args), ZIP_RESULT_SUCCESS);
        EXPECT_EQ(runCommand(kReference + " e -y -o" + shellQuote(dir / ("theirs-e" + id)) + " " +
                             shellQuote(archive) + shellWords(words) + " >/dev/null 2>&1"),
                  0);
        EXPECT_EQ(snapshot(dir / ("ours-e" + id)), snapshot(dir / ("theirs-e" + id)));

        const auto [status, tested] =
            runCapturing(kBrambole7z + " t " + shellQuote(archive) + shellWords(words), dir, false);
        const auto [theirStatus, theirsTested] =
            runCapturing(kReference + " t " + shellQuote(archive) + shellWords(words), dir, false);
        EXPECT_EQ(status, engineExit(theirStatus));
        EXPECT_EQ(testedCounts(tested), testedCounts(theirsTested));

        std::vector<std::string> listArgs = {"l", archive};
        listArgs.insert(listArgs.end(), words.begin(), words.end());
        Names listed;
        for (const auto& item : runEngineList(listArgs).items)
            listed.insert(item.path);
        EXPECT_EQ(listed, listedByReference(archive, shellWords(words)));
    }
}

INSTANTIATE_TEST_SUITE_P(NameSwitches, NameSwitchesOn, testing::Values("r.7z", "r.zip", "r.tar"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).substr(2);
                         });

// Sources of "a", "u" and "h" run inside "s", "d" and "rn" on copies of r.7z: the names stored or
// hashed and the exit, as the reference gives them (a name given twice, or by two names that store it
// alike, is a duplicate).
TEST(NameSwitches, UpdateCommandsStoreAndDeleteWhatTheReferenceDoes)
{
    const fs::path dir = switchFixtures();
    const std::string names = (dir / "names.txt").string();
    const std::string s = (dir / "s").string();
    // cased.7z holds B.TXT and keep.txt, for "u" and "a" beside b.txt on disk.
    ASSERT_EQ(runCommand("cd " + shellQuote(dir) + " && mkdir cased && echo old >cased/B.TXT && echo k >cased/keep.txt"
                         " && cd cased && " + kReference + " a ../cased.7z B.TXT keep.txt >/dev/null"),
              0);
    const std::vector<std::vector<std::string>> adds = {
        {".", "-xr!b.txt"},
        {".", "-x!b.txt"},
        {".", "-x!d1"},
        {".", "-xr!*.txt"},
        {".", "-x!d1/b.txt"},
        {".", "-x!./b.txt"},
        {"-xr!*.txt"},
        {"-x!b.txt"},
        {"*.txt"},
        {"*"},
        {"-r", "*.txt"},
        {"-r", "b.txt"},
        {"-r0", "b.txt"},
        {"-r", "d1/*.txt"},
        {"-x!d1", "-r", "*.txt"},
        {"d1", "-xr!b.txt"},
        {"d1/d2", "-x!d1/d2/b.txt"},
        {"d1/d2", "-x!d2/b.txt"},
        {"-ir!b.txt"},
        {"-i!d1"},
        {"-i@" + names},
        {".", "-xr@" + names},
        {"./d1/b.txt"},
        {"d1/."},
        {"d1/d2/.."},
        {"../s/d1", "-x!d1/b.txt"},
        {s + "/*/b.txt"},
        {"a[1]*"},
        {"b.txt", "b.txt"},
        {"-i!b.txt", "b.txt"},
        {".", "-i!o.dat"},
        {"*.txt", "b.txt"},
        {"d1", "d1/b.txt"},
        {"-spm", "-r", "*"},
        {"-spm", "-r", "d*"},
        {"-spm", "d1"},  // a folder given as a file: a warning
        {"-spm2", "-r", "*"},
        {"-spm2", "-r", "d*"},
        {"-spm2", "-ir!*"},
        {"-irm!d*"},
        {"-xtd"},
        {"-xtf"},
        {"d1", "-xtd"},
        {"missing.txt"},
        {"b.txt/"},  // a folder's name that names a file: a warning
        {"-i@" + (dir / "no-list.txt").string()},
        {"nothere/*"},  // a missing folder before the wildcard: a warning
        {"o.dat/*"},    // a file there: a warning too
        // -ssc-: what a folder holds matches without regard to case, but a name without a wildcard, and
        // the folders before a wildcard, are looked up as spelt. Two names alike but for the case are
        // a duplicate.
        {"-ssc-", "*.TXT"},
        {"-ssc", "*.TXT"},
        {"-ssc-", "B.TXT"},
        {"-ssc-", "-r", "B.TXT"},
        {"-ssc-", "-r0", "B.TXT"},
        {"-ssc-", "D1/*"},
        {"-ssc-", "d1/*.TXT"},
        {"-ssc-", "-i!*.TXT"},
        {"-ssc-", "-r", "\xC3\x89.TXT"},
        {"-ssc-", ".", "-xr!B.TXT", "-x!UP"},
        {"-ssc-", "-r", "*", "-x!D1/D2"},
        {"-ssc-", "-r", "MIXED.TXT"},
        {"-ssc", "-r", "MIXED.TXT"},
        {"-ssc-", "Up/Mixed.TXT", "Up/mixed.txt"},
        // Names whose lists hold none select nothing (no name at all selects everything).
        {"@" + (dir / "empty.txt").string()},
        {"-i@" + (dir / "empty.txt").string()},
        {"-x@" + (dir / "empty.txt").string()},
    };
    // The first cases in zip and tar too; then "u" and "a" on a copy of cased.7z.
    struct Run {
        std::string command;
        std::vector<std::string> words;
        std::string format;
        bool onCased = false;
    };
    std::vector<Run> runs;
    for (const auto& words : adds)
        runs.push_back({"a", words, ".7z"});
    for (const char* format : {".zip", ".tar"})
        for (size_t i = 0; i < 6; ++i)
            runs.push_back({"a", adds[i], format});
    // With -ssc-, the file b.txt takes the place of the item B.TXT.
    for (const auto& words : std::vector<std::vector<std::string>>{
             {"-ssc-", "b.txt"}, {"b.txt"}, {"-ssc", "b.txt"}, {"-ssc-", "*.txt"}, {"-ssc-", "-r", "*.TXT"}})
        runs.push_back({"u", words, ".7z", true});
    runs.push_back({"a", {"-ssc-", "b.txt"}, ".7z", true});
    // The two files a duplicate names, as the reference names them.
    const auto duplicate = [](const std::string& output) {
        const size_t at = output.find("Duplicate filename on disk:\n");
        if (at == std::string::npos)
            return std::string();
        const size_t first = output.find('\n', at) + 1;
        const size_t second = output.find('\n', first) + 1;
        return output.substr(first, output.find('\n', second) - first);
    };
    int run = 0;
    for (const auto& [command, words, format, onCased] : runs) {
        SCOPED_TRACE(command + format + (onCased ? " on cased.7z" : "") + shellWords(words));
        const std::string id = std::to_string(++run);
        const std::string ours = (dir / ("ours" + id + format)).string();
        const std::string theirs = (dir / ("theirs" + id + format)).string();
        if (onCased) {
            fs::copy_file(dir / "cased.7z", ours);
            fs::copy_file(dir / "cased.7z", theirs);
        }
        const auto [status, output] = runCapturing("cd " + shellQuote(s) + " && " + kBrambole7z + " " + command +
                                                       " " + shellQuote(ours) + shellWords(words),
                                                   dir, true);
        const auto [theirStatus, theirOutput] = runCapturing("cd " + shellQuote(s) + " && " + kReference + " " +
                                                                 command + " " + shellQuote(theirs) + shellWords(words),
                                                             dir, true);
        EXPECT_EQ(status, engineExit(theirStatus));
        EXPECT_EQ(duplicate(output), duplicate(theirOutput));
        EXPECT_EQ(fs::exists(ours), fs::exists(theirs));
        if (fs::exists(theirs)) {
            EXPECT_EQ(listedByReference(ours), listedByReference(theirs));
        }
    }

    // "h": the files hashed (the rows of a sum, name last) and the exit.
    const std::vector<std::vector<std::string>> hashes = {
        {"-ssc-", "*.TXT"}, {"-ssc", "*.TXT"}, {"-ssc-", "-r", "B.TXT"}, {"-ssc-", ".", "-xr!B.TXT", "-x!UP"},
        {"-ssc-", "D1/*"},  {"-ssc-", "B.TXT"},
    };
    const auto hashed = [](const std::string& output) {
        Names files;
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);) {
            const size_t name = line.find("  ", 8);
            if (line.size() > 9 && line.find_first_not_of("0123456789ABCDEF") == 8 && line[8] == ' ' &&
                name != std::string::npos)
                files.insert(line.substr(name + 2));
        }
        return files;
    };
    for (const auto& words : hashes) {
        SCOPED_TRACE("h" + shellWords(words));
        const auto [status, output] =
            runCapturing("cd " + shellQuote(s) + " && " + kBrambole7z + " h" + shellWords(words), dir, false);
        const auto [theirStatus, theirOutput] =
            runCapturing("cd " + shellQuote(s) + " && " + kReference + " h" + shellWords(words), dir, false);
        EXPECT_EQ(status, engineExit(theirStatus));
        EXPECT_EQ(hashed(output), hashed(theirOutput));
    }

    const std::vector<std::vector<std::string>> deletes = {
        {}, {"-i!b.txt"}, {"-x!b.txt"}, {"-r", "*.txt", "-x!b.txt"}, {"-ir!b.txt"}, {"b.txt", "-x!b.txt"},
        {"-spm", "-r", "*"}, {"-spm2", "-r", "d*"}, {"-spm", "d1"}, {"-xtf", "d1"},
        {"-ssc-", "B.TXT"}, {"-ssc", "B.TXT"}, {"-ssc-", "D1"}, {"-ssc-", "-r", "*.TXT", "-x!D1"},
        {"-ssc-", "\xC3\x89.TXT"}, {"-ssc-", "UP/MIXED.TXT"}, {"-ssc-", "-r", "-i!?.TXT"},
        {"@" + (dir / "empty.txt").string()}, {"-i@" + (dir / "empty.txt").string(), "-x!b.txt"},
    };
    // "rn" finds the items and folders it renames as "d" finds them.
    const std::vector<std::vector<std::string>> renames = {
        {"-ssc-", "D1", "q"},
        {"D1", "q"},
        {"-ssc-", "B.TXT", "z.txt"},
        {"-ssc", "B.TXT", "z.txt"},
        {"-ssc-", "d1/D2", "s2"},
        {"-ssc-", "\xC3\x89.TXT", "e.txt"},
        {"-ssc-", "UP/mixed.TXT", "m.txt"},
        // A wildcard in an old name is refused before anything is written; in a new name it is a name.
        {"-ssc-", "*.TXT", "z.txt"},
        {"d1/?.txt", "z.txt"},
        {"b.txt", "z*.txt"},
    };
    for (const auto& [command, table] : {std::pair{"d", &deletes}, std::pair{"rn", &renames}}) {
        for (const auto& words : *table) {
            SCOPED_TRACE(command + shellWords(words));
            const std::string id = std::to_string(++run);
            const fs::path ours = dir / ("ours" + id + ".7z");
            const fs::path theirs = dir / ("theirs" + id + ".7z");
            fs::copy_file(dir / "r.7z", ours);
            fs::copy_file(dir / "r.7z", theirs);
            std::vector<std::string> args = {command, ours.string()};
            args.insert(args.end(), words.begin(), words.end());
            const int theirStatus = runCommand(kReference + " " + command + " " + shellQuote(theirs) +
                                               shellWords(words) + " >/dev/null 2>&1");
            EXPECT_EQ(runEngine(args), engineExit(theirStatus));
            EXPECT_EQ(listedByReference(ours.string()), listedByReference(theirs.string()));
            if (theirStatus != 0) {
                EXPECT_EQ(brambole::test::readWholeFile(ours), brambole::test::readWholeFile(dir / "r.7z"));
            }
        }
    }
}

// -ai adds archives, -ax leaves them out; a folder they select brings the archives inside it, and the
// command's -r does not reach them; their own "r" searches every subfolder, for a plain name too.
// Nothing left is a command-line error.
TEST(NameSwitches, ArchiveSwitchesChooseTheArchivesAsTheReferenceDoes)
{
    const fs::path dir = brambole::test::makeScratchDir("archive-switches");
    ASSERT_EQ(runCommand("cd " + shellQuote(dir) + " && mkdir sub && echo a >a.txt && " + kReference +
                         " a -tzip one.zip a.txt >/dev/null && cp one.zip two.zip && cp one.zip sub/three.zip &&"
                         " mkdir -p d1/d2 && cp one.zip d1/d2/plain.zip && cp one.zip .dot.zip &&"
                         " cp one.zip 'b[1].zip' && cp one.zip Upper.ZIP && ln -s d1 lnk && ln -s one.zip link.zip"),
              0);
    const std::vector<std::vector<std::string>> cases = {
        {"-an", "-ai!*.zip"},
        {"-an", "-air!*.zip"},
        {"-an", "-air0!*.zip"},
        {"-r", "-an", "-ai!*.zip"},
        {"*.zip", "-ax!two.zip"},
        {"-an", "-ai!*.zip", "-ax!one.zip"},
        {"-an", "-air!*.zip", "-axr!three.zip"},
        {"one.zip", "-ai!two.zip"},
        {"-an", "-ai!sub"},
        {"-an", "-ai!*/*.zip"},
        {"one.zip", "-ax!one.zip"},
        {"-an", "-ax!*.zip"},
        {"-ai!*.zip"},
        // A recursive name without a wildcard is searched for in the subfolders too.
        {"-an", "-air!plain.zip"},
        {"-an", "-air!d1/plain.zip"},
        {"-an", "-air!nothere.zip"},
        {"-an", "-air!*.zip", "-axr!plain.zip"},
        {"-an", "-ai!plain.zip"},
        {"-an", "-air0!plain.zip"},
        {"-an"},
        // A wildcard archive name matches as the switches' names do: "*" takes a leading ".", "[" is
        // a character, a folder brings its archives; nothing found is a command-line error.
        {"*.zip"},
        {"b[1]*"},
        {"s*"},
        {"nothing*"},
        // -ssc-: archive names on disk, and those of -ai and -ax, match without regard to case, but
        // a name without a wildcard is looked up as spelt.
        {"-ssc-", "*.ZIP"},
        {"-ssc", "*.ZIP"},
        {"-ssc-", "ONE.ZIP"},
        {"-ssc-", "-an", "-ai!*.zip"},
        {"-ssc-", "-an", "-air!*.zip", "-axr!PLAIN.ZIP"},
        {"-ssc-", "*.zip", "-ax!UPPER.zip"},
        {"-ssc-", "-an", "-ai!SUB"},
        {"-ssc-", "-an", "-air!D1/*.zip"},
        // Archives are looked for through links: "lnk" is a link to d1, "link.zip" one to one.zip.
        {"lnk/*/*.zip"},
        {"l*"},
        {"-an", "-ai!lnk/d2/*.zip"},
        {"-an", "-air!lnk/*.zip"},
        {"-an", "-ai!lnk"},
    };
    for (const auto& words : cases) {
        SCOPED_TRACE("t" + shellWords(words));
        const auto archivesTested = [&](const std::string& program) {
            const auto [status, output] = runCapturing("cd " + shellQuote(dir) + " && " + program + " t" +
                                                           shellWords(words),
                                                       dir, true);
            std::string tested = "exit " + std::to_string(engineExit(status)) + "\n";
            std::istringstream lines(output);
            for (std::string line; std::getline(lines, line);)
                if (line.rfind("Testing archive: ", 0) == 0 || line.rfind("Cannot find archive", 0) == 0)
                    tested += line + "\n";
            return tested;
        };
        EXPECT_EQ(archivesTested(kBrambole7z), archivesTested(kReference));
    }
}

namespace {

// One run of a command line in `dir`: its exit status, and what it wrote to each stream.
struct CommandRun {
    int exit;
    std::string output;
    std::string errors;
};

CommandRun runIn(const fs::path& dir, const std::string& commandLine)
{
    const fs::path out = dir / "run-output.txt";
    const fs::path errors = dir / "run-errors.txt";
    const int exit = runCommand("cd " + shellQuote(dir) + " && " + commandLine + " >" + shellQuote(out) + " 2>" +
                                shellQuote(errors) + " </dev/null");
    return {exit, brambole::test::readWholeFile(out), brambole::test::readWholeFile(errors)};
}

// ASCII text as UTF-16, with or without a byte order mark.
std::string utf16(std::string_view ascii, bool bigEndian, bool mark)
{
    std::string bytes = mark ? (bigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
    for (const char c : ascii) {
        bytes += bigEndian ? '\0' : c;
        bytes += bigEndian ? c : '\0';
    }
    return bytes;
}

}  // namespace

// List files beside the reference: sound lists (UTF-8 with byte order marks, CRLF, blank lines and
// spaces, a lone CR, quotes; UTF-16 of either byte order with -scs; the system's code page) select
// what it selects, and a list it refuses (bytes that are not UTF-8, a NUL, UTF-16 without -scs, UTF-16
// cut short or holding a NUL) ends x, t and d with its message before anything is written or deleted.
// A list that holds no name selects nothing: x and t refuse to run, d keeps every item.
TEST(NameSwitches, ListFilesAreReadAsTheReferenceReadsThem)
{
    const fs::path dir = switchFixtures();
    const std::string original = brambole::test::readWholeFile(dir / "r.7z");
    const struct {
        const char* name;
        std::string bytes;
        const char* charset;
    } lists[] = {
        {"not-utf8", "b.txt\n\xFF\xFE.txt\nd1/c.txt\n", ""},
        {"cut-utf8", "b.txt\nd1/c.txt\n\xC3", "-scsUTF-8"},
        {"nul", std::string("b.txt\n\0d1/c.txt\n", 15), ""},
        {"utf16-without-scs", utf16("b.txt\r\nd1/c.txt\r\n", false, true), ""},
        {"utf16-odd", utf16("b.txt\nd1/c.txt\n", false, true) + "x", "-scsUTF-16LE"},
        {"utf16-nul", utf16("b.txt\n", false, true) + std::string(2, '\0') + utf16("d1/c.txt\n", false, false),
         "-scsUTF-16LE"},
        {"utf16le", utf16("b.txt\r\n\"d1/c.txt\"\r\n", false, true), "-scsUTF-16LE"},
        {"utf16be", utf16("d1/c.txt\nb.txt", true, false), "-scsUTF-16BE"},
        {"utf8-marks-crlf", "\xEF\xBB\xBF\xEF\xBB\xBF" "b.txt\r\n\n  d1/c.txt\t\r\n", "-scsUTF-8"},
        {"cr-and-quotes", "\"d1/c.txt\"\r \"b.txt\"", ""},
        {"system-code-page", "b.txt\n\xE9.txt\n", "-scsWIN"},
        {"empty", "", ""},
        {"blank", " \n\t\r\n\"\"\n", ""},
    };
    int run = 0;
    for (const auto& list : lists) {
        const fs::path path = dir / (std::string(list.name) + ".lst");
        std::ofstream(path, std::ios::binary) << list.bytes;
        const std::string words = std::string(" ") + list.charset + " @" + shellQuote(path);
        const std::string id = std::to_string(++run);
        SCOPED_TRACE(list.name);

        const CommandRun ours = runIn(dir, kBrambole7z + " x -y -oours-x" + id + " r.7z" + words);
        const CommandRun theirs = runIn(dir, kReference + " x -y -otheirs-x" + id + " r.7z" + words);
        EXPECT_EQ(ours.exit, engineExit(theirs.exit));
        EXPECT_EQ(ours.errors, theirs.errors);
        EXPECT_EQ(snapshot(dir / ("ours-x" + id)), snapshot(dir / ("theirs-x" + id)));

        const CommandRun oursTested = runIn(dir, kBrambole7z + " t r.7z" + words);
        const CommandRun theirsTested = runIn(dir, kReference + " t r.7z" + words);
        EXPECT_EQ(oursTested.exit, engineExit(theirsTested.exit));
        EXPECT_EQ(oursTested.errors, theirsTested.errors);
        EXPECT_EQ(testedCounts(oursTested.output), testedCounts(theirsTested.output));

        fs::copy_file(dir / "r.7z", dir / ("ours-d" + id + ".7z"));
        fs::copy_file(dir / "r.7z", dir / ("theirs-d" + id + ".7z"));
        const CommandRun oursDeleted = runIn(dir, kBrambole7z + " d ours-d" + id + ".7z" + words);
        const CommandRun theirsDeleted = runIn(dir, kReference + " d theirs-d" + id + ".7z" + words);
        EXPECT_EQ(oursDeleted.exit, engineExit(theirsDeleted.exit));
        EXPECT_EQ(oursDeleted.errors, theirsDeleted.errors);
        EXPECT_EQ(listedByReference((dir / ("ours-d" + id + ".7z")).string()),
                  listedByReference((dir / ("theirs-d" + id + ".7z")).string()));
        if (theirsDeleted.exit != 0) {
            EXPECT_TRUE(brambole::test::readWholeFile(dir / ("ours-d" + id + ".7z")) == original)
                << "the archive was changed";
        }
    }
}

// A list file is read by the size it reports, as the reference reads it: a device that reports none
// (/dev/zero, /dev/null) is an empty list, which x, t and l refuse at once, never reading on (the
// command ends in seconds within a memory limit far below what /dev/zero would fill); a pipe is
// refused, and so is a list past the largest the reference reads.
TEST(NameSwitches, ListFilesThatNeverEndAreRefused)
{
    const fs::path dir = switchFixtures();
    const std::string original = brambole::test::readWholeFile(dir / "r.7z");
    std::ofstream(dir / "large.lst").close();
    fs::resize_file(dir / "large.lst", brambole::engine::kMaxListFileSize + 1);
    std::ofstream(dir / "huge.lst").close();
    fs::resize_file(dir / "huge.lst", uint64_t{1} << 31);
    // The sanitizer's runtime reserves terabytes of address space, so there the bound on memory is its own
    // limit on the resident size.
#if defined(__SANITIZE_ADDRESS__)
    const std::string bounded = "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}hard_rss_limit_mb=2000\" timeout 60 ";
#else
    const std::string bounded = "ulimit -v 2000000; timeout 60 ";
#endif
    const struct {
        const char* words;
        bool sameText;  // the reference says the same; else only the exit matches
    } cases[] = {
        {"t r.7z @/dev/zero", true},
        {"x -y -oout r.7z @/dev/zero", true},
        {"l r.7z -i@/dev/zero", true},
        {"t r.7z @/dev/null", true},
        {"t r.7z -i@/dev/null", true},
        {"d copy.7z @/dev/zero", true},
        {"t r.7z @huge.lst", true},
        {"t r.7z @large.lst", false},  // the reference fails inside: "Internal Error #20130220"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        fs::copy_file(dir / "r.7z", dir / "copy.7z", fs::copy_options::overwrite_existing);
        const CommandRun ours = runIn(dir, bounded + kBrambole7z + " " + c.words);
        const CommandRun theirs = runIn(dir, kReference + " " + c.words);
        EXPECT_EQ(ours.exit, engineExit(theirs.exit));
        if (c.sameText) {
            EXPECT_EQ(ours.errors, theirs.errors);
        } else {
            EXPECT_NE(ours.errors.find("Incorrect item in listfile."), std::string::npos) << ours.errors;
        }
        EXPECT_TRUE(brambole::test::readWholeFile(dir / "copy.7z") == original) << "the archive was changed";
        EXPECT_FALSE(fs::exists(dir / "out"));
    }
    // A pipe cannot tell its size: refused as the reference refuses it (which names the error number
    // too), whether or not anything writes to it.
    ASSERT_EQ(runCommand("mkfifo " + shellQuote(dir / "fifo.lst")), 0);
    for (const std::string words : {"t r.7z @<(yes b.txt)", "t r.7z @fifo.lst"}) {
        SCOPED_TRACE(words);
        const CommandRun ours = runIn(dir, "bash -c " + shellQuote(bounded + kBrambole7z + " " + words));
        EXPECT_EQ(ours.exit, 12);
        EXPECT_NE(ours.errors.find("The file operation error for listfile\nIllegal seek\n"), std::string::npos)
            << ours.errors;
    }
    EXPECT_EQ(runIn(dir, "bash -c " + shellQuote(kReference + " t r.7z @<(yes b.txt)")).exit, 7);
}

// How one part of a path matches one part of a name, with the case (-ssc) and without it (-ssc-).
TEST(NameSwitches, TheWildcards)
{
    using brambole::engine::wildcardMatches;
    const struct {
        const char* pattern;
        const char* name;
        bool matches;
        bool matchesWithoutCase;
    } cases[] = {
        {"*.txt", "a.txt", true, true},
        {"*.txt", ".txt", true, true},       // a leading dot is a character like any other
        {"*", ".hidden", true, true},
        {"a[1]*", "a[1].txt", true, true},   // "[" stands for itself
        {"a[1]*", "a1.txt", false, false},
        {"?.txt", "\xC3\xA9.txt", true, true},  // "?" takes one character, not one byte
        {"??.txt", "\xC3\xA9.txt", false, false},
        {"?.txt", "\xF0\x90\x90\xA8.txt", false, false},  // above U+FFFF: two, as in UTF-16
        {"??.txt", "\xF0\x90\x90\xA8.txt", true, true},
        {"a*b*c", "aXbYbZc", true, true},
        {"a*b*c", "aXbYbZ", false, false},
        {"*", "", true, true},
        {"?", "", false, false},
        {"a\\b", "a\\b", true, true},        // no escapes
        {"*.TXT", "a.txt", false, true},
        {"A?C", "abc", false, true},
        {"\xC3\x89*", "\xC3\xA9.txt", false, true},       // É and é
        {"*\xCE\xA3", "x\xCF\x82", false, true},           // Σ and the final ς
        {"I.txt", "\xC4\xB1.txt", false, true},              // dotless ı is upper-cased to I
        {"\xE1\xBA\x9E", "\xC3\x9F", false, false},       // ẞ and ß: neither is the other's upper case
        {"SS", "\xC3\x9F", false, false},                   // one character is never two
        {"\xE2\x84\xAA", "k", false, false},               // the Kelvin sign is its own upper case
        {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8", false, false},  // no case above U+FFFF
        {"*\xFF", "a\xFF", true, true},                     // a stray byte is itself
        {"?", "\xFF", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.name);
        EXPECT_EQ(wildcardMatches(c.pattern, c.name), c.matches);
        EXPECT_EQ(wildcardMatches(c.pattern, c.name, false), c.matchesWithoutCase);
    }
}

// The switches' recursion and list files, as parsed; a list file that cannot be read is a command-line
// error naming it.
TEST(NameSwitches, SwitchNamesParse)
{
    using namespace brambole::engine;
    const fs::path dir = brambole::test::makeScratchDir("switch-parse");
    std::ofstream(dir / "list.txt") << "one\r\n\n two \n";
    const CommandOptions options = parseCommandLine(
        {"x", "-r", "-i!a", "-ir!b", "-xr-!c", "-xr0!d*", "-ai@" + (dir / "list.txt").string(), "-axr!z", "--", "arc"});
    const auto describe = [](const std::vector<NameItem>& items) {
        std::vector<std::pair<std::string, Recursion>> out;
        for (const NameItem& item : items)
            out.emplace_back(item.name, item.recursion);
        return out;
    };
    using Described = std::vector<std::pair<std::string, Recursion>>;
    EXPECT_EQ(describe(options.includes), (Described{{"a", Recursion::Default}, {"b", Recursion::Recursive}}));
    EXPECT_EQ(describe(options.excludes),
              (Described{{"c", Recursion::NotRecursive}, {"d*", Recursion::WildcardOnly}}));
    EXPECT_EQ(describe(options.archiveIncludes), (Described{{"one", Recursion::Default}, {"two", Recursion::Default}}));
    EXPECT_EQ(describe(options.archiveExcludes), (Described{{"z", Recursion::Recursive}}));

    for (const char* bad : {"-i", "-i!", "-ix", "-irx!a", "-i@"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(parseCommandLine({"x", bad, "arc"}), CommandLineError);
    }
    const std::string missing = (dir / "missing.txt").string();
    try {
        parseCommandLine({"x", "-x@" + missing, "arc"});
        ADD_FAILURE() << "a missing list file was taken";
    } catch (const CommandLineError& e) {
        EXPECT_EQ(e.message, "The file operation error for listfile\nNo such file or directory\n" + missing);
    }
}

// The quick look at an item's first part, which spares a command naming a few entries of a large
// archive the full rule for every other item, turns away only what the full rule would not select,
// under every form a name or a path takes; and it does turn the others away.
TEST(NameSwitches, TheQuickLookTurnsAwayOnlyWhatNoNameSelects)
{
    using namespace brambole::engine;
    const std::vector<std::vector<std::string>> commands = {
        {"x", "--", "arc", "d012/f1.txt"},
        {"x", "--", "arc", "d012/f1.txt", "top.txt"},
        {"x", "-ssc-", "--", "arc", "D012/F1.TXT"},
        {"x", "-ssc-", "--", "arc", "\xC5\xBF" "012/a"},  // the long s, which is "S" without regard to case
        {"x", "arc", "./d012/*"},
        {"x", "arc", "/d012/f1.txt"},
        {"x", "arc", "d0*/f1.txt"},
        {"x", "-r", "arc", "f1.txt"},
        {"x", "arc", "-i!d012/f1.txt", "-xr!*.bak"},
        {"x", "arc", "-ir!f1.txt"},
        {"x", "--", "arc", "\xC3\xA9t\xC3\xA9/a.txt"},
    };
    const std::vector<std::wstring> paths = {
        L"d012/f1.txt", L"d012", L"./d012/f1.txt", L"/d012/f1.txt", L"d012//f1.txt", L"D012/F1.TXT",
        L"s012/a", L"S012/a", L"\u017f012/a", L"d013/f1.txt", L"top.txt", L"x/d012/f1.txt",
        L"\u00e9t\u00e9/a.txt", L"\U0000ef00\U0000efe9t\U0000efe9/a.txt", L"", L"./", L"d012/f1.txt.bak",
    };
    for (const auto& args : commands) {
        const NameFilter filter(parseCommandLine(args));
        for (const std::wstring& path : paths) {
            SCOPED_TRACE(args.back() + " ~ " + brambole::engine::wideToUtf8(path));
            for (const bool isDir : {false, true})
                if (filter.matchesItem(path, isDir))
                    EXPECT_TRUE(filter.mayMatchItem(path));
        }
    }
    const NameFilter named(parseCommandLine({"x", "--", "arc", "d012/f1.txt"}));
    EXPECT_FALSE(named.mayMatchItem(L"d013/f1.txt"));
    EXPECT_FALSE(named.mayMatchItem(L"x/d012/f1.txt"));
    EXPECT_FALSE(named.mayMatchItem(L"./D012/f1.txt"));
}
