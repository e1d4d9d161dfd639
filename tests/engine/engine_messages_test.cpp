// Failures say why: the system's reason, the password that is missing, the source that could not
// be read (and the exit code a command line expects for it).

#include "engine/zip_engine.h"

#include "engine_test_util.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using brambole::test::readWholeFile;
using brambole::test::runCommand;
using brambole::test::runEngine;
using brambole::test::shellQuote;

namespace {

using brambole::test::engineErrors;
using brambole::test::kReference;
const std::string kTool = std::string(BRAMBOLE_BINARY_DIR) + "/tools/brambole-7z";

// In `dir`: a.txt in a 7z volume set of three files (set.7z.001 to .003) and in a gzip (a.txt.gz), and
// none.7z, which no format opens.
bool makeOpenedArchives(const fs::path& dir)
{
    std::ofstream(dir / "a.txt") << std::string(50000, 'a');
    std::ofstream(dir / "none.7z") << "no archive";
    return runCommand("cd " + shellQuote(dir.string()) + " && " + kReference +
                      " a -mx=0 -v20k set.7z a.txt >/dev/null && " + kReference +
                      " a -tgzip a.txt.gz a.txt >/dev/null") == 0;
}

}  // namespace

TEST(EngineMessages, AnOutputFolderThatCannotBeMadeSaysWhy)
{
    const fs::path dir = brambole::test::makeScratchDir("output-folder");
    std::ofstream(dir / "a.txt") << "a";
    std::ofstream(dir / "file") << "in the way";
    const std::string archive = (dir / "a.7z").string();
    ASSERT_EQ(runEngine({"a", "-y", "--", archive, (dir / "a.txt").string()}), 0);
    const std::string out = (dir / "file/out").string();
    int result = 0;
    const std::string errors = engineErrors({"x", "-y", "-o" + out, "--", archive}, result);
    EXPECT_EQ(result, ZIP_RESULT_FAILED);
    EXPECT_NE(errors.find("Can not create output directory: " + out + ": Not a directory"), std::string::npos)
        << errors;
}

