// RAR 4 and RAR5 archives written by tests/fixtures/rar_archives.py (stored items), extracted and
// tested in process and through the brambole-7z tool. The "v2" RAR5 archives carry a compression
// version the plug-in does not know, so it reports "Unsupported Method" for their items, as it does
// for every compressed RAR item, and libarchive reads them. The others the plug-in decodes itself;
// BRAMBOLE_RAR_THROUGH_LIBARCHIVE=1 sends them to libarchive too (RAR 4 names, links and volumes).

#include "engine/rar_volumes.h"
#include "engine/zip_engine.h"

#include "engine_fixtures.h"
#include "engine_test_util.h"
#include "support/act_at_check.h"
#include "support/same_bytes.h"
#include "support/test_env.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;
using brambole::test::readWholeFile;
using brambole::test::runCommand;
using brambole::test::shellQuote;
using brambole::test::snapshot;

namespace {

int32_t (*const engine)(const std::vector<std::string>&) = brambole::test::runEngine;

const std::string kTool = std::string(BRAMBOLE_BINARY_DIR) + "/tools/brambole-7z";
constexpr const char* kForceVariable = "BRAMBOLE_RAR_THROUGH_LIBARCHIVE";

const fs::path& fixtures()
{
    static const fs::path dir = [] {
        const fs::path made = brambole::test::makeScratchDir("rar-fixtures");
        if (runCommand(std::string(BRAMBOLE_FIXTURE_SCRIPTS) + "/rar_archives.py " + shellQuote(made)) != 0)
            throw std::runtime_error("rar_archives.py failed");
        return made;
    }();
    return dir;
}

std::string archive(const std::string& name)
{
    return (fixtures() / name).string();
}

// Sends every RAR item through libarchive while it lives.
class ForceLibarchive {
public:
    explicit ForceLibarchive(bool on) : m_on(on)
    {
        if (m_on)
            ::setenv(kForceVariable, "1", 1);
    }
    ~ForceLibarchive()
    {
        if (m_on)
            ::unsetenv(kForceVariable);
    }

private:
    bool m_on;
};

int tool(const std::vector<std::string>& args, bool force)
{
    std::string line = std::string(force ? kForceVariable + std::string("=1 ") : "") + shellQuote(kTool);
    for (const std::string& arg : args)
        line += " " + shellQuote(arg);
    return runCommand(line + " </dev/null >/dev/null 2>&1");
}

int inProcess(const std::vector<std::string>& args, bool force)
{
    const ForceLibarchive scope(force);
    return engine(args);
}

std::string engineErrors(const std::vector<std::string>& args, bool force, int& result)
{
    testing::internal::CaptureStderr();
    result = inProcess(args, force);
    return testing::internal::GetCapturedStderr();
}

struct Route {
    const char* archive;
    bool force;
};

// The archives of every kind, each with the reader it goes through.
const Route kRoutes[] = {
    {"rar5v2.rar", false},       // the plug-in says "Unsupported Method": libarchive
    {"vol5v2.part1.rar", false},  // the same over two volumes, a file split between them
    {"rar4.rar", true},
    {"vol4.rar", true},          // old volume names: vol4.rar, vol4.r00
    {"rar5.rar", true},
    {"vol5.part1.rar", true},
    {"rar4.rar", false},         // stored items the plug-in decodes itself
    {"rar5.rar", false},
};

std::string routeName(const Route& route)
{
    return std::string(route.archive) + (route.force ? " through libarchive" : "");
}

}  // namespace

// Before anything is extracted: the plug-in lists what the generator wrote, names included.
TEST(RarItems, PluginListsTheGeneratedArchives)
{
    const std::set<std::string> expected = {"docs", "docs/readme.txt", "docs/empty.txt", "docs/Ünïcødé ☃.txt",
                                            "docs/link", "top.bin"};
    for (const char* name : {"rar4.rar", "rar5.rar", "rar5v2.rar", "vol4.rar", "vol5v2.part1.rar"}) {
        SCOPED_TRACE(name);
        const brambole::test::ListRun listed = brambole::test::runEngineList({"l", "--", archive(name)});
        EXPECT_EQ(listed.result, 0);
        std::set<std::string> paths;
        for (const brambole::test::ListedItem& item : listed.items)
            paths.insert(item.path);
        EXPECT_EQ(paths, expected);
    }
}

