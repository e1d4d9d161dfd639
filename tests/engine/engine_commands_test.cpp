// The compress, extract, test, update, hash and benchmark commands end to end, checked against the
// reference 7z command on the same plug-in. Fixtures are made here by the scripts in tests/fixtures.

#include "engine/zip_engine.h"

#include "engine_test_util.h"
#include "support/act_at_check.h"
#include "support/same_bytes.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>
#include <unistd.h>

namespace fs = std::filesystem;
using brambole::test::folderNames;
using brambole::test::kBrambole7z;
using brambole::test::runCommand;
using brambole::test::runEngine;
using brambole::test::shellQuote;

namespace {

using brambole::test::kReference;
using brambole::test::kFixtures;
using brambole::test::reference;

std::string listing(const fs::path& root, bool times = true)
{
    fs::path out = fs::path(brambole::test::privateRoot()) / "listing.txt";
    runCommand(kFixtures + "/tree_listing.py " + shellQuote(root) + (times ? "" : " --no-times") + " > " +
               shellQuote(out));
    return brambole::test::readWholeFile(out);
}

// A scratch folder holding the sample tree "src".
struct Workspace {
    fs::path dir = brambole::test::makeScratchDir("cmd");
    fs::path src = dir / "src";
    Workspace() { EXPECT_EQ(runCommand(kFixtures + "/engine_tree.sh " + shellQuote(src)), 0); }
    std::string path(const std::string& name) const { return (dir / name).string(); }
};

// Sets the cancel flag once the running command has done some of its work: at the command's own
// cancel check that first sees more than `threshold` done, so the cancel lands in the middle of the work
// however busy the machine is.
class CancelWhenBusy {
public:
    // The record still holds the last command's progress: it is cleared first.
    explicit CancelWhenBusy(uint64_t threshold)
        : m_cleared((ZipBeginCommand(), true)), m_cancel([threshold] {
              // The work itself, not the scan before it: the total is known then.
              return g_sZipResult.dwTotalSize.load() > 0 && g_sZipResult.dwCompletedSize.load() > threshold;
          })
    {
    }
    bool fired() const { return m_cancel.fired(); }

private:
    bool m_cleared;
    brambole::test::CancelAtCheck m_cancel;
};

}  // namespace

// Archives we write are read by the reference command, and ours extracts them back identical,
// with modes and whole-second times (the time precision each format keeps).
TEST(EngineCommands, RoundTripsThroughTheReferenceCommand)
{
    Workspace ws;
    const std::string expected = listing(ws.src);
    for (const char* type : {"7z", "zip", "tar"}) {
        SCOPED_TRACE(type);
        const std::string archive = ws.path(std::string("round.") + type);
        ASSERT_EQ(runEngine({"a", std::string("-t") + type, "-y", "--", archive, ws.src.string()}), 0);
        EXPECT_EQ(reference("t " + shellQuote(archive)), 0);

        const fs::path ours = ws.dir / (std::string("ours-") + type);
        ASSERT_EQ(runEngine({"x", "-o" + ours.string(), "-y", "--", archive}), 0);
        EXPECT_EQ(listing(ours / "src"), expected);

        const fs::path theirs = ws.dir / (std::string("theirs-") + type);
        ASSERT_EQ(reference("x -snl -snld -o" + shellQuote(theirs) + " " + shellQuote(archive)), 0);
        EXPECT_EQ(listing(theirs / "src", false), listing(ws.src, false));
    }
}

TEST(EngineCommands, ReferenceArchivesExtractIdentical)
{
    Workspace ws;
    for (const char* type : {"7z", "zip", "tar"}) {
        SCOPED_TRACE(type);
        const std::string archive = ws.path(std::string("ref.") + type);
        ASSERT_EQ(runCommand("cd " + shellQuote(ws.dir) + " && " + kReference + " a -snl -t" + type + " " +
                             shellQuote(archive) + " src >/dev/null"),
                  0);
        const fs::path out = ws.dir / (std::string("out-") + type);
        ASSERT_EQ(runEngine({"x", "-o" + out.string(), "-y", "--", archive}), 0);
        EXPECT_EQ(runCommand("diff -r --no-dereference " + shellQuote(ws.src) + " " + shellQuote(out / "src")), 0);
        EXPECT_EQ(listing(out / "src"), listing(ws.src));
        // Testing writes nothing and reports the type.
        ASSERT_EQ(runEngine({"t", "--", archive}), 0);
        EXPECT_STREQ(g_sZipResult.szArchiveType, type);
        EXPECT_EQ(g_sZipResult.iSplitArchive, 0);
    }
}

