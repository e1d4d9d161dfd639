// Which items a command's names reach, and how item names are written in the command's text:
// wildcards without "-r" stop at the top level, "-r" reaches plain names below it, "./" stored before a name does not hide the item,
// and control characters in a name cannot forge a line of the listing.

#include "engine_fixtures.h"
#include "engine_test_util.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using brambole::test::runCommand;
using brambole::test::shellQuote;
using brambole::test::runEngineList;

namespace {

using brambole::test::kReference;

// The regular files below a folder, relative to it.
std::set<std::string> filesBelow(const fs::path& root)
{
    std::set<std::string> files;
    if (!fs::exists(root))
        return files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files.insert(fs::relative(entry.path(), root).string());
    return files;
}

// a.txt, d/a.txt and d/sub/b.txt as a 7z, and as a tar whose names all start with "./".
fs::path selectionFixtures()
{
    const fs::path dir = brambole::test::makeScratchDir("selection");
    EXPECT_EQ(runCommand("cd " + shellQuote(dir) + " && mkdir -p t/d/sub && echo 1 > t/a.txt && echo 2 > t/d/a.txt && "
                         "echo 3 > t/d/sub/b.txt && cd t && " + kReference + " a ../plain.7z a.txt d >/dev/null && "
                         "tar cf ../dotted.tar ./a.txt ./d"),
              0);
    return dir;
}

}  // namespace

TEST(NameSelection, WildcardsWithoutRecursionStopAtTheTopLevel)
{
    const fs::path dir = selectionFixtures();
    using Files = std::set<std::string>;
    const struct {
        const char* pattern;
        bool recursive;
        Files expected;
    } cases[] = {
        {"*.txt", false, Files{"a.txt"}},
        {"*.txt", true, Files{"a.txt", "d/a.txt", "d/sub/b.txt"}},
        {"d*", false, Files{"d/a.txt", "d/sub/b.txt"}},
        {"d/*.txt", false, Files{"d/a.txt"}},
        {"su*", false, Files{}},
        {"su*", true, Files{"d/sub/b.txt"}},
    };
    int run = 0;
    for (const auto& c : cases) {
        for (const char* archive : {"plain.7z", "dotted.tar"}) {
            SCOPED_TRACE(std::string(archive) + " " + c.pattern + (c.recursive ? " -r" : ""));
            const fs::path out = dir / ("out" + std::to_string(++run));
            std::vector<std::string> args = {"x", "-y", "-o" + out.string(), (dir / archive).string(), c.pattern};
            if (c.recursive)
                args.insert(args.begin() + 1, "-r");
            runEngineList(args);
            EXPECT_EQ(filesBelow(out), c.expected);
            // The reference agrees on the 7z; it does not see "./a.txt" as a top-level item at all.
            if (std::string(archive) == "plain.7z") {
                const fs::path theirs = dir / ("theirs" + std::to_string(run));
                runCommand(kReference + " x -y" + (c.recursive ? " -r" : "") + " -o" + shellQuote(theirs) + " " +
                           shellQuote(dir / archive) + " '" + c.pattern + "' >/dev/null 2>&1");
                EXPECT_EQ(filesBelow(theirs), c.expected);
            }
        }
    }
}

