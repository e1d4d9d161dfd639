// Self-extracting archives of the brambole-7z tool (-sfx): the module found as the reference command
// finds it, followed by a 7z archive; the result runs and extracts, and its owner may run it.

#include "engine_test_util.h"
#include "support/test_env.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using brambole::test::captureCommand;
using brambole::test::kBrambole7z;
using brambole::test::kReference;
using brambole::test::readWholeFile;
using brambole::test::runCommand;
using brambole::test::shellQuote;
using brambole::test::snapshot;

namespace {

const std::string kModule = (fs::path(BRAMBOLE_PLUGIN_FOLDER) / "7zCon.sfx").string();

// Runs a command line in `dir` without input; its exit code, with both streams in `output`.
int runIn(const fs::path& dir, const std::string& line, std::string* output = nullptr)
{
    static const fs::path captures = brambole::test::makeScratchDir("sfx-captures");
    const auto [code, captured] =
        brambole::test::runCapturing("cd " + shellQuote(dir.string()) + " && " + line + " </dev/null", captures, true);
    if (output)
        *output = captured;
    return code;
}

}  // namespace

TEST(SelfExtracting, TheProgramMadeRunsAndExtracts)
{
    if (!fs::exists(kModule))
        GTEST_SKIP() << kModule << " is not installed";
    const fs::path dir = brambole::test::makeScratchDir("sfx");
    fs::create_directories(dir / "src/sub");
    std::ofstream(dir / "src/a.txt") << "first\n";
    std::ofstream(dir / "src/sub/b.txt") << std::string(100000, 'b');
    // The module as the reference command finds it: the default beside the plug-in, a relative name
    // beside the plug-in or else from the current folder, an absolute name as it stands.
    fs::copy_file(kModule, dir / "mine.sfx");
    const struct {
        const char* switches;
        const char* archive;
    } cases[] = {
        {"-sfx", "setup"},  // no extension is added to a program's name
        {"-sfx7zCon.sfx", "setup.sfx"},
        {"-sfxmine.sfx", "mine-setup"},
        {"-sfx -mhe -psecret", "secret-setup"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.switches);
        const std::string arguments = std::string(" a ") + c.switches + " ";
        std::string output;
        ASSERT_EQ(runIn(dir, shellQuote(kBrambole7z) + arguments + c.archive + " src", &output), 0) << output;
        ASSERT_EQ(runIn(dir, kReference + arguments + "reference-" + c.archive + " src"), 0);
        // Without a password the 7z archive is the same; the module before it is the same file.
        if (std::string(c.switches).find("-p") == std::string::npos) {
            EXPECT_TRUE(readWholeFile(dir / c.archive) == readWholeFile(dir / (std::string("reference-") + c.archive)));
        }
        EXPECT_EQ(readWholeFile(dir / c.archive).compare(0, fs::file_size(kModule), readWholeFile(kModule)), 0);

        struct stat st {};
        ASSERT_EQ(::stat((dir / c.archive).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IRWXU, static_cast<mode_t>(S_IRWXU));
        EXPECT_EQ(st.st_mode & S_IWOTH, 0u);

        const fs::path out = dir / "out";
        fs::remove_all(out);
        const std::string password = std::string(c.switches).find("-p") == std::string::npos ? "" : " -psecret";
        EXPECT_EQ(runIn(dir, "./" + std::string(c.archive) + " x -y" + password + " -o" + out.string(), &output), 0)
            << output;
        EXPECT_EQ(snapshot(out / "src"), snapshot(dir / "src"));
        // The engine opens its own result as the 7z archive after the program.
        EXPECT_EQ(runIn(dir, shellQuote(kBrambole7z) + password + " t " + c.archive, &output), 0) << output;
    }

    // Adding to a self-extracting archive: the module stands once before the archive, as with the
    // reference command, whether the addition asks for a module again or not.
    std::ofstream(dir / "src/c.txt") << "third\n";
    for (const char* switches : {" a -sfx setup src/c.txt", " a setup src/a.txt"}) {
        SCOPED_TRACE(switches);
        std::string output;
        ASSERT_EQ(runIn(dir, shellQuote(kBrambole7z) + switches, &output), 0) << output;
        EXPECT_LT(fs::file_size(dir / "setup"), 2 * fs::file_size(kModule));
        fs::remove_all(dir / "out");
        EXPECT_EQ(runIn(dir, "./setup x -o" + (dir / "out").string(), &output), 0) << output;
        EXPECT_EQ(snapshot(dir / "out/src"), snapshot(dir / "src"));
    }
}

// A module that cannot be found is named with the system's reason, as the reference command names it;
// nothing is made. Formats the default module cannot extract, and volumes it cannot find, are refused
// before anything is written.
TEST(SelfExtracting, ModulesAndFormatsThatCannotWorkAreRefused)
{
    const fs::path dir = brambole::test::makeScratchDir("sfx-refused");
    std::ofstream(dir / "a.txt") << "a";
    const std::string absent = (dir / "absent.sfx").string();
    const struct {
        std::string switches;
        std::string ours;
        std::string reference;  // in the reference's output, or "" when it makes the archive
    } cases[] = {
        {"-sfxnone.sfx", "cannot find specified SFX module\nnone.sfx\nNo such file or directory",
         "cannot find specified SFX module\nnone.sfx\n"},
        {"-sfx" + absent, "cannot find specified SFX module\n" + absent + "\nNo such file or directory",
         "cannot find specified SFX module\n" + absent + "\n"},
        // The reference writes these, and the programs made cannot open their own archives.
        {"-sfx -tzip", "The 7zCon.sfx module extracts 7z archives only", ""},
        {"-sfx -v20k", "A self-extracting archive can not be split into volumes", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.switches);
        std::string output;
        EXPECT_EQ(runIn(dir, shellQuote(kBrambole7z) + " a " + c.switches + " ours a.txt", &output), 12);
        EXPECT_NE(output.find(c.ours), std::string::npos) << output;
        EXPECT_EQ(captureCommand("ls -A " + shellQuote(dir.string())), "a.txt\n");
        const int reference = runIn(dir, kReference + " a " + c.switches + " theirs a.txt", &output);
        if (!c.reference.empty()) {
            EXPECT_NE(reference, 0);
            EXPECT_NE(output.find(c.reference), std::string::npos) << output;
        }
        runCommand("cd " + shellQuote(dir.string()) + " && rm -f theirs theirs.*");
    }
}