// An ar archive as "ar rc" writes it (a member of odd size padded to an even one): its test passes
// as the reference's does, and x writes the members' bytes. The handler tests a member without
// reading its data.
TEST(EngineCommands, ArArchiveTestsSound)
{
    const fs::path dir = brambole::test::makeScratchDir("ar");
    ASSERT_EQ(runCommand("cd " + shellQuote(dir) + " && python3 -c \"import os\n"
                         "members = [('one.o', os.urandom(3001)), ('two.o', os.urandom(1000))]\n"
                         "with open('mine.ar', 'wb') as ar:\n"
                         "    ar.write(b'!<arch>\\n')\n"
                         "    for name, data in members:\n"
                         "        open(name, 'wb').write(data)\n"
                         "        head = (name + '/').ljust(16) + '0'.ljust(12) + '0'.ljust(6) + '0'.ljust(6)\n"
                         "        head += '100644'.ljust(8) + str(len(data)).ljust(10) + chr(96) + '\\n'\n"
                         "        ar.write(head.encode() + data + (b'\\n' if len(data) % 2 else b''))\n"
                         "\""),
              0);
    const std::string archive = (dir / "mine.ar").string();
    ASSERT_EQ(reference("t " + shellQuote(archive)), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(runEngine({"t", "--", archive}), ZIP_RESULT_SUCCESS);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_STREQ(g_sZipResult.szArchiveType, "Ar");
    ASSERT_EQ(runEngine({"x", "-y", "-o" + (dir / "out").string(), "--", archive}), ZIP_RESULT_SUCCESS);
    for (const char* member : {"one.o", "two.o"})
        EXPECT_EQ(brambole::test::readWholeFile(dir / "out" / member), brambole::test::readWholeFile(dir / member));
}

TEST(EngineCommands, SingleFileFormats)
{
    Workspace ws;
    const fs::path file = ws.src / "docs/deep/er/numbers.txt";
    for (const char* type : {"xz", "gzip", "bzip2"}) {
        SCOPED_TRACE(type);
        const std::string archive = ws.path(std::string("numbers.txt.") + type);
        ASSERT_EQ(runEngine({"a", std::string("-t") + type, "-y", "--", archive, file.string()}), 0);
        const fs::path theirs = ws.dir / (std::string("theirs-") + type);
        ASSERT_EQ(reference("x -o" + shellQuote(theirs) + " " + shellQuote(archive)), 0);
        EXPECT_TRUE(brambole::test::sameBytes(brambole::test::readWholeFile(theirs / "numbers.txt"),
                                              brambole::test::readWholeFile(file)));
        const fs::path ours = ws.dir / (std::string("ours-") + type);
        ASSERT_EQ(runEngine({"x", "-o" + ours.string(), "-y", "--", archive}), 0);
        EXPECT_TRUE(brambole::test::sameBytes(brambole::test::readWholeFile(ours / "numbers.txt"),
                                              brambole::test::readWholeFile(file)));
        // Two files do not fit a single-file format; nothing is left behind.
        const std::string two = ws.path(std::string("two.") + type);
        EXPECT_EQ(runEngine({"a", std::string("-t") + type, "--", two, file.string(), (ws.src / "bin").string()}), 12);
        EXPECT_FALSE(fs::exists(two));
    }
}

TEST(EngineCommands, EncryptedNamesNeedThePassword)
{
    Workspace ws;
    const std::string archive = ws.path("secret.7z");
    ASSERT_EQ(runEngine({"a", "-t7z", "-y", "-psecret", "-mhe", "--", archive, ws.src.string()}), 0);
    EXPECT_NE(reference("l -p " + shellQuote(archive)), 0);
    EXPECT_EQ(reference("t -psecret " + shellQuote(archive)), 0);

    const fs::path out = ws.dir / "out";
    EXPECT_EQ(runEngine({"x", "-o" + out.string(), "-y", "--", archive}), 10);
    EXPECT_EQ(runEngine({"x", "-pwrong", "-o" + out.string(), "-y", "--", archive}), 10);
    EXPECT_EQ(runEngine({"t", "-pwrong", "--", archive}), 10);
    ASSERT_EQ(runEngine({"x", "-psecret", "-o" + out.string(), "-y", "--", archive}), 0);
    EXPECT_EQ(listing(out / "src"), listing(ws.src));
}

TEST(EngineCommands, WrongPasswordsGiveThePasswordResult)
{
    Workspace ws;
    const std::string dir = shellQuote(ws.dir);
    // zip: an encrypted item followed by a plain one; 7z: encrypted data with plain names.
    ASSERT_EQ(runCommand("cd " + dir + " && " + kReference + " a -tzip -pright mixed.zip src/docs/readme.txt >/dev/null"
                         " && " + kReference + " a -tzip mixed.zip src/bin/run.sh >/dev/null"),
              0);
    ASSERT_EQ(runCommand("cd " + dir + " && " + kReference + " a -t7z -pright data.7z src >/dev/null"), 0);
    ASSERT_EQ(runCommand("cd " + dir + " && " + kReference + " a -t7z -m0=Copy -pright copy.7z src/docs >/dev/null"),
              0);
    struct Case {
        const char* archive;
        const char* command;
    };
    const Case cases[] = {{"mixed.zip", "x"}, {"mixed.zip", "t"}, {"data.7z", "x"},
                          {"data.7z", "t"},   {"copy.7z", "x"},   {"copy.7z", "t"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.archive);
        const fs::path out = ws.dir / "out";
        fs::remove_all(out);
        EXPECT_EQ(runEngine({c.command, "-pwrong", "-o" + out.string(), "-y", "--", ws.path(c.archive)}), 10);
        EXPECT_EQ(g_sZipResult.iResult.load(), 10);
        EXPECT_EQ(runEngine({c.command, "-o" + out.string(), "-y", "--", ws.path(c.archive)}), 10);
        EXPECT_EQ(runEngine({c.command, "-pright", "-o" + out.string(), "-y", "--", ws.path(c.archive)}), 0);
    }
}

TEST(EngineCommands, ZipWithAesAndUtf8NamesReadsInPython)
{
    Workspace ws;
    const std::string archive = ws.path("aes.zip");
    ASSERT_EQ(runEngine({"a", "-tzip", "-y", "-mem=AES256", "-mcl=off", "-mcu=on", "-psecret", "--", archive,
                         ws.src.string()}),
              0);
    const std::string script = "import zipfile,sys\n"
                               "z=zipfile.ZipFile(sys.argv[1])\n"
                               "names=z.namelist()\n"
                               "assert 'src/docs/grüße ✓.txt' in names, names\n"
                               "assert all(i.flag_bits & 1 for i in z.infolist() if not i.is_dir())\n";
    std::ofstream(ws.dir / "check.py") << script;
    EXPECT_EQ(runCommand("python3 " + shellQuote(ws.path("check.py")) + " " + shellQuote(archive)), 0);
    EXPECT_EQ(reference("t -psecret " + shellQuote(archive)), 0);
}

TEST(EngineCommands, VolumesBothWays)
{
    Workspace ws;
    const std::string ours = ws.path("ours.7z");
    ASSERT_EQ(runEngine({"a", "-t7z", "-mx=0", "-v40k", "-y", "--", ours, ws.src.string()}), 0);
    EXPECT_TRUE(fs::exists(ours + ".001"));
    EXPECT_TRUE(fs::exists(ours + ".002"));
    EXPECT_EQ(fs::file_size(ours + ".001"), 40u * 1024);
    const fs::path theirs = ws.dir / "theirs";
    ASSERT_EQ(reference("x -snl -snld -o" + shellQuote(theirs) + " " + shellQuote(ours + ".001")), 0);
    EXPECT_EQ(listing(theirs / "src", false), listing(ws.src, false));

    ASSERT_EQ(runCommand("cd " + shellQuote(ws.dir) + " && " + kReference +
                         " a -snl -mx=0 -v30k ref.7z src >/dev/null"),
              0);
    const fs::path out = ws.dir / "out";
    ASSERT_EQ(runEngine({"x", "-o" + out.string(), "-y", "--", ws.path("ref.7z.001")}), 0);
    EXPECT_EQ(listing(out / "src"), listing(ws.src));
    EXPECT_STREQ(g_sZipResult.szArchiveType, "7z");
    EXPECT_EQ(g_sZipResult.iSplitArchive, 1);
    EXPECT_GE(g_sZipResult.iVolumeNum, 3);
}

TEST(EngineCommands, HostileArchivesWriteNothingOutside)
{
    const fs::path dir = brambole::test::makeScratchDir("hostile");
    const std::string tmpName = "brambole-hostile-" + std::to_string(::getpid());
    ASSERT_EQ(runCommand(kFixtures + "/hostile_archives.py " + shellQuote(dir) + " " + tmpName), 0);
    fs::create_directories(dir / "outside");
    std::ofstream(dir / "outside/victim") << "precious";
    for (const char* archive : {"hostile.tar", "hostile.zip"}) {
        SCOPED_TRACE(archive);
        const fs::path dest = dir / "dest" / archive;
        fs::create_directories(dest);
        const std::string before = listing(dir / "outside");
        const int result = runEngine({"x", "-o" + dest.string(), "-y", "--", (dir / archive).string()});
        EXPECT_EQ(result, 12);  // the refused links are item errors
        EXPECT_EQ(listing(dir / "outside"), before);
        EXPECT_FALSE(fs::exists(fs::symlink_status("/tmp/" + tmpName)));
        EXPECT_FALSE(fs::exists(dir / "x"));
        EXPECT_FALSE(fs::exists(dir / "dest/x"));
        EXPECT_EQ(brambole::test::readWholeFile(dest / "ok/fine.txt"), "fine\n");
        for (const char* name : {"x", "abs/x", "a/x", "-spf", "@list", "*"})
            EXPECT_TRUE(fs::exists(dest / name)) << name;
        for (auto& e : fs::recursive_directory_iterator(dest)) {
            if (!fs::is_symlink(e.symlink_status()))
                continue;
            const std::string real = fs::weakly_canonical(e.path()).string();
            EXPECT_EQ(real.compare(0, dest.string().size(), dest.string()), 0) << e.path();
        }
    }
}

// Without "-y" the overwrite question is asked; with no answer to read, the file stays as it was.
TEST(EngineCommands, OverwriteNeedsYes)
{
    const brambole::test::ScriptedAnswers noAnswer({});
    Workspace ws;
    const std::string archive = ws.path("a.7z");
    ASSERT_EQ(runEngine({"a", "-y", "--", archive, ws.src.string()}), 0);
    const fs::path out = ws.dir / "out";
    ASSERT_EQ(runEngine({"x", "-o" + out.string(), "--", archive}), 0);
    std::ofstream(out / "src/docs/readme.txt") << "changed";
    EXPECT_EQ(runEngine({"x", "-o" + out.string(), "--", archive}), 12);
    EXPECT_EQ(brambole::test::readWholeFile(out / "src/docs/readme.txt"), "changed");
    EXPECT_EQ(runEngine({"x", "-o" + out.string(), "-y", "--", archive}), 0);
    EXPECT_EQ(brambole::test::readWholeFile(out / "src/docs/readme.txt"), "hello\n");
}

TEST(EngineCommands, UnreadableSourcesAreCountedWarnings)
{
    Workspace ws;
    const std::string archive = ws.path("w.7z");
    EXPECT_EQ(runEngine({"a", "-y", "--", archive, ws.src.string(), ws.path("missing")}), 0);
    EXPECT_EQ(g_sZipResult.iWarningCount.load(), 1);
    EXPECT_EQ(reference("t " + shellQuote(archive)), 0);
}

TEST(EngineCommands, CancelLeavesNoPartialFileOrArchive)
{
    Workspace ws;
    const fs::path big = ws.dir / "big";
    fs::create_directories(big);
    ASSERT_EQ(runCommand("head -c 48000000 /dev/urandom > " + shellQuote(big / "big.bin")), 0);
    const std::vector<std::vector<std::string>> compress = {
        {"a", "-tzip", "-mx=1", "-y", "--", ws.path("big.zip"), big.string()},
        {"a", "-t7z", "-mx=1", "-v4m", "-y", "--", ws.path("big.7z"), big.string()},
    };
    for (const auto& command : compress) {
        SCOPED_TRACE(command[1]);
        CancelWhenBusy cancel(12 << 20);
        EXPECT_EQ(runEngine(command), 1);
        EXPECT_TRUE(cancel.fired());
        EXPECT_EQ(folderNames(ws.dir), (std::vector<std::string>{"big", "src"}));
    }

    ASSERT_EQ(runCommand("cd " + shellQuote(ws.dir) + " && " + kReference + " a -mx=0 big.7z big >/dev/null"), 0);
    const fs::path out = ws.dir / "out";
    {
        CancelWhenBusy cancel(1 << 20);
        EXPECT_EQ(runEngine({"x", "-o" + out.string(), "-y", "--", ws.path("big.7z")}), 1);
        EXPECT_TRUE(cancel.fired());
    }
    EXPECT_FALSE(fs::exists(out / "big/big.bin"));
    ZipBeginCommand();  // leave no cancel flag to the tests that follow in this process
}

TEST(EngineCommands, UpdateDeleteAndRename)
{
    Workspace ws;
    const std::string archive = ws.path("u.7z");
    ASSERT_EQ(runEngine({"a", "-y", "--", archive, (ws.src / "docs").string()}), 0);
    ASSERT_EQ(runEngine({"a", "-y", "--", archive, (ws.src / "bin").string()}), 0);
    ASSERT_EQ(runEngine({"d", "--", archive, "docs/deep"}), 0);
    ASSERT_EQ(runEngine({"rn", "--", archive, "bin/run.sh", "bin/start.sh"}), 0);
    const fs::path out = ws.dir / "out";
    ASSERT_EQ(reference("x -snl -snld -o" + shellQuote(out) + " " + shellQuote(archive)), 0);
    EXPECT_TRUE(fs::exists(out / "docs/readme.txt"));
    EXPECT_FALSE(fs::exists(out / "docs/deep"));
    EXPECT_TRUE(fs::exists(out / "bin/start.sh"));
    EXPECT_FALSE(fs::exists(out / "bin/run.sh"));
    EXPECT_EQ(brambole::test::readWholeFile(out / "bin/start.sh"), brambole::test::readWholeFile(ws.src / "bin/run.sh"));
    EXPECT_EQ(folderNames(ws.dir), (std::vector<std::string>{"out", "src", "u.7z"}));
}

TEST(EngineCommands, HashAndBenchmark)
{
    Workspace ws;
    EXPECT_EQ(runEngine({"h", "-scrcSHA256", "--", (ws.src / "docs").string()}), 0);
    EXPECT_EQ(runEngine({"h", "-scrcNOPE", "--", (ws.src / "docs").string()}), 12);
    EXPECT_EQ(runEngine({"b", "-md=18"}), 0);
    // The thread count and the level reach the coder as such (a thread count sent as another
    // property was refused), and the table has the reference's lines: one row for the dictionary given.
    const auto [status, table] =
        brambole::test::runCapturing(brambole::test::kBrambole7z + " b -mmt1 -md18", ws.dir, true);
    EXPECT_EQ(status, 0) << table;
    for (const char* line : {"\n mt1 d18\n", "# Benchmark threads:      1\n",
                             "\n                       Compressing  |                  Decompressing\n"
                             "Dict     Speed Usage    R/U Rating  |      Speed Usage    R/U Rating\n"
                             "         KiB/s     %   MIPS   MIPS  |      KiB/s     %   MIPS   MIPS\n\n18: ",
                             "\n----------------------------------  | ------------------------------\nAvr: ",
                             "\nTot: "})
        EXPECT_NE(table.find(line), std::string::npos) << line << "\n" << table;
    EXPECT_EQ(table.find("\n19:"), std::string::npos) << table;

    // Both stop on the cancel flag.
    ASSERT_EQ(runCommand("head -c 64000000 /dev/zero > " + shellQuote(ws.dir / "zeros")), 0);
    {
        CancelWhenBusy cancel(1 << 20);
        EXPECT_EQ(runEngine({"h", "-scrcSHA256", "--", ws.path("zeros")}), 1);
        EXPECT_TRUE(cancel.fired());
    }
    {
        CancelWhenBusy cancel(1 << 16);
        EXPECT_EQ(runEngine({"b", "-md=24", "3"}), 1);
        EXPECT_TRUE(cancel.fired());
    }
    ZipBeginCommand();
}

// "-scrc" ends the summary of "t", "x" and "e" with the sums the reference prints for the same
// archive: the data's digests added up and, unless there was one file alone, those of each item's
// digest with its name (folders counted when testing, not when extracting),
// every hasher once, in the reference's order whatever the order of the switches.
TEST(EngineCommands, DigestSumsMatchTheReference)
{
    // No link: the reference refuses one that leads up, and hashes files only by their data.
    const fs::path dir = brambole::test::makeScratchDir("digest-sums");
    fs::create_directories(dir / "src/sub/deeper");
    fs::create_directories(dir / "src/empty");
    std::ofstream(dir / "src/a.txt") << "a\n";
    std::ofstream(dir / "src/sub/b.txt") << std::string(70000, 'b');
    std::ofstream(dir / "src/sub/deeper/gr\xC3\xBC\xC3\x9F" "e \xE2\x9C\x93.txt") << "c\n";
    ASSERT_EQ(runCommand("cd " + shellQuote(dir) + " && " + kReference + " a tree.7z src >/dev/null"), 0);
    const auto sums = [](const std::string& output) {
        std::string lines;
        std::istringstream in(output);
        for (std::string line; std::getline(in, line);)
            if (line.find(" for data") != std::string::npos)
                lines += line + "\n";
        return lines;
    };
    const std::vector<std::string> commands = {
        "t -scrcCRC32 tree.7z", "t -scrc* tree.7z", "x -scrcSHA256 -scrcCRC64 -scrcsha256 tree.7z",
        "e -scrcCRC32 tree.7z", "x -scrcCRC32 tree.7z src/a.txt",
    };
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        const auto [ourStatus, ours] = brambole::test::runCapturing(
            "cd " + shellQuote(dir) + " && " + brambole::test::kBrambole7z + " -y -oours " + command, dir, false);
        const auto [theirStatus, theirs] = brambole::test::runCapturing(
            "cd " + shellQuote(dir) + " && " + kReference + " -y -otheirs " + command, dir, false);
        EXPECT_EQ(ourStatus, 0) << ours;
        EXPECT_FALSE(sums(ours).empty()) << ours;
        EXPECT_EQ(sums(ours), sums(theirs)) << ours << "\n----\n" << theirs;
    }
}

