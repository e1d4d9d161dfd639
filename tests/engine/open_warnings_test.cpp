// Archives that the plug-in opens with warnings (names cut at 16 KiB, a damaged central directory,
// data after the archive's end): "x" and "t" read what they can, print the summary lines the reference
// command prints ("l" none, as the reference lists with its headers off) and do not say "Everything is
// Ok" when items may be missing; the command line exits with the warning code 1 and the engine's
// callers get a success with the warnings counted and named. A file opened as another format than its
// name says is told, with every item there.

#include "engine/zip_engine.h"

#include "engine_test_util.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    static const char* const kStarts[] = {"Archives", "OK archives:", "Can't open", "Warnings:", "Errors:",
                                          "Open Errors:", "Sub items Errors:", "Folders:", "Files:", "Size:",
                                          "Compressed:"};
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
    // A self-extracting file: its name says executable, the 7z after the stub is what opens.
    ASSERT_EQ(runCommand("cd " + shellQuote(dir / "src") + " && " + kReference + " a -sfx ../sfx.exe a.txt >/dev/null"), 0);
    std::string fileZero;
    for (int i = 0; i < 300; ++i)
        fileZero += "file 0\n";

    const struct {
        const char* archive;
        std::vector<std::string> warnings;  // as the engine's callers get them
        int exitCode;                       // of the command line's x and t
        int listExitCode;                   // of its l
        std::vector<std::pair<std::string, std::string>> kept;  // extracted whole: name, content
    } cases[] = {
        {"long-names.tar", {"Headers Error"}, 1, 1, {{"a.txt", "one\n"}, {"c.txt", "three\n"}}},
        {"broken-directory.zip", {"Headers Error"}, 12, 12, {{"f0.txt", fileZero}}},
        // A sound archive under another format's name lists as sound, with a warning.
        {"named.zip", {}, 0, 0, {{"a.txt", "a\n"}}},
        {"sfx.exe", {}, 0, 0, {{"a.txt", "a\n"}}},
    };
    for (const auto& c : cases) {
        for (const std::string command : {"x", "t", "l"}) {
            SCOPED_TRACE(command + " " + c.archive);
            const bool listing = command == "l";
            const std::string archive = shellQuote(dir / c.archive);
            const fs::path ours = dir / ("ours-" + command + "-" + c.archive);
            const fs::path theirs = dir / ("theirs-" + command + "-" + c.archive);
            const auto [ourStatus, ourOutput] = runCapturing(
                kBrambole7z + " " + command + " -o" + shellQuote(ours) + " -- " + archive + " </dev/null", dir, false);
            // The engine lists with the console headers off, as "-ba" has the reference list.
            const auto [theirStatus, theirOutput] =
                runCapturing(kReference + " " + command + (listing ? " -ba" : "") + " -o" + shellQuote(theirs) + " " +
                                 archive + " </dev/null",
                             dir, false);
            const int exitCode = listing ? c.listExitCode : c.exitCode;
            // Where the listing's error is its own, so is its summary.
            if (exitCode == c.exitCode) {
                EXPECT_EQ(summaryLines(ourOutput), summaryLines(theirOutput)) << ourOutput << "\n----\n" << theirOutput;
            }
            EXPECT_EQ(ourStatus, exitCode) << ourOutput;
            EXPECT_EQ(ourOutput.find("Everything is Ok") != std::string::npos, exitCode == 0 && !listing)
                << ourOutput;
            if (command == "x") {
                for (const auto& [name, content] : c.kept)
                    EXPECT_EQ(readWholeFile(ours / name), content) << name;
            }

            const int32_t result =
                listing ? runEngine({command, "-bso0", "-bse0", "--", (dir / c.archive).string()})
                        : runEngine({command, "-bso0", "-bse0", "-o" + (ours.string() + "-in-process"), "-y", "--",
                                     (dir / c.archive).string()});
            EXPECT_EQ(result, exitCode == 12 ? ZIP_RESULT_FAILED : ZIP_RESULT_SUCCESS);
            EXPECT_EQ(g_sZipResult.iWarningCount.load(), static_cast<int32_t>(c.warnings.size()));
            EXPECT_EQ(ZipCommandWarnings(), c.warnings);
        }
    }
}

namespace {

const char kTailWarning[] = "There are data after the end of archive";
const char kOpenWithOffsetText[] = "The archive is open with offset";

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

}  // namespace

