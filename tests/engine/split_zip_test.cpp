// Zip sets split by `zip -s`: sp.z01, sp.z02, ... and sp.zip, the last part, which holds the central
// directory and starts in the middle of an item's data. The zip handler finds the other parts itself,
// from whichever part it is given; its missing signature at the start is no data before an archive.
// Every command runs beside the reference command on the same part: the same exit (its 2 being this
// engine's failure 12), the same files, no warning where the reference gives none.

#include "engine_test_util.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using brambole::test::kBrambole7z;
using brambole::test::kReference;
using brambole::test::runCapturing;
using brambole::test::runCommand;
using brambole::test::shellQuote;
using brambole::test::snapshot;

namespace {

constexpr char kOffsetText[] = "The archive is open with offset";

// Why the comparison cannot run here, or "" when it can.
std::string whySkipped()
{
    if (!fs::exists(kReference))
        return kReference + " is not installed";
    if (runCommand("command -v zip >/dev/null 2>&1") != 0)
        return "zip is not installed (scripts/install-deps installs it)";
    return {};
}

// Several files, one of them far larger than a part, and a folder with a folder inside.
void writeSources(const fs::path& src)
{
    fs::create_directories(src / "d/e");
    ASSERT_EQ(runCommand("head -c 300000 /dev/urandom > " + shellQuote(src / "r.bin")), 0);
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "line " + std::to_string(i) + " of the text\n";
    brambole::test::writeFile(src / "s.txt", text);
    brambole::test::writeFile(src / "d/a.txt", "a\n");
    brambole::test::writeFile(src / "d/e/b.txt", "b\n");
}

// `program` run with `words` in a fresh `out` folder; its exit, as this engine's code, and its output.
std::pair<int, std::string> run(const std::string& program, const std::string& words, const fs::path& out,
                                bool withErrors = true)
{
    fs::remove_all(out);
    fs::create_directories(out);
    auto [status, output] =
        runCapturing("cd " + shellQuote(out) + " && " + program + " " + words + " </dev/null", out.parent_path(), withErrors);
    if (program == kReference && status == 2)
        status = 12;
    return {status, output};
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

}  // namespace

// Stored, deflated and encrypted sets, each opened from its last, first and middle part by l, t, x, e and
// x -so: a sound set is sound, whole and silent.
TEST(SplitZip, EveryCommandOpensTheSetFromAnyPart)
{
    if (const std::string why = whySkipped(); !why.empty())
        GTEST_SKIP() << why;
    const fs::path dir = brambole::test::makeScratchDir("split-zip");
    writeSources(dir / "src");
    const struct {
        const char* name;
        const char* zipWords;
        const char* password;
    } sets[] = {{"stored", "-0", ""}, {"deflated", "", ""}, {"encrypted", "-P secret", " -psecret"}};
    for (const auto& set : sets) {
        ASSERT_EQ(runCommand("mkdir " + shellQuote(dir / set.name) + " && cd " + shellQuote(dir / "src") + " && zip -q -r -s 100k " +
                             set.zipWords + " ../" + set.name + "/sp.zip r.bin s.txt d"),
                  0);
        ASSERT_TRUE(fs::exists(dir / set.name / "sp.z02"));
        for (const char* part : {"sp.zip", "sp.z01", "sp.z02"}) {
            const std::string archive = shellQuote(dir / set.name / part);
            for (const std::string command : {"l", "t", "x", "e", "x -so"}) {
                SCOPED_TRACE(std::string(set.name) + " " + part + " " + command);
                const std::string words = command + set.password + " " + archive;
                const bool toStandardOutput = command == "x -so";
                const auto [ourStatus, ourOutput] = run(kBrambole7z, words, dir / "ours", !toStandardOutput);
                const auto [theirStatus, theirOutput] = run(kReference, words, dir / "theirs", !toStandardOutput);
                EXPECT_EQ(theirStatus, 0) << theirOutput;
                EXPECT_EQ(ourStatus, 0) << ourOutput;
                if (toStandardOutput) {
                    EXPECT_EQ(ourOutput, theirOutput);
                    continue;
                }
                EXPECT_FALSE(contains(ourOutput, kOffsetText)) << ourOutput;
                EXPECT_FALSE(contains(ourOutput, "WARNING")) << ourOutput;
                EXPECT_FALSE(contains(ourOutput, "ERROR")) << ourOutput;
                EXPECT_EQ(snapshot(dir / "ours"), snapshot(dir / "theirs"));
                if (command == "x") {
                    EXPECT_EQ(snapshot(dir / "ours"), snapshot(dir / "src"));
                }
                if (command == "l") {
                    EXPECT_TRUE(contains(ourOutput, "\td/e/b.txt\n")) << ourOutput;
                }
            }
        }
    }
}

// A part missing or cut short: the set still opens from the parts there, as with the reference, and
// is told by what is wrong with it (the missing part, the item it cuts), never as an archive after
// other data.
TEST(SplitZip, AMissingOrCutPartIsToldByItsOwnErrors)
{
    if (const std::string why = whySkipped(); !why.empty())
        GTEST_SKIP() << why;
    const fs::path dir = brambole::test::makeScratchDir("split-zip-damaged");
    writeSources(dir / "src");
    ASSERT_EQ(runCommand("cd " + shellQuote(dir / "src") + " && zip -q -r -s 100k ../sp.zip r.bin s.txt d"), 0);
    const struct {
        const char* name;
        const char* damage;  // run in the case's folder
        const char* says;    // by both commands, "" for nothing more than an item's error
    } cases[] = {
        {"missing", "rm sp.z01", "Missing volume : sp.z01"},
        {"cut", "truncate -s 50000 sp.z02", ""},
    };
    for (const auto& c : cases) {
        const fs::path set = dir / c.name;
        ASSERT_EQ(runCommand("mkdir " + shellQuote(set) + " && cp " + shellQuote(dir) + "/sp.z* " + shellQuote(set) +
                             " && cd " + shellQuote(set) + " && " + c.damage),
                  0);
        for (const char* part : {"sp.zip", "sp.z01", "sp.z02"}) {
            if (!fs::exists(set / part))
                continue;
            for (const std::string command : {"t", "x"}) {
                SCOPED_TRACE(std::string(c.name) + " " + part + " " + command);
                const std::string words = command + " " + shellQuote(set / part);
                const auto [ourStatus, ourOutput] = run(kBrambole7z, words, dir / "ours");
                const auto [theirStatus, theirOutput] = run(kReference, words, dir / "theirs");
                EXPECT_EQ(theirStatus, 12) << theirOutput;
                EXPECT_EQ(ourStatus, 12) << ourOutput;
                EXPECT_FALSE(contains(ourOutput, kOffsetText)) << ourOutput;
                EXPECT_FALSE(contains(ourOutput, "WARNING")) << ourOutput;
                EXPECT_TRUE(contains(theirOutput, c.says) && contains(ourOutput, c.says)) << ourOutput;
                if (command == "x") {
                    // The items the damage spares come out whole.
                    EXPECT_EQ(brambole::test::readWholeFile(dir / "ours/d/e/b.txt"), "b\n");
                }
            }
        }
    }
}