// "h" prints what the reference prints with its console headers off ("-ba"), whatever the switches:
// a row per item (a link's data is its target, as an archive stores it), no table head, rules, sums or
// totals; a source that is missing or cannot be opened is told on the error stream as it is met and
// listed again after the rows. The items come in the order each program reads the folder, so the rows
// are compared sorted.
TEST(EngineCommands, HashRowsAsTheReferencePrintsThemWithoutHeaders)
{
    const fs::path dir = brambole::test::makeScratchDir("hash-table");
    ASSERT_EQ(runCommand("cd " + shellQuote(dir) + " && mkdir -p t/empty && echo hello > t/a && ln -s a t/l &&"
                         " ln -s /nonexistent t/dangling && echo locked > locked.txt && chmod 000 locked.txt &&"
                         " ln -s t tl"),
              0);
    // Without the right to pass over file permissions, which root has.
    const std::string unprivileged = ::geteuid() == 0 ? "setpriv --inh-caps=-dac_override,-dac_read_search "
                                                        "--bounding-set=-dac_override,-dac_read_search "
                                                      : "";
    // The rows (every line up to the first empty one) sorted; what follows as it is.
    const auto sortedRows = [](const std::string& output) {
        std::vector<std::string> lines;
        std::istringstream in(output);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        std::sort(lines.begin(), std::find(lines.begin(), lines.end(), std::string()));
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        return text;
    };
    const fs::path out = dir / "out.txt", errors = dir / "errors.txt";
    const auto run = [&](const std::string& program, const std::string& arguments) {
        const int status = runCommand("cd " + shellQuote(dir) + " && " + unprivileged + program + " " + arguments +
                                      " </dev/null >" + shellQuote(out) + " 2>" + shellQuote(errors));
        return std::tuple(status, sortedRows(brambole::test::readWholeFile(out)), brambole::test::readWholeFile(errors));
    };
    for (const std::string arguments :
         {"h t", "h t/a", "h -scrcSHA256 -scrcCRC32 t", "h -scrc* t/a", "h -r t", "h -bb3 t", "h -bd -bb0 t/a",
          "h t/a missing.txt nothere/deeper/x", "h t/a/x", "h t/a/", "h -bso0 t/a missing.txt", "h -bso0 -bse0 missing.txt",
          "h -bse1 locked.txt t/a missing.txt", "h -x!t/a t",
          // A link to a folder is no folder to look a wildcard up in, wherever it stands.
          "h 'tl/*'", "h 'tl/empty/*'"}) {
        SCOPED_TRACE(arguments);
        const auto [ourStatus, ours, ourErrors] = run(brambole::test::kBrambole7z, arguments);
        const auto [theirStatus, theirs, theirErrors] = run(kReference, arguments + " -ba");
        EXPECT_EQ(ourStatus, theirStatus);
        EXPECT_EQ(ours, theirs);
        EXPECT_EQ(ourErrors, theirErrors);
        // "-ba" changes nothing: the headers are always off.
        EXPECT_EQ(run(brambole::test::kBrambole7z, arguments + " -ba"), std::tuple(ourStatus, ours, ourErrors));
    }
}

