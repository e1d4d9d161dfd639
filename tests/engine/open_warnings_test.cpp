// Archives that the plug-in opens with warnings (names cut at 16 KiB, a damaged central directory):
// "x" and "t" read what they can, print the summary lines the reference command prints, and do not
// say "Everything is Ok" when items may be missing; the command line exits with the warning code 1
// and the engine's callers get a success with the warnings counted and named.

#include "engine/zip_engine.h"

#include "engine_test_util.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

namespace fs = std::filesystem;
using brambole::test::kBrambole7z;
using brambole::test::kFixtures;
using brambole::test::kReference;
using brambole::test::readWholeFile;
using brambole::test::runCapturing;
using brambole::test::runCommand;
using brambole::test::runEngine;
using brambole::test::shellQuote;

namespace {

// The summary at the end of the output: the lines from the first summary line on.
std::vector<std::string> summaryLines(const std::string& out)
{
    static const char* const kStarts[] = {"Archives", "OK archives:", "Can't open", "Warnings:", "Open Errors:",
                                          "Sub items Errors:", "Folders:", "Files:", "Size:", "Compressed:"};
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        for (const char* start : kStarts)
            if (line.rfind(start, 0) == 0)
                lines.push_back(line);
    }
    return lines;
}

}  // namespace

TEST(OpenWarnings, ExtractAndTestTellThemAsTheReferenceDoes)
{
    const fs::path dir = brambole::test::makeScratchDir("open-warnings");
    ASSERT_EQ(runCommand("python3 " + shellQuote(kFixtures + "/open_warning_archives.py") + " " + shellQuote(dir)), 0);
    // A 7z under a zip's name: every item is there, the archive is told as one with a warning.
    fs::create_directories(dir / "src");
    std::ofstream(dir / "src/a.txt") << "a\n";
    ASSERT_EQ(runEngine({"a", "-t7z", "-y", "--", (dir / "named.zip").string(), (dir / "src/a.txt").string()}), 0);
    std::string fileZero;
    for (int i = 0; i < 300; ++i)
        fileZero += "file 0\n";

    const struct {
        const char* archive;
        std::vector<std::string> warnings;  // as the engine's callers get them
        int exitCode;                       // of the command line
        std::vector<std::pair<std::string, std::string>> kept;  // extracted whole: name, content
    } cases[] = {
        {"long-names.tar", {"Headers Error"}, 1, {{"a.txt", "one\n"}, {"c.txt", "three\n"}}},
        {"broken-directory.zip", {"Headers Error"}, 12, {{"f0.txt", fileZero}}},
        {"named.zip", {}, 0, {{"a.txt", "a\n"}}},
    };
    for (const auto& c : cases) {
        for (const std::string command : {"x", "t"}) {
            SCOPED_TRACE(command + " " + c.archive);
            const std::string archive = shellQuote(dir / c.archive);
            const fs::path ours = dir / ("ours-" + command + "-" + c.archive);
            const fs::path theirs = dir / ("theirs-" + command + "-" + c.archive);
            const auto [ourStatus, ourOutput] = runCapturing(
                kBrambole7z + " " + command + " -o" + shellQuote(ours) + " -- " + archive + " </dev/null", dir, false);
            const auto [theirStatus, theirOutput] = runCapturing(
                kReference + " " + command + " -o" + shellQuote(theirs) + " " + archive + " </dev/null", dir, false);
            EXPECT_EQ(summaryLines(ourOutput), summaryLines(theirOutput)) << ourOutput << "\n----\n" << theirOutput;
            EXPECT_EQ(ourStatus, c.exitCode) << ourOutput;
            EXPECT_EQ(ourOutput.find("Everything is Ok") != std::string::npos, c.exitCode == 0) << ourOutput;
            if (command == "x") {
                for (const auto& [name, content] : c.kept)
                    EXPECT_EQ(readWholeFile(ours / name), content) << name;
            }

            const int32_t result = runEngine({command, "-bso0", "-bse0", "-o" + (ours.string() + "-in-process"), "-y",
                                              "--", (dir / c.archive).string()});
            EXPECT_EQ(result, c.exitCode == 12 ? ZIP_RESULT_FAILED : ZIP_RESULT_SUCCESS);
            EXPECT_EQ(g_sZipResult.iWarningCount.load(), static_cast<int32_t>(c.warnings.size()));
            EXPECT_EQ(ZipCommandWarnings(), c.warnings);
        }
    }
}