// What "-r" does to a name without wildcards: it may match deeper, below the folders it spells out
// first. x and l select what the reference selects.
TEST(NameSelection, RecursionReachesPlainNamesBelowTheTop)
{
    const fs::path dir = selectionFixtures();
    const std::string archive = (dir / "plain.7z").string();
    using Paths = std::set<std::string>;
    const struct {
        std::vector<std::string> names;  // switches and names after the archive
        Paths listed;
    } cases[] = {
        {{"-r", "b.txt"}, Paths{"d/sub/b.txt"}},
        {{"-r", "a.txt"}, Paths{"a.txt", "d/a.txt"}},
        {{"-r", "sub"}, Paths{"d/sub", "d/sub/b.txt"}},
        {{"-r", "d/sub"}, Paths{"d/sub", "d/sub/b.txt"}},
        {{"-r", "sub/b.txt"}, Paths{}},  // "sub" is a folder at the top, which there is not
        {{"-r", "d/*.txt"}, Paths{"d/a.txt", "d/sub/b.txt"}},
        {{"-r", "--", "b.txt"}, Paths{"d/sub/b.txt"}},
        {{"-r0", "b.txt"}, Paths{}},
        {{"-r0", "b*"}, Paths{"d/sub/b.txt"}},
        {{"b.txt"}, Paths{}},
        {{"-r-", "a.txt"}, Paths{"a.txt"}},
    };
    int run = 0;
    for (const auto& c : cases) {
        std::string words;
        for (const std::string& word : c.names)
            words += " " + shellQuote(word);
        SCOPED_TRACE(words);
        Paths files;
        for (const std::string& path : c.listed)
            if (fs::is_regular_file(dir / "t" / path))
                files.insert(path);

        std::vector<std::string> listArgs = {"l", archive};
        listArgs.insert(listArgs.end(), c.names.begin(), c.names.end());
        Paths listed;
        for (const auto& item : runEngineList(listArgs).items)
            listed.insert(item.path);
        EXPECT_EQ(listed, c.listed);
        const fs::path out = dir / ("names" + std::to_string(++run));
        std::vector<std::string> extractArgs = {"x", "-y", "-o" + out.string(), archive};
        extractArgs.insert(extractArgs.end(), c.names.begin(), c.names.end());
        runEngineList(extractArgs);
        EXPECT_EQ(filesBelow(out), files);

        // The reference, on the same words.
        EXPECT_EQ(brambole::test::pathsOfTechnicalListing(brambole::test::captureCommand(
                      kReference + " l -slt " + shellQuote(archive) + words + " 2>/dev/null")),
                  c.listed);
        const fs::path theirs = dir / ("theirs-names" + std::to_string(run));
        runCommand(kReference + " x -y -o" + shellQuote(theirs) + " " + shellQuote(archive) + words +
                   " >/dev/null 2>&1");
        EXPECT_EQ(filesBelow(theirs), files);
    }
}

TEST(NameSelection, RenameFindsItemsStoredWithDotSlash)
{
    const fs::path dir = selectionFixtures();
    const std::string archive = (dir / "dotted.tar").string();
    EXPECT_EQ(runEngineList({"rn", "-y", archive, "a.txt", "renamed.txt", "d", "folder"}).result, ZIP_RESULT_SUCCESS);
    std::set<std::string> files;
    for (const auto& item : runEngineList({"l", "--", archive}).items)
        if (item.kind == 1)
            files.insert(item.path);
    EXPECT_EQ(files, (std::set<std::string>{"renamed.txt", "folder/a.txt", "folder/sub/b.txt"}));
}

// A tar name holding a line end and tabs that spell out a whole listing line of its own.
TEST(NameSelection, ListingEscapesControlCharacters)
{
    const fs::path dir = brambole::test::makeScratchDir("forged");
    const std::string forged = "x\n2026-01-01 00:00:00\t.....\t1\t0\tforged.txt";
    ASSERT_EQ(runCommand("python3 -c \"import io, sys, tarfile\n"
                         "t = tarfile.open(sys.argv[1], 'w')\n"
                         "i = tarfile.TarInfo('x\\n2026-01-01 00:00:00\\t.....\\t1\\t0\\tforged.txt'); i.size = 2\n"
                         "t.addfile(i, io.BytesIO(b'hi'))\n"
                         "t.close()\" " + shellQuote(dir / "forged.tar")),
              0);
    const brambole::test::ListRun listed = runEngineList({"l", "--", (dir / "forged.tar").string()});
    ASSERT_EQ(listed.items.size(), 1u);
    EXPECT_EQ(listed.items[0].path, forged);  // the hook gets the name as it is

    const std::string output = brambole::test::captureCommand(std::string("'") + BRAMBOLE_BINARY_DIR +
                                                              "/tools/brambole-7z' l -- " +
                                                              shellQuote(dir / "forged.tar") + " 2>/dev/null");
    std::istringstream lines(output);
    std::vector<std::string> all;
    for (std::string line; std::getline(lines, line);)
        all.push_back(line);
    ASSERT_EQ(all.size(), 1u) << output;
    EXPECT_NE(all[0].find("\tx\\n2026-01-01 00:00:00\\t.....\\t1\\t0\\tforged.txt"), std::string::npos) << output;
}