TEST(EngineCommands, ExtractSelectedNamesAndWithoutPaths)
{
    Workspace ws;
    const std::string archive = ws.path("sel.zip");
    ASSERT_EQ(runCommand("cd " + shellQuote(ws.dir) + " && " + kReference + " a sel.zip src >/dev/null"), 0);
    const fs::path some = ws.dir / "some";
    ASSERT_EQ(runEngine({"x", "-o" + some.string(), "-y", "--", archive, "src/docs/deep", "src/bin/run.sh"}), 0);
    std::vector<std::string> found;
    for (auto& e : fs::recursive_directory_iterator(some))
        if (!e.is_directory())
            found.push_back(fs::relative(e.path(), some).string());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"src/bin/run.sh", "src/docs/deep/er/numbers.txt"}));

    // Without paths the link bin/readme-link -> ../docs/readme.txt would point outside: refused.
    // Folder items become folders of their last name, as with the reference.
    const fs::path flat = ws.dir / "flat";
    EXPECT_EQ(runEngine({"e", "-o" + flat.string(), "-y", "--", archive}), 12);
    EXPECT_EQ(folderNames(flat), (std::vector<std::string>{"bin", "deep", "docs", "empty", "empty.txt", "er",
                                                           "grüße ✓.txt", "numbers.txt", "random.bin", "readme.txt",
                                                           "run.sh", "src"}));
}