// "x" in process and through the tool gives the generator's tree (folder, empty file, link, UTF-8
// name, the file split over volumes) with its time; "t" passes.
TEST(RarItems, ExtractAndTestGiveTheGeneratorsTree)
{
    const std::string expected = snapshot(fixtures() / "tree");
    ASSERT_FALSE(expected.empty());
    const fs::path dir = brambole::test::makeScratchDir("rar-extract");
    int n = 0;
    for (const Route& route : kRoutes) {
        SCOPED_TRACE(routeName(route));
        const fs::path ours = dir / ("in-process-" + std::to_string(n));
        const fs::path viaTool = dir / ("tool-" + std::to_string(n++));
        EXPECT_EQ(inProcess({"x", "-o" + ours.string(), "-y", "--", archive(route.archive)}, route.force), 0);
        EXPECT_EQ(snapshot(ours), expected);
        struct stat st {};
        ASSERT_EQ(::lstat((ours / "docs/readme.txt").c_str(), &st), 0);
        EXPECT_EQ(st.st_mtime, 1600000000);
        EXPECT_EQ(st.st_mode & 07777, 0644u);
        EXPECT_EQ(inProcess({"t", "--", archive(route.archive)}, route.force), 0);

        EXPECT_EQ(tool({"x", "-o" + viaTool.string(), "-y", "--", archive(route.archive)}, route.force), 0);
        EXPECT_EQ(snapshot(viaTool), expected);
        EXPECT_EQ(tool({"t", "--", archive(route.archive)}, route.force), 0);
    }
}

// An existing file under each overwrite mode and each answer to the overwrite question (asked once),
// when the plug-in started the item and libarchive writes it: the same outcome as a single reader
// gives.
TEST(RarItems, OverwriteModesHoldForItemsReadAgain)
{
    struct Case {
        const char* mode;
        const char* answer;    // to the overwrite question, without a mode
        int result;
        const char* readme;    // docs/readme.txt afterwards
        const char* renamed;   // docs/readme_1.txt afterwards, "" when absent
    };
    const std::string fresh = "hello from a stored RAR entry\n";
    const Case cases[] = {
        {"", "n", 0, "old\n", ""},
        {"", "y", 0, "hello from a stored RAR entry\n", ""},
        {"", "u", 0, "old\n", "hello from a stored RAR entry\n"},
        {"-aos", "", 0, "old\n", ""},
        {"-aou", "", 0, "old\n", "hello from a stored RAR entry\n"},
        {"-aot", "", 0, "hello from a stored RAR entry\n", "old\n"},
        {"-aoa", "", 0, "hello from a stored RAR entry\n", ""},
    };
    const fs::path dir = brambole::test::makeScratchDir("rar-overwrite");
    int n = 0;
    for (const Route& route : {Route{"rar5v2.rar", false}, Route{"rar4.rar", true}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(routeName(route) + " " + c.mode + c.answer);
            const brambole::test::ScriptedAnswers answers({c.answer});
            const fs::path out = dir / std::to_string(n++);
            fs::create_directories(out / "docs");
            std::ofstream(out / "docs/readme.txt") << "old\n";
            std::vector<std::string> args = {"x", "-o" + out.string()};
            if (*c.mode)
                args.push_back(c.mode);
            args.insert(args.end(), {"--", archive(route.archive)});
            EXPECT_EQ(inProcess(args, route.force), c.result);
            EXPECT_EQ(readWholeFile(out / "docs/readme.txt"), c.readme);
            EXPECT_EQ(fs::exists(out / "docs/readme_1.txt") ? readWholeFile(out / "docs/readme_1.txt") : "",
                      c.renamed);
            EXPECT_FALSE(fs::exists(out / "docs/readme_2.txt"));
            EXPECT_EQ(readWholeFile(out / "top.bin").size(), 10240u);
        }
    }
}

TEST(RarItems, EntryNamedUpStaysInside)
{
    const fs::path dir = brambole::test::makeScratchDir("rar-up");
    for (const Route& route : {Route{"up5v2.rar", false}, Route{"up4.rar", true}, Route{"up5.rar", true}}) {
        SCOPED_TRACE(routeName(route));
        const fs::path out = dir / "out";
        EXPECT_EQ(inProcess({"x", "-o" + out.string(), "-y", "--", archive(route.archive)}, route.force), 0);
        EXPECT_EQ(readWholeFile(out / "x"), "up\n");
        EXPECT_FALSE(fs::exists(dir / "x"));
        fs::remove_all(out);
    }
}