// A header that ends an archive early hides the items after it without a complaint of the handler:
// the data left after the archive's end is the warning, as the reference command tells it, with the
// warning exit and no "Everything is Ok". A compressed tar is one level to the command line, as to the
// reference (the tar inside is not opened): the window's job sees it when it unpacks that tar.
TEST(OpenWarnings, DataAfterTheEndIsAWarning)
{
    const fs::path dir = brambole::test::makeScratchDir("tail-warnings");
    ASSERT_EQ(runCommand("python3 " + shellQuote(kFixtures + "/tail_archives.py") + " " + shellQuote(dir) + " " +
                         shellQuote(kReference)),
              0);
    const struct {
        const char* archive;
        std::vector<std::string> warnings;  // as the engine's callers get them
        std::vector<std::string> kept;      // extracted whole
    } cases[] = {
        {"zeroed.tar", {kTailWarning}, {"a.txt"}},
        {"header4.rar", {kTailWarning}, {}},
        {"extra5.rar", {kTailWarning, "Headers Error"}, {"a.txt"}},
        {"zeroed.tar.gz", {}, {"zeroed.tar"}},
        {"zeroed.tar.xz", {}, {"zeroed.tar"}},
        {"zeroed.tar.bz2", {}, {"zeroed.tar"}},
    };
    for (const auto& c : cases) {
        const fs::path archive = dir / "damaged" / c.archive;
        for (const std::string command : {"x", "t"}) {
            SCOPED_TRACE(command + " " + c.archive);
            const fs::path ours = dir / ("ours-" + command + "-" + c.archive);
            const auto [status, output] = runCapturing(
                kBrambole7z + " " + command + " -o" + shellQuote(ours) + " -- " + shellQuote(archive) + " </dev/null",
                dir, true);
            const auto [theirStatus, theirOutput] = runCapturing(
                kReference + " " + command + " -o" + shellQuote(dir / ("theirs-" + command + "-" + c.archive)) + " " +
                    shellQuote(archive) + " </dev/null",
                dir, true);
            const bool warned = !c.warnings.empty();
            EXPECT_EQ(contains(output, kTailWarning), contains(theirOutput, kTailWarning)) << output;
            EXPECT_EQ(contains(output, kTailWarning), warned) << output;
            EXPECT_EQ(status, warned ? 1 : 0) << output;
            EXPECT_EQ(contains(output, "Everything is Ok"), !warned) << output;
            if (warned) {
                EXPECT_TRUE(contains(output, "Archives with Warnings: 1")) << output;
                EXPECT_TRUE(contains(output, "\nWarnings: ")) << output;
            }
            if (command == "x") {
                for (const std::string& name : c.kept)
                    EXPECT_TRUE(fs::is_regular_file(ours / name)) << name;
            }

            const int32_t result =
                runEngine({command, "-bso0", "-bse0", "-y", "-o" + (ours.string() + "-in-process"), "--", archive.string()});
            EXPECT_EQ(result, ZIP_RESULT_SUCCESS);
            EXPECT_EQ(g_sZipResult.iWarningCount.load() > 0, warned);
            EXPECT_EQ(ZipCommandWarnings(), c.warnings);
        }
    }
    // The technical listing tells how much was left, with the warning's exit; with the console headers
    // off there is no summary line.
    const auto [status, listed] =
        runCapturing(kBrambole7z + " l -slt -- " + shellQuote(dir / "damaged/zeroed.tar"), dir, true);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(contains(listed, "Tail Size = 8192")) << listed;
    EXPECT_TRUE(contains(listed, kTailWarning)) << listed;
    EXPECT_FALSE(contains(listed, "Warnings: ")) << listed;
}

// Archives as each tool writes them, padding included (a tar's record, an xz stream's), and a stream
// of several members, are whole: no warning may come.
TEST(OpenWarnings, ArchivesMadeRightHaveNone)
{
    const fs::path dir = brambole::test::makeScratchDir("no-tail-warnings");
    ASSERT_EQ(runCommand("python3 " + shellQuote(kFixtures + "/tail_archives.py") + " " + shellQuote(dir) + " " +
                         shellQuote(kReference)),
              0);
    int archives = 0;
    for (const auto& entry : fs::directory_iterator(dir / "sound")) {
        const std::string name = entry.path().filename().string();
        // Neither the plug-in nor the reference reads lzip: that is the lzip tool's.
        if (name.ends_with(".lz"))
            continue;
        ++archives;
        for (const std::string command : {"x", "t", "l -slt"}) {
            SCOPED_TRACE(command + " " + name);
            const auto [status, output] = runCapturing(kBrambole7z + " " + command + " -o" +
                                                           shellQuote(dir / ("out-" + name)) + " -- " +
                                                           shellQuote(entry.path()) + " </dev/null",
                                                       dir, true);
            EXPECT_EQ(status, 0) << output;
            EXPECT_FALSE(contains(output, "WARNING")) << output;
            EXPECT_FALSE(contains(output, "Tail Size")) << output;
        }
    }
    EXPECT_EQ(archives, 14);
}

