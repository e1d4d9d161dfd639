// An update that has to decode old data (a solid block it repacks) names the item whose data failed, as
// the reference does, before the command fails: a damaged block, or a wrong password given with -p or
// typed at the question. The item's line is the extraction's ("ERROR: Error #2 : d/a.txt"), the item
// is noted for the engine's callers, and the archive is left as it was.

#include "engine_test_util.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using brambole::test::kBrambole7z;
using brambole::test::kReference;
using brambole::test::readWholeFile;
using brambole::test::runCommand;
using brambole::test::shellQuote;

namespace {

struct Outcome {
    int status = 0;  // the reference's 2 as this engine's 12
    std::string errors;
};

Outcome run(const std::string& program, const fs::path& dir, const std::string& words, const std::string& input)
{
    const fs::path errors = dir / "errors.txt";
    Outcome r;
    r.status = runCommand("cd " + shellQuote(dir) + " && printf '" + input + "' | " + program + " " + words +
                          " >/dev/null 2>" + shellQuote(errors));
    if (program == kReference && r.status == 2)
        r.status = 12;
    r.errors = readWholeFile(errors);
    return r;
}

std::string firstLine(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

// The plug-in's result number for the reference's words of the item's error line.
std::string resultNumber(const std::string& referenceLine)
{
    if (referenceLine.rfind("ERROR: Data Error", 0) == 0)
        return "2";
    if (referenceLine.rfind("ERROR: CRC Failed", 0) == 0)
        return "3";
    return "?";
}

}  // namespace

TEST(UpdateItemErrors, AnUpdateNamesTheOldItemItCouldNotDecode)
{
    if (!fs::exists(kReference))
        GTEST_SKIP() << kReference << " is not installed";
    const fs::path dir = brambole::test::makeScratchDir("update-item-errors");
    for (const char* name : {"a", "b", "c"}) {
        std::string text;
        for (int i = 0; i < 2000; ++i)
            text += std::string("line ") + std::to_string(i) + " of " + name + ".txt\n";
        brambole::test::writeFile(dir / "d" / (std::string(name) + ".txt"), text);
    }
    ASSERT_EQ(runCommand("cd " + shellQuote(dir) + " && " + kReference + " a -ms=on plain.7z d >/dev/null && " +
                         kReference + " a -ms=on -psecret locked.7z d >/dev/null"),
              0);
    // A byte of the one solid block's packed data flipped: its first item fails to decode.
    std::string damaged = readWholeFile(dir / "plain.7z");
    damaged[32 + 200] = static_cast<char>(damaged[32 + 200] ^ 0xFF);
    std::ofstream(dir / "damaged.7z", std::ios::binary) << damaged;
    // Changed on disk after the archives were made: "u" and "a" repack the block for it.
    brambole::test::writeFile(dir / "d/c.txt", "changed\n");
    brambole::test::writeFile(dir / "d/n.txt", "new\n");

    const struct {
        const char* name;
        const char* archive;
        const char* words;  // before and after the archive's name
        const char* after;
        const char* input;  // the answer to the password question
        bool fails;
    } cases[] = {
        {"d, a damaged solid block", "damaged.7z", "d", "d/b.txt", "", true},
        {"d of the failing item itself", "damaged.7z", "d", "d/a.txt", "", true},
        {"u of a changed file in the block", "damaged.7z", "u", "d/c.txt", "", true},
        {"a of a changed file in the block", "damaged.7z", "a", "d/c.txt", "", true},
        {"a of a new file beside the block", "damaged.7z", "a", "d/n.txt", "", false},
        {"d with a wrong password given", "locked.7z", "d -pwrong", "d/b.txt", "", true},
        {"d with a wrong password typed", "locked.7z", "d", "d/b.txt", "wrong\\n", true},
    };
    std::map<std::string, std::string> referenceWords;  // per archive: what failed, in the reference's words
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string words = std::string(c.words) + " r.7z " + c.after;
        fs::copy_file(dir / c.archive, dir / "r.7z", fs::copy_options::overwrite_existing);
        const Outcome theirs = run(kReference, dir, words, c.input);
        fs::copy_file(dir / c.archive, dir / "r.7z", fs::copy_options::overwrite_existing);
        const Outcome ours = run(kBrambole7z, dir, words, c.input);
        EXPECT_EQ(ours.status, theirs.status) << ours.errors << "\n--- the reference:\n" << theirs.errors;
        EXPECT_EQ(ours.status, c.fails ? 12 : 0) << ours.errors;
        if (!c.fails)
            continue;
        // The reference names the item on the line after its words.
        ASSERT_NE(theirs.errors.find(" : \nd/a.txt\n"), std::string::npos) << theirs.errors;
        const std::string theirLine = firstLine(theirs.errors);
        referenceWords[c.archive] = theirLine.substr(7, theirLine.size() - 7 - 3);
        EXPECT_EQ(firstLine(ours.errors), "ERROR: Error #" + resultNumber(firstLine(theirs.errors)) + " : d/a.txt")
            << ours.errors;
        EXPECT_EQ(readWholeFile(dir / "r.7z"), readWholeFile(dir / c.archive));
    }

    // In the application's process: the item is noted with its reason in words.
    for (const char* password : {"", "wrong"}) {
        SCOPED_TRACE(password);
        const char* archive = *password ? "locked.7z" : "damaged.7z";
        fs::copy_file(dir / archive, dir / "r.7z", fs::copy_options::overwrite_existing);
        int result = 0;
        std::vector<std::string> args{"d", "-bso0"};
        if (*password)
            args.push_back(std::string("-p") + password);
        for (const std::string& word : {std::string("--"), (dir / "r.7z").string(), std::string("d/b.txt")})
            args.push_back(word);
        brambole::test::engineErrors(args, result);
        EXPECT_EQ(result, ZIP_RESULT_FAILED);
        const ZipItemProblems problems = ZipCommandItemProblems();
        ASSERT_FALSE(problems.items.empty());
        EXPECT_EQ(problems.items.front().name, "d/a.txt");
        EXPECT_EQ(problems.items.front().reason, referenceWords[archive]);
    }
}
