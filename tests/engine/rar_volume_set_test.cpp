// A RAR 3 volume set of four volumes, kept beside the repository (no RAR writer exists here), whose
// items the plug-in cannot decode, so that libarchive reads them. One item, 241,647,978 bytes,
// runs across every volume, and Debian 12's libarchive fails it ("File CRC error"); the small
// files must come out right, whichever volume was named. The big item is decoded by one "x" and
// one "t" only (and once more when a volume it needs is missing): the other cases name a volume
// after it or leave it out.

#include "engine/zip_engine.h"

#include "engine_fixtures.h"
#include "engine_test_util.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;
using brambole::test::readWholeFile;
using brambole::test::shellQuote;

namespace {

const fs::path kSet = fs::path(BRAMBOLE_SHARED_FIXTURES) / "rar3-volume-set";
constexpr const char* kBigItem = "ppmd_lzss_conversion_test.txt";
const std::string kBigItemFailure = std::string("ERROR: Error #2 (File CRC error) : ") + kBigItem;

bool setIsThere()
{
    return fs::is_directory(kSet);
}

std::string whySkipped()
{
    return "the RAR 3 volume set is not at " + kSet.string() +
           " (configure with -DBRAMBOLE_SHARED_FIXTURES=FOLDER to point at the folder that holds it)";
}

std::string volume(int number)
{
    char name[32];
    std::snprintf(name, sizeof name, "set.part%04d.rar", number);
    return (kSet / name).string();
}

uint32_t crc32Of(const std::string& data)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : data) {
        crc ^= byte;
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return ~crc;
}

// The small files as the set's own listing gives them: size and CRC-32.
void expectSmallFilesRight(const fs::path& out)
{
    const struct {
        const char* path;
        size_t size;
        uint32_t crc;
    } files[] = {
        {"LibarchiveAddingTest.html", 20111, 0x5E05A663},
        {"testdir/LibarchiveAddingTest.html", 20111, 0x5E05A663},
        {"testdir/test.txt", 20, 0xBEC8A242},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.path);
        const std::string data = readWholeFile(out / file.path);
        EXPECT_EQ(data.size(), file.size);
        EXPECT_EQ(crc32Of(data), file.crc);
    }
    EXPECT_TRUE(fs::is_directory(out / "testemptydir"));
    EXPECT_EQ(fs::read_symlink(out / "testlink"), "LibarchiveAddingTest.html");
}

struct EngineRun {
    int result = -1;
    std::string out;
    std::string errors;
};

EngineRun engine(const std::vector<std::string>& args)
{
    EngineRun run;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    run.result = brambole::test::runEngine(args);
    run.errors = testing::internal::GetCapturedStderr();
    run.out = testing::internal::GetCapturedStdout();
    return run;
}

}  // namespace

// "x" and "t" from the first volume and from later ones: libarchive reads across the whole set, the
// big item fails with libarchive's reason without failing the items after it, and the small files
// come out whole. From the second volume the big item is left out (it begins before it); the last
// volume lists only what begins or continues there. The type fields name the handler's format and
// count the volumes the plug-in opened from the one named.
TEST(RarVolumeSet, ExtractAndTestWhicheverVolumeIsNamed)
{
    if (!setIsThere())
        GTEST_SKIP() << whySkipped();
    struct Case {
        int named;
        const char* exclude;  // "" for none
        int result;
        int volumes;
    };
    const Case cases[] = {
        {1, "", ZIP_RESULT_FAILED, 4},
        {2, "-x!ppmd_lzss_conversion_test.txt", ZIP_RESULT_SUCCESS, 3},
        {4, "", ZIP_RESULT_SUCCESS, 1},
    };
    const fs::path dir = brambole::test::makeScratchDir("rar-volume-set");
    for (const Case& c : cases) {
        for (const std::string command : {"x", "t"}) {
            SCOPED_TRACE(command + " " + volume(c.named));
            const fs::path out = dir / std::to_string(c.named);
            std::vector<std::string> args = {command};
            if (command == "x")
                args.push_back("-o" + out.string());
            if (*c.exclude)
                args.push_back(c.exclude);
            args.insert(args.end(), {"--", volume(c.named)});
            const EngineRun run = engine(args);
            EXPECT_EQ(run.result, c.result);
            if (c.result == ZIP_RESULT_FAILED) {
                EXPECT_EQ(run.errors, kBigItemFailure + "\n");
                EXPECT_NE(run.out.find("Sub items Errors: 1\n"), std::string::npos) << run.out;
                const ZipItemProblems problems = ZipCommandItemProblems();
                ASSERT_EQ(problems.items.size(), 1u);
                EXPECT_EQ(problems.items.front().name, kBigItem);
                EXPECT_EQ(problems.items.front().reason, "Data Error (File CRC error)");
            } else {
                EXPECT_EQ(run.errors, "");
            }
            EXPECT_STREQ(g_sZipResult.szArchiveType, "Rar");
            EXPECT_EQ(g_sZipResult.iSplitArchive, 0);
            EXPECT_EQ(g_sZipResult.iVolumeNum, c.volumes);
            if (command == "x") {
                expectSmallFilesRight(out);
                fs::remove_all(out);  // the big item's file, kept as any failed item's is, is 240 MB
            }
        }
    }
}

