// Which archive a file opens as: volume sets through the Split handler when the name says first
// volume, broken sets as failures, and archives after leading data (self-extracting files, rpm
// packages). Every fixture is opened by the reference 7z command too.

#include "engine_fixtures.h"
#include "engine_test_util.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace fs = std::filesystem;
using brambole::test::ListRun;
using brambole::test::runCommand;
using brambole::test::shellQuote;
using brambole::test::runEngineList;

namespace {

using brambole::test::kReference;
using brambole::test::kFixtures;
using brambole::test::reference;

std::set<std::string> filePaths(const ListRun& run)
{
    std::set<std::string> paths;
    for (const auto& item : run.items)
        if (item.kind == 1)
            paths.insert(item.path);
    return paths;
}

// A folder holding src/a.bin (300,000 bytes that do not compress) and src/b.txt.
fs::path sampleFolder(const std::string& hint)
{
    const fs::path dir = brambole::test::makeScratchDir(hint);
    fs::create_directories(dir / "src");
    EXPECT_EQ(runCommand("head -c 300000 /dev/urandom > " + shellQuote(dir / "src/a.bin") + " && echo hi > " +
                         shellQuote(dir / "src/b.txt")),
              0);
    return dir;
}

}  // namespace

// Sets written by the reference command, by this engine and by split(1) list whole and test as
// sets, though the first volume alone starts like a whole zip, tar or 7z.
TEST(ArchiveOpening, SplitSetsOpenAsSets)
{
    const fs::path dir = sampleFolder("split-sets");
    const std::string in = "cd " + shellQuote(dir) + " && ";
    std::vector<std::pair<std::string, std::string>> sets;  // first volume, inner type
    for (const std::string type : {"zip", "tar", "7z"}) {
        ASSERT_EQ(runCommand(in + kReference + " a -t" + type + " -v100k ref." + type + " src >/dev/null"), 0);
        sets.emplace_back("ref." + type + ".001", type);
        ASSERT_EQ(runEngineList({"a", "-t" + type, "-v100k", "-y", "--", (dir / ("ours." + type)).string(),
                                 (dir / "src").string()})
                      .result,
                  0);
        sets.emplace_back("ours." + type + ".001", type);
    }
    ASSERT_EQ(runCommand(in + kReference + " a -tzip whole.zip src >/dev/null && split -b 100000 whole.zip "
                              "under.zip_ && split -b 100000 whole.zip dotted."),
              0);
    sets.emplace_back("under.zip_aa", "zip");
    sets.emplace_back("dotted.aa", "zip");
    for (const auto& [first, type] : sets) {
        SCOPED_TRACE(first);
        const std::string path = (dir / first).string();
        ASSERT_EQ(reference("t " + shellQuote(path)), 0);
        const ListRun listed = runEngineList({"l", "--", path});
        EXPECT_EQ(listed.result, ZIP_RESULT_SUCCESS);
        EXPECT_EQ(filePaths(listed), (std::set<std::string>{"src/a.bin", "src/b.txt"}));
        EXPECT_EQ(runEngineList({"t", "--", path}).result, ZIP_RESULT_SUCCESS);
        EXPECT_STREQ(g_sZipResult.szArchiveType, type.c_str());
        EXPECT_EQ(g_sZipResult.iSplitArchive, 1);
        EXPECT_GE(g_sZipResult.iVolumeNum, 3);
    }
}