TEST(EngineCommands, UpdateReplacesOnlyNewerFiles)
{
    Workspace ws;
    const std::string archive = ws.path("u.zip");
    const fs::path docs = ws.src / "docs";
    ASSERT_EQ(runEngine({"a", "-y", "--", archive, docs.string()}), 0);
    EXPECT_GT(g_sZipResult.dwTotalSize.load(), 0u);
    // One file changes and gets newer; another changes but keeps an older time.
    std::ofstream(docs / "readme.txt") << "newer";
    ASSERT_EQ(runCommand("touch -d '2030-01-01' " + shellQuote(docs / "readme.txt")), 0);
    std::ofstream(docs / "empty.txt") << "older";
    ASSERT_EQ(runCommand("touch -d '2000-01-01' " + shellQuote(docs / "empty.txt")), 0);
    std::ofstream(docs / "added.txt") << "added";
    ASSERT_EQ(runEngine({"u", "-y", "--", archive, docs.string()}), 0);
    const fs::path out = ws.dir / "out";
    ASSERT_EQ(runEngine({"x", "-o" + out.string(), "-y", "--", archive}), 0);
    EXPECT_EQ(brambole::test::readWholeFile(out / "docs/readme.txt"), "newer");
    EXPECT_EQ(brambole::test::readWholeFile(out / "docs/empty.txt"), "");
    EXPECT_EQ(brambole::test::readWholeFile(out / "docs/added.txt"), "added");
}