// Encrypted names: without a password or with a wrong one, the listing and the extraction say that the
// password is wrong (not the handler's "Unspecified error", not that the file is no archive), and give
// the password result. Encrypted data under plain names: the items need the password.
TEST(EngineMessages, EncryptedNamesListedWithoutAPasswordAskForOne)
{
    const fs::path dir = brambole::test::makeScratchDir("encrypted-names");
    std::ofstream(dir / "a.txt") << "a";
    const std::string archive = (dir / "secret.7z").string();
    ASSERT_EQ(runEngine({"a", "-t7z", "-y", "-psecret", "-mhe", "--", archive, (dir / "a.txt").string()}), 0);
    // Encrypted data under plain names: the items need the password.
    const std::string data = (dir / "data.7z").string();
    ASSERT_EQ(runEngine({"a", "-t7z", "-y", "-psecret", "--", data, (dir / "a.txt").string()}), 0);
    const std::string out = "-o" + (dir / "out").string();
    const struct {
        std::vector<std::string> args;
        const char* text;
    } cases[] = {
        {{"l", "--", archive}, "Can not open encrypted archive. Wrong password?"},
        {{"l", "-pwrong", "--", archive}, "Can not open encrypted archive. Wrong password?"},
        {{"x", out, "--", archive}, "Can not open encrypted archive. Wrong password?"},
        {{"x", "-pwrong", out, "--", archive}, "Can not open encrypted archive. Wrong password?"},
        {{"t", "-pwrong", "--", archive}, "Can not open encrypted archive. Wrong password?"},
        {{"x", out, "--", data}, "A password is needed"},
        {{"t", "--", data}, "A password is needed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args.back() + " " + c.text);
        int result = 0;
        const std::string errors = engineErrors(c.args, result);
        EXPECT_EQ(result, ZIP_RESULT_PASSWORD);
        EXPECT_NE(errors.find(c.text), std::string::npos) << errors;
        EXPECT_EQ(errors.find("Unspecified error"), std::string::npos) << errors;
        EXPECT_EQ(errors.find("Can not open the file as archive"), std::string::npos) << errors;
    }
}

// An archive that does not open is told as the reference tells it, line by line on the error stream (the
// reference's "Cannot" is the front end's "Can not"): a wrong password for encrypted names, a file that
// no format opens, a 7z whose header is damaged (the path, the format's type error line and the
// handler's errors). Without a password, which the reference would ask for on its terminal, the
// password is wrong too. A password asked for gives the password result, the rest the error result.
TEST(EngineMessages, OpenErrorsAreToldAsTheReferenceTellsThem)
{
    const fs::path dir = brambole::test::makeScratchDir("open-errors");
    const std::string in = "cd " + shellQuote(dir) + " && ";
    ASSERT_EQ(runCommand(in + "echo a >a.txt && echo 'just text' >plain.txt && " + kReference +
                         " a -psecret -mhe=on names.7z a.txt >/dev/null && " + kReference +
                         " a header.7z a.txt >/dev/null && python3 -c \"d = bytearray(open('header.7z', 'rb').read()); "
                         "d[-20] ^= 0xFF; open('header.7z', 'wb').write(d)\""),
              0);
    const auto errorLines = [&](const std::string& program, const std::string& words) {
        const auto [status, output] =
            brambole::test::runCapturing("(" + in + program + " " + words + " 2>&1 >/dev/null </dev/null)", dir, false);
        std::string text = output;
        for (size_t at = text.find("Cannot"); at != std::string::npos; at = text.find("Cannot", at))
            text.replace(at, 6, "Can not");
        return text;
    };
    const struct {
        const char* words;
        int32_t result;
        bool beside;  // the reference answers without asking
    } cases[] = {
        {"-pwrong names.7z", ZIP_RESULT_PASSWORD, true},
        {"plain.txt", ZIP_RESULT_FAILED, true},
        {"header.7z", ZIP_RESULT_FAILED, true},
        {"names.7z", ZIP_RESULT_PASSWORD, false},
    };
    for (const auto& c : cases) {
        for (const std::string command : {"l", "t"}) {
            SCOPED_TRACE(command + " " + c.words);
            const std::string ours = errorLines(kTool, command + " " + c.words);
            if (c.beside) {
                EXPECT_EQ(ours, errorLines(kReference, command + " " + c.words));
            } else {
                EXPECT_EQ(ours, std::string(command == "l" ? "\nERROR: names.7z : " : "ERROR: names.7z\n") +
                                    "Can not open encrypted archive. Wrong password?\n\n" +
                                    (command == "l" ? "\n" : ""));
            }
            std::vector<std::string> args = {command, "-bso0", "-bse0"};
            std::istringstream words(c.words);
            for (std::string word; words >> word;)
                args.push_back(word[0] == '-' ? word : (dir / word).string());
            EXPECT_EQ(runEngine(args), c.result);
        }
    }
}

// A source that is missing or cannot be read is a warning: the archive holds the rest, the
// command line exits 1 as the reference does and does not say "Everything is Ok"; the engine's
// callers get a success with the warning counted.
TEST(EngineMessages, ASourceThatCannotBeReadExitsWithTheWarningCode)
{
    const fs::path dir = brambole::test::makeScratchDir("unread-source");
    std::ofstream(dir / "a.txt") << "a";
    std::ofstream(dir / "locked.txt") << "locked";
    fs::permissions(dir / "locked.txt", fs::perms::none);
    // Without the right to pass over file permissions, which root has.
    const std::string unprivileged =
        ::geteuid() == 0 ? "setpriv --inh-caps=-dac_override,-dac_read_search "
                           "--bounding-set=-dac_override,-dac_read_search "
                         : "";
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"missing.txt", "missing.txt : No such file or directory"},
        {"locked.txt", "locked.txt : Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string sources = shellQuote((dir / "a.txt").string()) + " " + shellQuote((dir / c.name).string());
        const fs::path ours = dir / (std::string("ours-") + c.name + ".7z");
        const fs::path theirs = dir / (std::string("theirs-") + c.name + ".7z");
        const int result = runCommand(unprivileged + shellQuote(kTool) + " a -y -- " + shellQuote(ours) + " " +
                                      sources + " >" + shellQuote(dir / "out.txt") + " 2>" +
                                      shellQuote(dir / "errors.txt"));
        EXPECT_EQ(result, 1);
        EXPECT_EQ(runCommand(unprivileged + kReference + " a -y " + shellQuote(theirs) + " " + sources +
                             " </dev/null >/dev/null 2>&1"),
                  1);
        const std::string errors = readWholeFile(dir / "errors.txt");
        EXPECT_NE(errors.find("WARNING: "), std::string::npos) << errors;
        EXPECT_NE(errors.find(c.text), std::string::npos) << errors;
        EXPECT_EQ(readWholeFile(dir / "out.txt").find("Everything is Ok"), std::string::npos);
        EXPECT_EQ(runCommand(kReference + " t " + shellQuote(ours) + " a.txt >/dev/null"), 0);
    }
    EXPECT_EQ(runEngine({"a", "-y", "--", (dir / "in-process.7z").string(), (dir / "a.txt").string(),
                         (dir / "missing.txt").string()}),
              ZIP_RESULT_SUCCESS);
    EXPECT_EQ(g_sZipResult.iWarningCount.load(), 1);
}