// libarchive does not check a stored item's CRC itself: the listed CRC catches the damage, the
// file before it is whole, and the result says the archive has errors.
TEST(RarItems, DamagedArchiveKeepsWhatCouldBeExtracted)
{
    const fs::path dir = brambole::test::makeScratchDir("rar-damaged");
    for (const Route& route : {Route{"damaged5v2.rar", false}, Route{"damaged4.rar", true}}) {
        SCOPED_TRACE(routeName(route));
        const fs::path out = dir / route.archive;
        int result = 0;
        const std::string errors =
            engineErrors({"x", "-o" + out.string(), "-y", "--", archive(route.archive)}, route.force, result);
        EXPECT_EQ(result, 12);
        EXPECT_NE(errors.find("Error #3 : bad.txt"), std::string::npos) << errors;
        EXPECT_EQ(readWholeFile(out / "good.txt"), "first file is fine\n");
        EXPECT_EQ(inProcess({"t", "--", archive(route.archive)}, route.force), 12);
    }
}

// The cancel flag set while libarchive writes the big file: the command stops and the file goes. The
// flag is set at the engine's own cancel check once more than 1 MiB of the file is on disk, so the
// cancel lands in the middle of the file however busy the machine is.
TEST(RarItems, CancelLeavesNoPartialFile)
{
    const fs::path dir = brambole::test::makeScratchDir("rar-cancel");
    ASSERT_EQ(runCommand(std::string(BRAMBOLE_FIXTURE_SCRIPTS) + "/rar_archives.py " + shellQuote(dir) + " --big 32"), 0);
    const fs::path out = dir / "out";
    const fs::path big = out / "big.bin";
    const std::string source = (dir / "big5v2.rar").string();
    {
        brambole::test::CancelAtCheck cancel([&] {
            std::error_code error;
            const uintmax_t size = fs::file_size(big, error);
            return !error && size > (1u << 20);
        });
        EXPECT_EQ(engine({"x", "-o" + out.string(), "-y", "--", source}), 1);
        EXPECT_TRUE(cancel.fired());
    }
    EXPECT_FALSE(fs::exists(big));
    ZipBeginCommand();  // leave no cancel flag to the tests that follow in this process
}

// Encrypted items stay with the plug-in, libarchive decoding no RAR encryption. One that no codec
// here decodes (compressed, or of a RAR5 version the plug-in does not know) fails as such whether a
// password was given or not, without the password result that would bring a password window, and
// leaves no file behind; one the plug-in can decode is decrypted by it even when every other item
// goes through libarchive, and a wrong password is the password result.
TEST(RarItems, EncryptedItemsStayWithThePlugin)
{
    const fs::path dir = brambole::test::makeScratchDir("rar-encrypted");
    int n = 0;
    for (const char* name : {"enc5v2.rar", "enc4.rar"}) {
        for (const char* password : {"", "-ppw", "-pbad"}) {
            SCOPED_TRACE(std::string(name) + " " + password);
            const fs::path out = dir / std::to_string(n++);
            std::vector<std::string> args = {"x", "-o" + out.string(), "-y"};
            if (*password)
                args.push_back(password);
            args.insert(args.end(), {"--", archive(name)});
            int result = 0;
            const std::string errors = engineErrors(args, false, result);
            EXPECT_EQ(result, 12);
            EXPECT_NE(errors.find("Encrypted RAR item can not be extracted here : secret.txt"), std::string::npos)
                << errors;
            EXPECT_FALSE(fs::exists(out / "secret.txt"));
        }
    }
    const fs::path out = dir / "decrypted";
    EXPECT_EQ(inProcess({"x", "-o" + out.string(), "-y", "-ppw", "--", archive("enc5.rar")}, true), 0);
    EXPECT_EQ(readWholeFile(out / "secret.txt"), "secret text\n");
    EXPECT_EQ(inProcess({"t", "-pbad", "--", archive("enc5.rar")}, true), 10);
    EXPECT_EQ(inProcess({"t", "--", archive("enc5.rar")}, true), 10);
}

// A name in a legacy code page without a Unicode form: libarchive gives no name for it, so the item
// is paired with its entry by position and lands under the name the plug-in gives.
TEST(RarItems, LegacyCodePageNamePairedByPosition)
{
    const fs::path out = fs::path(brambole::test::makeScratchDir("rar-legacy")) / "out";
    EXPECT_EQ(inProcess({"x", "-o" + out.string(), "-y", "--", archive("legacy4.rar")}, true), 0);
    const std::vector<std::string> names = brambole::test::folderNames(out);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(readWholeFile(out / names[0]), "legacy name\n");
    EXPECT_EQ(names[0], "\x8F\xE0\xA8\xA2\xA5\xE2 \xAC\xA8\xE0.txt");  // the stored bytes
}