// An archive that does not start where its file does, in a file named for its format: other tools
// refuse it ("Is not archive") or open it with "The archive is open with offset". Every item is read,
// and x, t and l tell it as a warning of the opening, with the warning exit (a header lost with the
// zeroed start is an error besides). Under another name (a .bin, a self-extracting .exe) the archive
// after the other data opens as the reference opens it, without that warning.
TEST(OpenWarnings, AnArchiveAfterOtherDataInAFileNamedForItIsTold)
{
    const fs::path dir = brambole::test::makeScratchDir("offset-warnings");
    fs::create_directories(dir / "src");
    std::ofstream(dir / "src/b.txt") << "b\n";
    const std::string in = "cd " + shellQuote(dir) + " && ";
    ASSERT_EQ(runCommand(in + kReference + " a a.7z src/b.txt >/dev/null && " + kReference +
                         " a a.zip src/b.txt >/dev/null && " + kReference +
                         " a -sfx sfx.exe src/b.txt >/dev/null && cp sfx.exe sfx.7z"),
              0);
    ASSERT_EQ(runCommand(kFixtures + "/leading_data_archives.py " + shellQuote(dir) + " " + shellQuote(dir / "a.7z") +
                         " " + shellQuote(dir / "a.zip")),
              0);
    // A zip whose first 512 bytes are zeroed: its first items' headers are gone, the rest is found.
    ASSERT_EQ(runCommand(in + "python3 -c \"import zipfile\n"
                              "with zipfile.ZipFile('zeroed.zip', 'w') as z:\n"
                              "    for i in range(5): z.writestr('src/f%d.txt' % i, 'file %d\\\\n' % i * 200)\n"
                              "data = bytearray(open('zeroed.zip', 'rb').read()); data[:512] = bytes(512)\n"
                              "open('zeroed.zip', 'wb').write(data)\" && "
                              "python3 -c \"import tarfile; tarfile.open('empty.tar', 'w').close()\""),
              0);
    const struct {
        const char* file;
        bool warned;
        int exitCode;      // of x and t
        int listExitCode;  // of l
        const char* item;  // extracted whole, or ""
    } cases[] = {
        {"junk-a.7z", true, 1, 1, "src/b.txt"},
        {"junk-a.zip", true, 1, 1, "src/b.txt"},
        {"sfx.7z", true, 1, 1, "src/b.txt"},
        {"zeroed.zip", true, 12, 1, "src/f4.txt"},
        {"data-a-7z.bin", false, 0, 0, "src/b.txt"},
        {"sfx.exe", false, 0, 0, "src/b.txt"},
        // Zero blocks, which no signature test accepts, are an empty tar at the start.
        {"empty.tar", false, 0, 0, ""},
    };
    for (const auto& c : cases) {
        const std::string archive = shellQuote(dir / c.file);
        for (const std::string command : {"x", "t", "l"}) {
            SCOPED_TRACE(command + " " + c.file);
            const fs::path ours = dir / ("ours-" + command + "-" + c.file);
            const auto [status, output] =
                runCapturing(kBrambole7z + " " + command + " -o" + shellQuote(ours) + " -- " + archive + " </dev/null",
                             dir, true);
            const auto [theirStatus, theirOutput] = runCapturing(
                kReference + " " + command + " -o" + shellQuote(dir / ("theirs-" + command + "-" + c.file)) + " " +
                    archive + " </dev/null",
                dir, true);
            // Where the reference warns or refuses, the warning comes; where it opens the file
            // silently, none does.
            const bool refused = contains(theirOutput, "Is not archive");
            EXPECT_EQ(c.warned, refused || contains(theirOutput, kOpenWithOffsetText)) << theirOutput;
            EXPECT_EQ(contains(output, kOpenWithOffsetText), c.warned) << output;
            EXPECT_EQ(status, command == "l" ? c.listExitCode : c.exitCode) << output;
            if (command == "x" && *c.item) {
                EXPECT_TRUE(fs::is_regular_file(ours / c.item)) << output;
            }

            if (command == "l")
                runEngine({command, "-bso0", "-bse0", "--", (dir / c.file).string()});
            else
                runEngine({command, "-bso0", "-bse0", "-y", "-o" + ours.string() + "-in-process", "--",
                           (dir / c.file).string()});
            const std::vector<std::string> warnings = ZipCommandWarnings();
            EXPECT_EQ(std::count(warnings.begin(), warnings.end(), kOpenWithOffsetText), c.warned ? 1 : 0);
        }
    }
}