// A set with a volume missing or cut short fails its test and its extraction, as with the
// reference, says the archive ends early, and writes no joined data.
TEST(ArchiveOpening, BrokenVolumeSetsFail)
{
    const fs::path dir = sampleFolder("broken-sets");
    for (const std::string type : {"7z", "zip"}) {
        ASSERT_EQ(runCommand("cd " + shellQuote(dir) + " && " + kReference + " a -t" + type + " -v100k vol." + type +
                             " src >/dev/null"),
                  0);
        const std::string base = "vol." + type;
        const struct {
            const char* name;
            std::string damage;  // shell commands run in the case's folder
        } cases[] = {
            {"missing", "rm " + base + ".002"},
            {"truncated", "truncate -s 50000 " + base + ".003"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(type + " " + c.name);
            const fs::path set = dir / (type + "-" + c.name);
            fs::create_directories(set);
            ASSERT_EQ(runCommand("cp " + shellQuote(dir) + "/" + base + ".00* " + shellQuote(set) + " && cd " + shellQuote(set) +
                                 " && " + c.damage),
                      0);
            const std::string first = (set / (base + ".001")).string();
            EXPECT_EQ(reference("t " + shellQuote(first)), 2);
            // Told as the reference tells it: the joined data ends before its archive does.
            for (const std::string& program : {kReference, brambole::test::kBrambole7z}) {
                const std::string said =
                    brambole::test::runCapturing(program + " t " + shellQuote(first) + " </dev/null", set, true).second;
                EXPECT_NE(said.find("Unexpected end of archive"), std::string::npos) << program << "\n" << said;
            }
            EXPECT_EQ(runEngineList({"t", "--", first}).result, ZIP_RESULT_FAILED);
            EXPECT_EQ(runEngineList({"l", "--", first}).result, ZIP_RESULT_FAILED);
            const fs::path out = set / "out";
            EXPECT_EQ(runEngineList({"x", "-y", "-o" + out.string(), "--", first}).result, ZIP_RESULT_FAILED);
            EXPECT_FALSE(fs::exists(out / base));
            EXPECT_FALSE(fs::exists(out / "src/b.txt"));
        }
    }
}

// Self-extracting files (a 4 KiB "MZ" stub, or the reference's own console stub) and archives
// behind other leading data open at their offset; an rpm package opens to its payload.
TEST(ArchiveOpening, ArchivesAfterLeadingData)
{
    const fs::path dir = sampleFolder("leading-data");
    const std::string in = "cd " + shellQuote(dir) + " && ";
    ASSERT_EQ(runCommand(in + kReference + " a a.7z src/b.txt >/dev/null && " + kReference +
                         " a a.zip src/b.txt >/dev/null && " + kReference + " a -sfx sfx.exe src/b.txt >/dev/null"),
              0);
    ASSERT_EQ(runCommand(kFixtures + "/leading_data_archives.py " + shellQuote(dir) + " " + shellQuote(dir / "a.7z") + " " +
                         shellQuote(dir / "a.zip")),
              0);
    const struct {
        const char* file;
        const char* type;
        const char* item;
    } cases[] = {
        {"stub-a-7z.exe", "7z", "src/b.txt"},     {"stub-a-zip.exe", "zip", "src/b.txt"},
        {"data-a-7z.bin", "7z", "src/b.txt"},     {"data-a-zip.bin", "zip", "src/b.txt"},
        {"sfx.exe", "7z", "src/b.txt"},           {"pkg.rpm", "Rpm", "pkg-1.0-1.noarch.cpio"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = (dir / c.file).string();
        ASSERT_EQ(reference("t " + shellQuote(path)), 0);
        const ListRun listed = runEngineList({"l", "--", path});
        EXPECT_EQ(listed.result, ZIP_RESULT_SUCCESS);
        EXPECT_EQ(filePaths(listed), (std::set<std::string>{c.item}));
        EXPECT_EQ(runEngineList({"t", "--", path}).result, ZIP_RESULT_SUCCESS);
        EXPECT_STREQ(g_sZipResult.szArchiveType, c.type);
        const fs::path out = dir / (std::string("out-") + c.file);
        EXPECT_EQ(runEngineList({"x", "-y", "-o" + out.string(), "--", path}).result, ZIP_RESULT_SUCCESS);
        EXPECT_TRUE(fs::is_regular_file(out / c.item));
    }
}

// A self-extracting file whose archive has encrypted names answers as the archive does on its own:
// without the password or with a wrong one, the password result and no items (never the stub's
// sections as an executable); with the password, the archive's items.
TEST(ArchiveOpening, SelfExtractingFileNeedsThePasswordOfItsArchive)
{
    const fs::path dir = sampleFolder("sfx-password");
    const std::string in = "cd " + shellQuote(dir) + " && ";
    ASSERT_EQ(runCommand(in + kReference + " a -mhe -psecret a.7z src/b.txt >/dev/null && " + kReference +
                         " a -sfx -mhe -psecret sfx.exe src/b.txt >/dev/null"),
              0);
    ASSERT_EQ(runCommand(kFixtures + "/leading_data_archives.py " + shellQuote(dir) + " " + shellQuote(dir / "a.7z")), 0);
    const struct {
        std::vector<std::string> password;
        int32_t result;
        std::set<std::string> items;
    } cases[] = {
        {{}, ZIP_RESULT_PASSWORD, {}},
        {{"-pwrong"}, ZIP_RESULT_PASSWORD, {}},
        {{"-psecret"}, ZIP_RESULT_SUCCESS, {"src/b.txt"}},
    };
    for (const char* file : {"a.7z", "sfx.exe", "stub-a-7z.exe"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(file) + " " + (c.password.empty() ? "no password" : c.password[0]));
            std::vector<std::string> args{"l"};
            args.insert(args.end(), c.password.begin(), c.password.end());
            args.insert(args.end(), {"--", (dir / file).string()});
            const ListRun listed = runEngineList(args);
            EXPECT_EQ(listed.result, c.result);
            EXPECT_EQ(filePaths(listed), c.items);
            EXPECT_TRUE(listed.items.size() == c.items.size());
        }
    }
}

// A disk image cut short lists every item, but the image is longer than its file: "Unexpected end of
// archive", an error of the opening, in x, t and l, as the reference tells it; the items before the
// cut are still extracted whole.
TEST(ArchiveOpening, AnArchiveLongerThanItsFileIsCutShort)
{
    const fs::path dir = sampleFolder("cut-image");
    const std::string in = "cd " + shellQuote(dir) + " && ";
    ASSERT_EQ(runCommand(in + "genisoimage -quiet -o whole.iso src && head -c $(( $(stat -c %s whole.iso) - 100000 )) "
                              "whole.iso > cut.iso"),
              0);
    const std::string kCut = "Unexpected end of archive";
    for (const char* image : {"whole.iso", "cut.iso"}) {
        const bool cut = std::string(image) == "cut.iso";
        for (const std::string command : {"x", "t", "l"}) {
            SCOPED_TRACE(command + " " + image);
            const fs::path out = dir / ("out-" + command + "-" + image);
            const std::string archive = shellQuote(dir / image);
            const auto [status, output] = brambole::test::runCapturing(
                brambole::test::kBrambole7z + " " + command + " -o" + shellQuote(out) + " -- " + archive, dir, true);
            const auto [theirStatus, theirOutput] = brambole::test::runCapturing(
                kReference + " " + command + " -o" + shellQuote(out.string() + "-reference") + " " + archive, dir, true);
            EXPECT_EQ(theirStatus, cut ? 2 : 0);
            EXPECT_EQ(theirOutput.find(kCut) != std::string::npos, cut) << theirOutput;
            EXPECT_EQ(status, cut ? 12 : 0) << output;
            EXPECT_EQ(output.find(kCut) != std::string::npos, cut) << output;
            if (command == "x") {
                EXPECT_EQ(brambole::test::readWholeFile(out / "B.TXT"), "hi\n");
            }
        }
    }
}

// "-t" names an archive's levels innermost first, and exactly as many are opened: "-t7z.split" is a 7z
// inside a volume set, "-tsplit" the set's joined data alone, "-t7z.zip" a zip whose main item is a
// 7z. A level that is not of its type fails as that type ("Can not open the file as [zip] archive",
// with the inner item's path), one that hands out no archive for the next type fails as not
// implemented, and a dot at the end adds no level; x, t and l answer as the reference does.
TEST(ArchiveOpening, TypeChainsNameTheLevelsInnermostFirst)
{
    const fs::path dir = sampleFolder("type-chains");
    ASSERT_EQ(runCommand("cd " + shellQuote(dir) + " && " + kReference + " a plain.7z src >/dev/null && " +
                         kReference + " a -v100k vol.7z src >/dev/null && tar czf t.tar.gz src && tar cf one.tar "
                         "plain.7z"),
              0);
    const auto errorText = [](std::string text) {
        for (size_t at = text.find("Cannot"); at != std::string::npos; at = text.find("Cannot", at))
            text.replace(at, 6, "Can not");
        const std::string notImplemented = "E_NOTIMPL : Not implemented";
        for (size_t at = text.find(notImplemented); at != std::string::npos; at = text.find(notImplemented, at))
            text.replace(at, notImplemented.size(), "Function is not implemented");
        return text;
    };
    const struct {
        const char* archive;
        const char* type;
        bool sameText;  // else the reference words the failure otherwise
    } cases[] = {
        {"plain.7z", "-t7z.zip", true},   {"plain.7z", "-tzip", true},      {"plain.7z", "-t7z.", true},
        {"plain.7z", "-t*", true},        {"plain.7z", "-t7z.7z", true},    {"plain.7z", "-t.zip", false},
        {"vol.7z.001", "-t7z.split", true}, {"vol.7z.001", "-tsplit", true}, {"vol.7z.001", "-t*", true},
        {"vol.7z.001", "-tsplit.7z", true}, {"vol.7z.001", "-tzip.split", true}, {"vol.7z.001", "-t*.*", true},
        {"vol.7z.001", "-t*.*.*", true},  {"t.tar.gz", "-tgzip", true},     {"t.tar.gz", "-tgzip.tar", true},
        {"t.tar.gz", "-ttar.gzip", true}, {"one.tar", "-t7z.tar", true},
    };
    int run = 0;
    for (const auto& c : cases) {
        for (const std::string command : {"x", "t", "l"}) {
            SCOPED_TRACE(command + " " + c.type + " " + c.archive);
            const std::string id = std::to_string(++run);
            const auto errorsOf = [&](const std::string& program, const std::string& out) {
                return brambole::test::runCapturing("(cd " + shellQuote(dir) + " && " + program + " " + command +
                                                        " -y -o" + out + " " + c.type + " " + c.archive +
                                                        " 2>&1 >/dev/null </dev/null)",
                                                    dir, false);
            };
            const auto [status, errors] = errorsOf(brambole::test::kBrambole7z, "ours" + id);
            const auto [theirStatus, theirErrors] = errorsOf(kReference, "theirs" + id);
            EXPECT_EQ(status, theirStatus >= 2 ? 12 : theirStatus);
            if (c.sameText) {
                EXPECT_EQ(errorText(errors), errorText(theirErrors));
            }
            EXPECT_EQ(brambole::test::snapshot(dir / ("ours" + id)), brambole::test::snapshot(dir / ("theirs" + id)));
            if (command == "l") {
                const ListRun listed = runEngineList({"l", c.type, "--", (dir / c.archive).string()});
                std::set<std::string> paths;
                for (const auto& item : listed.items)
                    paths.insert(item.path);
                EXPECT_EQ(paths, brambole::test::pathsOfTechnicalListing(brambole::test::captureCommand(
                                     kReference + " l -slt " + c.type + " " + shellQuote(dir / c.archive))));
            }
        }
    }
    // An archive is written at one level, and standard input read at one: a chain of types is not
    // implemented there, before anything is written.
    const std::string plain = brambole::test::readWholeFile(dir / "plain.7z");
    for (const std::string words : {"a -t7z.zip new.7z src", "d -t7z.zip plain.7z src/b.txt",
                                    "t -si -ttar.gzip <t.tar.gz", "l -si -ttar.gzip <t.tar.gz"}) {
        SCOPED_TRACE(words);
        const auto errorsOf = [&](const std::string& program) {
            return brambole::test::runCapturing("(cd " + shellQuote(dir) + " && " + program + " " + words +
                                                    " 2>&1 >/dev/null)",
                                                dir, false);
        };
        const auto [status, errors] = errorsOf(brambole::test::kBrambole7z);
        const auto [theirStatus, theirErrors] = errorsOf(kReference);
        EXPECT_EQ(theirStatus, 2);
        EXPECT_EQ(status, 12);
        EXPECT_EQ(errorText(errors), errorText(theirErrors));
        EXPECT_FALSE(fs::exists(dir / "new.7z"));
        EXPECT_TRUE(brambole::test::readWholeFile(dir / "plain.7z") == plain) << "the archive was changed";
    }
}