// An item is good only when its data checks: the size it came out with is the listed one, and its
// CRC-32 or BLAKE2sp matches. A stored item listing more bytes than it holds (which the plug-in
// itself reports as extracted), a wrong BLAKE2sp, or an item that lists no check at all, each fails
// under its own name, in "x" and "t"; a BLAKE2sp that matches passes.
TEST(RarItems, NoItemIsGoodUnlessItsDataChecks)
{
    struct Case {
        Route route;
        const char* file;
        const char* error;  // "" for success
    };
    const Case cases[] = {
        {{"short4.rar", false}, "short.bin", "Error #5 : short.bin"},
        {{"short4.rar", true}, "short.bin", "Error #5 : short.bin"},
        {{"short5v2.rar", false}, "short.bin", "Error #5 : short.bin"},
        {{"blake5v2.rar", false}, "hashed.bin", ""},
        {{"blakebad5v2.rar", false}, "hashed.bin", "Error #3 : hashed.bin"},
        {{"nocheck5v2.rar", false}, "hashed.bin", "The data can not be checked : hashed.bin"},
    };
    const fs::path dir = brambole::test::makeScratchDir("rar-checks");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(routeName(c.route));
        const fs::path out = dir / std::to_string(n++);
        const bool good = !*c.error;
        for (const char* command : {"x", "t"}) {
            SCOPED_TRACE(command);
            int result = 0;
            std::vector<std::string> args = {command};
            if (std::string_view(command) == "x")
                args.insert(args.end(), {"-o" + out.string(), "-y"});
            args.insert(args.end(), {"--", archive(c.route.archive)});
            const std::string errors = engineErrors(args, c.route.force, result);
            EXPECT_EQ(result, good ? 0 : 12);
            if (!good) {
                EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
            }
        }
        if (good) {
            EXPECT_EQ(readWholeFile(out / c.file), readWholeFile(fixtures() / "tree/top.bin").substr(0, 768));
        }
    }
}

// A RAR 4 item from Unix whose mode carries no file type bits: libarchive gives it as type 0, and its
// data is still the item's (it once came out as an empty file reported as extracted).
TEST(RarItems, ItemWithoutFileTypeBitsKeepsItsData)
{
    const fs::path out = fs::path(brambole::test::makeScratchDir("rar-notype")) / "out";
    EXPECT_EQ(inProcess({"x", "-o" + out.string(), "-y", "--", archive("notype4.rar")}, true), 0);
    EXPECT_EQ(readWholeFile(out / "plain.txt"), "no type bits\n");
}

// A set opened at its second volume: the plug-in lists the items from there, the first of them
// continued from the first volume, which libarchive then reads from its start. Without the first
// volume the continued item cannot be read and fails.
TEST(RarItems, SetOpenedAtItsSecondVolumeReadsTheContinuedItemWhole)
{
    const std::string expected = readWholeFile(fixtures() / "tree/top.bin");
    const fs::path dir = brambole::test::makeScratchDir("rar-second-volume");
    int n = 0;
    for (const Route& route : {Route{"vol5v2.part2.rar", false}, Route{"vol4.r00", false}, Route{"vol4.r00", true},
                               Route{"vol5.part2.rar", true}}) {
        SCOPED_TRACE(routeName(route));
        const fs::path out = dir / std::to_string(n++);
        EXPECT_EQ(inProcess({"x", "-o" + out.string(), "-y", "--", archive(route.archive)}, route.force), 0);
        EXPECT_EQ(brambole::test::folderNames(out), std::vector<std::string>{"top.bin"});
        EXPECT_TRUE(brambole::test::sameBytes(readWholeFile(out / "top.bin"), expected));
        EXPECT_EQ(inProcess({"t", "--", archive(route.archive)}, route.force), 0);
    }
    const fs::path alone = dir / "alone";
    fs::create_directories(alone);
    fs::copy_file(fixtures() / "vol5v2.part2.rar", alone / "vol5v2.part2.rar");
    const fs::path out = dir / "alone-out";
    EXPECT_EQ(inProcess({"x", "-o" + out.string(), "-y", "--", (alone / "vol5v2.part2.rar").string()}, false), 12);
    EXPECT_NE(fs::exists(out / "top.bin") ? readWholeFile(out / "top.bin") : "", expected);
}

// A header the plug-in takes for broken (a service header with a field it does not know) while
// libarchive reads past it and every item is written and checked: a success, the oddity a warning.
TEST(RarItems, UnknownHeaderFieldIsAWarningWhenEveryItemChecks)
{
    const fs::path dir = brambole::test::makeScratchDir("rar-unknown-field");
    int n = 0;
    for (const Route& route : {Route{"extra5v2.rar", false}, Route{"extra5.rar", false}, Route{"extra5.rar", true}}) {
        SCOPED_TRACE(routeName(route));
        const fs::path out = dir / std::to_string(n++);
        testing::internal::CaptureStdout();
        const int result = inProcess({"x", "-o" + out.string(), "-y", "--", archive(route.archive)}, route.force);
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(result, 0);
        EXPECT_NE(output.find("WARNING: " + archive(route.archive) + "\nHeaders Error"), std::string::npos) << output;
        EXPECT_EQ(readWholeFile(out / "a.txt"), "known data\n");
    }
}