// Characters above U+FFFF in names and passwords reach the handlers as the reference command hands
// them over, so both programs read each other's archives: the 7z handler keeps 16 bits a unit. (Zip
// passwords must be ASCII for both programs.)
TEST(EngineCommands, NamesAndPasswordsBeyondTheBasicPlaneMatchTheReference)
{
    Workspace ws;
    const fs::path src = ws.dir / "astral";
    fs::create_directories(src);
    const std::string name = "smile \xF0\x9F\x98\x80 \xF0\x9D\x84\x9E.txt";  // U+1F600, U+1D11E
    std::ofstream(src / name) << "data";
    // The reference command reads its arguments and the file system as UTF-8 only in such a locale.
    const std::string utf8Reference = "LC_ALL=C.UTF-8 " + kReference;
    struct Case {
        const char* type;
        std::string password;
    };
    const Case cases[] = {{"7z", "key\xF0\x9F\x94\x91"}, {"zip", ""}};  // U+1F511
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const std::string type = c.type;
        const std::string password = c.password.empty() ? "" : " -p" + shellQuote(c.password);
        std::vector<std::string> passwordArgument;
        if (!c.password.empty())
            passwordArgument.push_back("-p" + c.password);

        const std::string ours = ws.path("ours." + type);
        std::vector<std::string> add{"a", "-t" + type, "-y"};
        add.insert(add.end(), passwordArgument.begin(), passwordArgument.end());
        add.insert(add.end(), {"--", ours, (src / name).string()});
        ASSERT_EQ(runEngine(add), 0);
        const fs::path theirsOut = ws.dir / ("theirs-out-" + type);
        EXPECT_EQ(runCommand(utf8Reference + " x -y" + password + " -o" + shellQuote(theirsOut) + " " +
                             shellQuote(ours) + " >/dev/null 2>&1"),
                  0);
        EXPECT_EQ(folderNames(theirsOut), std::vector<std::string>{name});

        const std::string theirs = ws.path("theirs." + type);
        ASSERT_EQ(runCommand("cd " + shellQuote(src) + " && " + utf8Reference + " a -t" + type + password + " " +
                             shellQuote(theirs) + " " + shellQuote(name) + " >/dev/null"),
                  0);
        const fs::path oursOut = ws.dir / ("ours-out-" + type);
        std::vector<std::string> extract{"x", "-o" + oursOut.string(), "-y"};
        extract.insert(extract.end(), passwordArgument.begin(), passwordArgument.end());
        extract.insert(extract.end(), {"--", theirs});
        EXPECT_EQ(runEngine(extract), 0);
        EXPECT_EQ(folderNames(oursOut), std::vector<std::string>{name});
    }
}