// A command-line tool may answer a missing password itself (from its terminal): opening and the items
// take what its hook gives; a hook that gives nothing leaves the password missing.
TEST(EngineMessages, AMissingPasswordIsAskedOfTheToolsHook)
{
    const fs::path dir = brambole::test::makeScratchDir("missing-password-hook");
    std::ofstream(dir / "a.txt") << "a";
    const std::string names = (dir / "names.7z").string();
    const std::string data = (dir / "data.7z").string();
    ASSERT_EQ(runEngine({"a", "-t7z", "-y", "-psecret", "-mhe", "--", names, (dir / "a.txt").string()}), 0);
    ASSERT_EQ(runEngine({"a", "-t7z", "-y", "-psecret", "--", data, (dir / "a.txt").string()}), 0);
    static const char* answer = "";
    const auto hook = [](std::string& password) {
        password = answer;
        return true;
    };
    g_pZipAskMissingPasswordCallback = hook;
    struct Restore {
        ~Restore() { g_pZipAskMissingPasswordCallback = nullptr; }
    } restore;
    const struct {
        const char* answer;
        const std::string& archive;
        int result;
    } cases[] = {
        {"secret", names, ZIP_RESULT_SUCCESS},
        {"secret", data, ZIP_RESULT_SUCCESS},
        {"", names, ZIP_RESULT_PASSWORD},
        {"", data, ZIP_RESULT_PASSWORD},
        {"wrong", names, ZIP_RESULT_PASSWORD},
        {"wrong", data, ZIP_RESULT_PASSWORD},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.answer) + " " + c.archive);
        answer = c.answer;
        const fs::path out = brambole::test::makeScratchDir("missing-password-out");
        int result = 0;
        const std::string errors = engineErrors({"x", "-o" + out.string(), "--", c.archive}, result);
        EXPECT_EQ(result, c.result);
        // A password the hook gave that fails is a wrong one, not a missing one; opening says it is wrong
        // whenever it asked for one.
        const bool opening = &c.archive == &names;
        EXPECT_EQ(errors.find("password is needed") != std::string::npos, !opening && std::string(c.answer).empty())
            << errors;
        EXPECT_EQ(errors.find("Wrong password?") != std::string::npos, opening && c.result != ZIP_RESULT_SUCCESS)
            << errors;
        EXPECT_EQ(fs::exists(out / "a.txt") ? readWholeFile(out / "a.txt") : std::string(),
                  c.result == ZIP_RESULT_SUCCESS ? "a" : "");
    }
}

// A single-stream file lists no size before it is decoded: "t" and "x" report the size decoded, as
// the reference command does.
TEST(EngineMessages, ASingleStreamReportsItsDecodedSize)
{
    const fs::path dir = brambole::test::makeScratchDir("single-stream-size");
    const fs::path file = dir / "three.bz2";
    ASSERT_EQ(runCommand("python3 -c 'import bz2, sys; open(sys.argv[1], \"wb\").write(bz2.compress(b\"abc\"))' " +
                         shellQuote(file.string())),
              0);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"t", "--", file.string()},
          std::vector<std::string>{"x", "-o" + (dir / "out").string(), "-y", "--", file.string()}}) {
        SCOPED_TRACE(args[0]);
        testing::internal::CaptureStdout();
        EXPECT_EQ(runEngine(args), 0);
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_NE(output.find("Size:       3\n"), std::string::npos) << output;
    }
    EXPECT_EQ(readWholeFile(dir / "out/three"), "abc");
}