// Listed once, whether the first volume is named or every volume is (a wildcard): the volumes the
// first one opened are not listed again as archives of their own.
TEST(RarVolumeSet, ListingShowsEachItemOnce)
{
    if (!setIsThere())
        GTEST_SKIP() << whySkipped();
    for (const std::string& named : {volume(1), (kSet / "set.part*.rar").string()}) {
        SCOPED_TRACE(named);
        const brambole::test::ListRun listed = brambole::test::runEngineList({"l", named});
        EXPECT_EQ(listed.result, ZIP_RESULT_SUCCESS);
        std::map<std::string, int> seen;
        for (const brambole::test::ListedItem& item : listed.items)
            ++seen[item.path];
        const std::map<std::string, int> expected = {
            {kBigItem, 1},       {"LibarchiveAddingTest.html", 1},         {"testlink", 1}, {"testdir", 1},
            {"testdir/test.txt", 1}, {"testdir/LibarchiveAddingTest.html", 1}, {"testemptydir", 1},
        };
        EXPECT_EQ(seen, expected);
    }
}

// A set with a volume missing in the middle or at the end: told as the reference command tells it
// ("Missing volume : NAME" as an open error), and the item that needed it fails with its reason.
TEST(RarVolumeSet, MissingVolumeIsToldAsTheReferenceTellsIt)
{
    if (!setIsThere())
        GTEST_SKIP() << whySkipped();
    const fs::path dir = brambole::test::makeScratchDir("rar-volume-missing");
    for (int missing : {3, 4}) {
        SCOPED_TRACE(missing);
        const fs::path copy = dir / std::to_string(missing);
        fs::create_directories(copy);
        for (int n = 1; n <= 4; ++n)
            if (n != missing)
                fs::copy_file(volume(n), copy / fs::path(volume(n)).filename());
        const std::string first = (copy / "set.part0001.rar").string();
        const std::string missingName = fs::path(volume(missing)).filename().string();
        const std::string theirs = brambole::test::captureCommand(brambole::test::kReference + " t " +
                                                                  shellQuote(first) + " 2>&1 </dev/null");
        ASSERT_NE(theirs.find("Missing volume : " + missingName), std::string::npos) << theirs;

        const EngineRun run = engine({"t", "--", first});
        EXPECT_EQ(run.result, ZIP_RESULT_FAILED);
        EXPECT_NE(run.errors.find("\nMissing volume : " + missingName + "\n"), std::string::npos) << run.errors;
        EXPECT_NE(run.errors.find(std::string(") : ") + kBigItem), std::string::npos) << run.errors;
        EXPECT_NE(run.out.find("Open Errors: 1\n"), std::string::npos) << run.out;
        EXPECT_EQ(g_sZipResult.iVolumeNum, missing - 1);
        // The window is told too.
        bool noted = false;
        for (const ZipItemProblem& problem : ZipCommandItemProblems().items)
            noted = noted || (problem.name.empty() && problem.reason == "Missing volume : " + missingName);
        EXPECT_TRUE(noted);
    }
}