// The volumes before a chosen one, by both naming schemes, only when every one of them is there.
TEST(RarItems, EarlierVolumesAreNamedByTheSetsScheme)
{
    const fs::path dir = brambole::test::makeScratchDir("rar-volume-names");
    for (const char* name : {"a.part01.rar", "a.part02.rar", "b.part1.rar", "c.rar", "c.r00", "D.RAR", "D.R00",
                             "e.part2.rar"})
        std::ofstream(dir / name) << "x";
    struct Case {
        const char* chosen;
        std::vector<std::string> earlier;
    };
    const Case cases[] = {
        {"a.part03.rar", {"a.part01.rar", "a.part02.rar"}},
        {"b.part2.rar", {"b.part1.rar"}},
        {"b.part1.rar", {}},
        {"c.r01", {"c.rar", "c.r00"}},
        {"c.r00", {"c.rar"}},
        {"D.R01", {"D.RAR", "D.R00"}},
        {"c.rar", {}},
        {"e.part3.rar", {}},  // e.part1.rar is missing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        std::vector<std::string> expected;
        for (const std::string& name : c.earlier)
            expected.push_back((dir / name).string());
        EXPECT_EQ(brambole::engine::earlierRarVolumes((dir / c.chosen).string()), expected);
    }
}

// An archive that is no volume, named like a set's second volume beside an unrelated "first"
// one: it is read on its own, not after the other archive.
TEST(RarItems, LoneArchiveNamedLikeALaterVolumeIsReadAlone)
{
    const fs::path dir = brambole::test::makeScratchDir("rar-lone");
    fs::copy_file(fixtures() / "rar5v2.rar", dir / "lone.part2.rar");
    fs::copy_file(fixtures() / "damaged5v2.rar", dir / "lone.part1.rar");
    const fs::path out = dir / "out";
    EXPECT_EQ(inProcess({"x", "-o" + out.string(), "-y", "--", (dir / "lone.part2.rar").string()}, false), 0);
    EXPECT_EQ(snapshot(out), snapshot(fixtures() / "tree"));
}

// A RAR 3 archive of 125 bytes whose one 4-byte item asks libarchive, through its filter code, for a
// gigabyte filled byte by byte. The reading is bounded by what the archive can hold: the item fails
// and the tool with the reader it starts peaks far below that (the peak is read from the process).
TEST(RarItems, ATinyArchiveCostsLittle)
{
    const fs::path dir = brambole::test::makeScratchDir("rar-tiny");
    const char* hex = "526172211a0700cf907300000d00000000000000247b7420002b003700000004000000031cdf4421000000001d"
                      "310b00a4810000706f635f6237362e747874004000000000000000006d9ff54fc80d30d000088ea773b9ac9f"
                      "f0000000000000000000000000000000000000009540b7cc804840100004b07b00000700";
    std::string bytes;
    for (const char* p = hex; p[0] && p[1]; p += 2)
        bytes.push_back(static_cast<char>(std::stoi(std::string(p, 2), nullptr, 16)));
    ASSERT_EQ(bytes.size(), 125u);
    const fs::path tiny = dir / "tiny.rar";
    std::ofstream(tiny, std::ios::binary) << bytes;
    for (const char* command : {"t", "x"}) {
        SCOPED_TRACE(command);
        const fs::path errors = dir / (std::string(command) + ".err");
        const std::string out = "-o" + (dir / "out").string();
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const int quiet = ::open("/dev/null", O_WRONLY);
            const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(quiet, 1);
            ::dup2(err, 2);
            ::execl(kTool.c_str(), "brambole-7z", command, "-y", out.c_str(), "--", tiny.c_str(), nullptr);
            ::_exit(127);
        }
        int status = 0;
        struct rusage usage{};
        ASSERT_EQ(::wait4(pid, &status, 0, &usage), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), ZIP_RESULT_FAILED);
        EXPECT_LT(usage.ru_maxrss, 100 * 1024) << "KiB";
        const std::string said = readWholeFile(errors);
        EXPECT_NE(said.find("ERROR: Error #2"), std::string::npos) << said;
        EXPECT_NE(said.find(" : poc_b76.txt"), std::string::npos) << said;
    }
}