// "x" and "t" tell the type of each archive they opened in one line, with the fields of the result
// record: the inner format of a volume set, and the number of its volume files. A file that no
// format opens has no such line.
TEST(EngineMessages, TheTypeLineTellsTheOpenedArchive)
{
    const fs::path dir = brambole::test::makeScratchDir("type-line");
    ASSERT_TRUE(makeOpenedArchives(dir));
    const struct {
        const char* archive;
        std::vector<std::string> lines;
    } cases[] = {
        {"set.7z.001", {"** type: 7z, split=1, volume num=3 **"}},
        {"a.txt.gz", {"** type: gzip, split=0, volume num=0 **"}},
        {"none.7z", {}},
    };
    for (const auto& c : cases) {
        for (const char* command : {"x", "t"}) {
            SCOPED_TRACE(std::string(command) + " " + c.archive);
            testing::internal::CaptureStdout();
            runEngine({command, "-y", "-o" + (dir / "out").string(), "--", (dir / c.archive).string()});
            std::istringstream output(testing::internal::GetCapturedStdout());
            std::vector<std::string> lines;
            for (std::string line; std::getline(output, line);)
                if (line.rfind("**", 0) == 0)
                    lines.push_back(line);
            EXPECT_EQ(lines, c.lines);
        }
    }
}

// The driver's own counters when archives share them, or one did not open: the archive files' sizes
// as total (a volume set named by its first volume counts all of its files) and as completed at the
// end. "Archives:" and "OK archives:" tell more than one archive tried, not the paths found.
TEST(EngineMessages, SeveralArchivesCountTheirFiles)
{
    const fs::path dir = brambole::test::makeScratchDir("several-archives");
    ASSERT_TRUE(makeOpenedArchives(dir));
    const uint64_t set = fs::file_size(dir / "set.7z.001") + fs::file_size(dir / "set.7z.002") +
                         fs::file_size(dir / "set.7z.003");
    const struct {
        const char* what;
        std::vector<std::string> args;
        const char* archivesLine;  // null: none
        uint64_t total;
    } cases[] = {
        {"one set of three files", {"t", (dir / "set.7z.*").string()}, nullptr, set},
        {"a set and a gzip",
         {"t", "-an", "-ai!" + (dir / "set.7z.001").string(), "-ai!" + (dir / "a.txt.gz").string()},
         "Archives: 2\nOK archives: 2\n",
         set + fs::file_size(dir / "a.txt.gz")},
        {"no archive", {"t", "--", (dir / "none.7z").string()}, nullptr, fs::file_size(dir / "none.7z")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStdout();
        runEngine(c.args);
        const std::string output = testing::internal::GetCapturedStdout();
        if (c.archivesLine) {
            EXPECT_NE(output.find(c.archivesLine), std::string::npos) << output;
        } else {
            EXPECT_EQ(output.find("Archives: "), std::string::npos) << output;
        }
        EXPECT_EQ(g_sZipResult.dwTotalSize.load(), c.total);
        EXPECT_EQ(g_sZipResult.dwCompletedSize.load(), c.total);
    }
}

// A malformed command line names the switch or text at fault on a line of its own, after the message,
// as the reference writes it; once the switches are read, "-bse" sends the message where it says (an
// unknown switch is found before that).
TEST(EngineMessages, CommandLineErrorsAreToldAsTheReferenceTellsThem)
{
    const fs::path dir = brambole::test::makeScratchDir("command-line-errors");
    std::ofstream(dir / "f") << "a";
    const auto errorText = [&](const std::string& program, const std::string& words) {
        return brambole::test::runCapturing("(cd " + shellQuote(dir.string()) + " && " + program + " " + words +
                                                " 2>&1 >/dev/null </dev/null)",
                                            dir, false)
            .second;
    };
    for (const std::string words : {"a x.7z f -zz", "a x.7z f -bso5", "a x.7z f -vq", "a x.7z f -uq9", "x x.7z -p -p",
                                    "q x.7z", "zz -bse0", "x -bse0", "x -bse0 -i@/nonexistent x.7z",
                                    "x -bse0 -spf3 x.7z", "x -bse0 -zz x.7z", "x -bse1 -spf3 x.7z",
                                    "a -bse0 -so -bso1 x.7z f"}) {
        SCOPED_TRACE(words);
        EXPECT_EQ(errorText(kTool, words), errorText(kReference, words));
    }
}