// An archive followed by other data (another archive appended, a signature, the user's own bytes):
// the writers would copy its items and drop the rest, so "a", "u", "d" and "rn" refuse it as the
// reference command does, and leave the file byte for byte. Zero blocks after a tar
// belong to the tar and keep it an archive to update; a part block of zeros is a tail like any other.
TEST(EngineCommands, UpdatesRefuseAnArchiveWithDataAfterItsEnd)
{
    Workspace ws;
    const fs::path docs = ws.src / "docs";
    const std::string tail(777, '\x5A');
    struct Case {
        const char* name;
        std::string make;      // the reference's switches that make the archive
        std::string password;  // the switch that opens it
        std::string after;
        bool refused;
    };
    const Case cases[] = {
        {"t.7z", "-ms=off", "", tail, true},
        {"s.7z", "-ms=on", "", tail, true},
        {"e.7z", "-mhe=on -psecret", "-psecret", tail, true},
        {"t.tar", "", "", tail, true},
        {"t.zip", "", "", tail, true},
        {"z.tar", "", "", std::string(777, '\0'), true},
        {"blocks.tar", "", "", std::string(10240, '\0'), false},
    };
    const std::vector<std::vector<std::string>> commands = {
        {"a", (ws.src / "bin/run.sh").string()},
        {"u", (ws.src / "bin/run.sh").string()},
        {"d", "docs/readme.txt"},
        {"rn", "docs/readme.txt", "docs/renamed.txt"},
    };
    for (const Case& c : cases) {
        const std::string& password = c.password;
        const std::string made = ws.path(std::string("made-") + c.name);
        ASSERT_EQ(runCommand("cd " + shellQuote(ws.src) + " && " + kReference + " a " + c.make + " " +
                             shellQuote(made) + " docs >/dev/null"),
                  0);
        std::ofstream(made, std::ios::binary | std::ios::app) << c.after;
        const std::string before = brambole::test::readWholeFile(made);
        for (const auto& command : commands) {
            SCOPED_TRACE(std::string(c.name) + " " + command[0]);
            const std::string theirs = ws.path(std::string("theirs-") + c.name);
            const std::string ours = ws.path(std::string("ours-") + c.name);
            fs::copy_file(made, theirs, fs::copy_options::overwrite_existing);
            fs::copy_file(made, ours, fs::copy_options::overwrite_existing);
            std::string arguments;
            for (size_t k = 1; k < command.size(); ++k)
                arguments += " " + shellQuote(command[k]);
            const int theirStatus = brambole::test::reference(command[0] + " " + password + " " + shellQuote(theirs) +
                                                              arguments);
            std::vector<std::string> args{command[0]};
            if (!password.empty())
                args.push_back(password);
            args.push_back("--");
            args.push_back(ours);
            args.insert(args.end(), command.begin() + 1, command.end());
            int ourStatus = -1;
            const std::string errors = brambole::test::engineErrors(args, ourStatus);
            // The reference's exit 2 is the engine's failure result.
            EXPECT_EQ(theirStatus, c.refused ? 2 : 0);
            EXPECT_EQ(ourStatus, c.refused ? ZIP_RESULT_FAILED : ZIP_RESULT_SUCCESS);
            if (c.refused) {
                EXPECT_NE(errors.find("There is some data block after the end of the archive"), std::string::npos)
                    << errors;
                EXPECT_EQ(brambole::test::readWholeFile(ours), before);
                EXPECT_EQ(brambole::test::readWholeFile(theirs), before);
            } else {
                EXPECT_NE(brambole::test::readWholeFile(ours), before);
                EXPECT_EQ(reference("t " + shellQuote(ours)), 0);
            }
        }
    }
    // Nothing else was left beside the archives: no temporary file of a refused update.
    for (const auto& entry : fs::directory_iterator(ws.dir)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "src" || name.rfind("made-", 0) == 0 || name.rfind("ours-", 0) == 0 ||
                    name.rfind("theirs-", 0) == 0)
            << name;
    }
}
