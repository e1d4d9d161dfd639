// How an extraction settles what it meets: existing files under the rename modes, a wrong password
// among plain items, damaged items and a full disk. Each case is checked against the reference 7z
// command on the same fixture where that command can run it.

#include "engine/zip_engine.h"
#include "engine/extract_callback.h"

#include "engine_test_util.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using brambole::test::kBrambole7z;
using brambole::test::readWholeFile;
using brambole::test::runCapturing;
using brambole::test::runCommand;
using brambole::test::runEngine;
using brambole::test::shellQuote;
using brambole::test::snapshot;
using brambole::test::writeFile;

namespace {

using brambole::test::engineErrors;
using brambole::test::kReference;
using brambole::test::kFixtures;
using brambole::test::reference;

}  // namespace

// "-aou" gives the extracted file a free name, "-aot" moves the existing one there; "-y", which
// the application always passes, changes neither. Twice in a row, as the reference does it.
TEST(ExtractOutcomes, RenameModesMatchTheReference)
{
    const fs::path dir = brambole::test::makeScratchDir("rename-modes");
    writeFile(dir / "src/f.txt", "new\n");
    writeFile(dir / "src/noext", "new2\n");
    const std::string archive = (dir / "a.7z").string();
    ASSERT_EQ(runCommand("cd " + shellQuote(dir) + " && " + kReference + " a a.7z src >/dev/null"), 0);
    for (const std::string mode : {"-aou", "-aot"}) {
        SCOPED_TRACE(mode);
        const fs::path ours = dir / ("ours" + mode);
        const fs::path theirs = dir / ("theirs" + mode);
        for (const fs::path& out : {ours, theirs}) {
            writeFile(out / "src/f.txt", "old\n");
            writeFile(out / "src/noext", "old2\n");
        }
        for (int run = 0; run < 2; ++run) {
            EXPECT_EQ(runEngine({"x", mode, "-y", "-o" + ours.string(), "--", archive}), 0);
            ASSERT_EQ(reference("x " + mode + " -o" + shellQuote(theirs) + " " + shellQuote(archive)), 0);
        }
        EXPECT_EQ(snapshot(ours), snapshot(theirs));
        EXPECT_EQ(readWholeFile(ours / "src/f.txt"), mode == "-aou" ? "old\n" : "new\n");
        EXPECT_EQ(readWholeFile(ours / "src/f_1.txt"), mode == "-aou" ? "new\n" : "old\n");
        EXPECT_EQ(readWholeFile(ours / "src/noext_1"), mode == "-aou" ? "new2\n" : "old2\n");
    }
}

// A tar's hard link whose target took a free name under "-aou" names the extracted file, where the
// reference names the user's file that kept the name; the symbolic link keeps its text in both.
TEST(ExtractOutcomes, RenamedTargetOfATarHardLink)
{
    const fs::path dir = brambole::test::makeScratchDir("rename-links");
    ASSERT_EQ(runCommand("cd " + shellQuote(dir) + " && python3 -c \"import io, tarfile\n"
                         "t = tarfile.open('links.tar', 'w')\n"
                         "i = tarfile.TarInfo('a.txt'); i.size = 6; t.addfile(i, io.BytesIO(b'fresh\\\\n'))\n"
                         "for name, kind in (('b.txt', tarfile.LNKTYPE), ('s.txt', tarfile.SYMTYPE)):\n"
                         "    i = tarfile.TarInfo(name); i.type = kind; i.linkname = 'a.txt'; t.addfile(i)\n"
                         "t.close()\""),
              0);
    const std::string archive = (dir / "links.tar").string();
    const fs::path ours = dir / "ours";
    const fs::path theirs = dir / "theirs";
    writeFile(ours / "a.txt", "user\n");
    writeFile(theirs / "a.txt", "user\n");
    EXPECT_EQ(runEngine({"x", "-aou", "-y", "-o" + ours.string(), "--", archive}), 0);
    ASSERT_EQ(reference("x -aou -o" + shellQuote(theirs) + " " + shellQuote(archive)), 0);
    EXPECT_EQ(readWholeFile(ours / "a.txt"), "user\n");
    EXPECT_EQ(fs::hard_link_count(ours / "a.txt"), 1u);
    EXPECT_TRUE(fs::equivalent(ours / "b.txt", ours / "a_1.txt"));
    EXPECT_EQ(readWholeFile(ours / "b.txt"), "fresh\n");
    EXPECT_EQ(fs::read_symlink(ours / "s.txt"), fs::read_symlink(theirs / "s.txt"));
}

// Two encrypted items and a plain one after them: a wrong password fails the encrypted items one
// by one and the plain item is still written; the result is the password result. What a wrong key
// decrypts is noise, so no file stands for a failed item (the reference leaves an empty one) and a
// user's file of that name is kept.
TEST(ExtractOutcomes, WrongPasswordKeepsThePlainItems)
{
    const fs::path dir = brambole::test::makeScratchDir("mixed-password");
    writeFile(dir / "enc1.txt", "secret one\n");
    writeFile(dir / "enc2.txt", "secret two\n");
    ASSERT_EQ(runCommand("cd " + shellQuote(dir) + " && " + kReference +
                         " a -psecret mixed.zip enc1.txt enc2.txt >/dev/null && python3 -c \"import zipfile; "
                         "zipfile.ZipFile('mixed.zip', 'a').writestr('plain.txt', 'plain\\n')\""),
              0);
    const std::string archive = (dir / "mixed.zip").string();
    for (const std::string password : {"-pwrong", "-p"}) {
        SCOPED_TRACE(password);
        const fs::path out = dir / ("out" + password);
        writeFile(out / "enc2.txt", "mine\n");
        int result = 0;
        const std::string errors = engineErrors({"x", password, "-y", "-o" + out.string(), "--", archive}, result);
        EXPECT_EQ(result, ZIP_RESULT_PASSWORD);
        EXPECT_EQ(readWholeFile(out / "plain.txt"), "plain\n");
        // ZipCrypto checks a password against one byte of a random header, so one wrong password in 256
        // gets past that check and fails on the data instead; either way the item is told as a password fault.
        const auto toldAsWrongPassword = [&](const std::string& name) {
            const std::vector<ZipItemProblem> problems = ZipCommandItemProblems().items;
            for (const char* number : {"9", "2", "3"})
                if (errors.find("ERROR: Error #" + std::string(number) + " : " + name) != std::string::npos)
                    return std::any_of(problems.begin(), problems.end(), [&](const ZipItemProblem& p) {
                        return p.name == name && p.reason.find("Wrong password") != std::string::npos;
                    });
            return false;
        };
        EXPECT_TRUE(toldAsWrongPassword("enc1.txt")) << errors;
        EXPECT_TRUE(toldAsWrongPassword("enc2.txt")) << errors;
        EXPECT_FALSE(fs::exists(out / "enc1.txt"));
        EXPECT_EQ(readWholeFile(out / "enc2.txt"), "mine\n");
    }
}

// One bit flipped in the data of one encrypted item, under the right password: the password opened the
// archive, decoded the other items or passed the zip AES item's own check, so the failure is that
// item's damage, as the reference command tells it (its error exit, the item named), and the other items
// are kept. A 7z item alone under plain names, and a ZipCrypto item alone, cannot be told from a wrong
// password: they stay the password's result. A wrong password still fails every item as the password's fault.
TEST(ExtractOutcomes, ADamagedEncryptedItemIsNoWrongPassword)
{
    const fs::path dir = brambole::test::makeScratchDir("damaged-encrypted");
    ASSERT_EQ(runCommand(kFixtures + "/damaged_encrypted_archives.py " + shellQuote(dir) + " " + kReference), 0);
    const struct {
        const char* archive;
        const char* password;
        int32_t result;
        int referenceExit;
    } cases[] = {
        {"data.7z", "-psecret", ZIP_RESULT_FAILED, 2},
        {"names.7z", "-psecret", ZIP_RESULT_FAILED, 2},
        {"aes.zip", "-psecret", ZIP_RESULT_FAILED, 2},
        {"one.7z", "-psecret", ZIP_RESULT_PASSWORD, 2},
        {"one-names.7z", "-psecret", ZIP_RESULT_FAILED, 2},
        {"one-aes.zip", "-psecret", ZIP_RESULT_FAILED, 2},
        // ZipCrypto's one-byte check cannot tell a damaged item alone from a wrong password.
        {"one-zipcrypto.zip", "-psecret", ZIP_RESULT_PASSWORD, 2},
        {"data.7z", "-pwrong", ZIP_RESULT_PASSWORD, 2},
        {"aes.zip", "-pwrong", ZIP_RESULT_PASSWORD, 2},
        {"one-aes.zip", "-pwrong", ZIP_RESULT_PASSWORD, 2},
    };
    for (const auto& c : cases) {
        const bool alone = std::string(c.archive).rfind("one", 0) == 0;
        const std::string damaged = alone ? "one.bin" : "folder/f4.bin";
        const std::string archive = (dir / c.archive).string();
        const bool right = std::string(c.password) == "-psecret";
        for (const std::string command : {"x", "t"}) {
            SCOPED_TRACE(command + " " + c.archive + " " + c.password);
            const fs::path out = dir / ("out-" + command + "-" + c.archive + c.password);
            EXPECT_EQ(reference(command + " " + c.password + " -o" + shellQuote(out.string() + "-reference") + " " +
                                shellQuote(archive)),
                      c.referenceExit);
            int result = 0;
            const std::string errors = engineErrors({command, c.password, "-y", "-o" + out.string(), "--", archive}, result);
            EXPECT_EQ(result, c.result) << errors;
            if (!right)
                continue;
            const std::vector<ZipItemProblem> problems = ZipCommandItemProblems().items;
            ASSERT_EQ(problems.size(), 1u) << errors;
            EXPECT_EQ(problems.front().name, damaged);
            EXPECT_EQ(problems.front().reason.find("Wrong password") == std::string::npos,
                      c.result == ZIP_RESULT_FAILED)
                << problems.front().reason;
            EXPECT_NE(errors.find(" : " + damaged + "\n"), std::string::npos) << errors;
            if (command == "x" && !alone) {
                for (int i = 1; i <= 8; ++i) {
                    const std::string name = "folder/f" + std::to_string(i) + ".bin";
                    if (name != damaged) {
                        EXPECT_EQ(readWholeFile(out / name), readWholeFile(dir / name)) << name;
                    }
                }
            }
        }
    }
}

// An item's failure is told by the number of the plug-in's result, with the item's path (or the
// block's number, for a failure the handler reports for a block); the reference names the same failure
// in words.
TEST(ExtractOutcomes, ItemErrorsAreNumbered)
{
    const fs::path dir = brambole::test::makeScratchDir("item-errors");
    ASSERT_EQ(runCommand(kFixtures + "/item_error_zips.py " + shellQuote(dir) + " " + shellQuote(kReference)), 0);
    const struct {
        const char* archive;
        const char* reference;
        const char* text;
    } cases[] = {
        {"crc.zip", "ERROR: CRC Failed : bad.txt", "ERROR: Error #3 : bad.txt\n"},
        {"method.zip", "ERROR: Unsupported Method : bad.txt", "ERROR: Error #1 : bad.txt\n"},
        {"header.zip", "ERROR: Headers Error : bad.txt", "ERROR: Error #8 : bad.txt\n"},
        // Every item whole, then the block's data fails: the handler reports it for the block.
        {"block.7z", "ERROR: Data Error : #0", "ERROR: Error #2 : #0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        const std::string archive = (dir / c.archive).string();
        runCommand(kReference + " t " + shellQuote(archive) + " >" + shellQuote(dir / "theirs.txt") + " 2>&1");
        const std::string theirs = readWholeFile(dir / "theirs.txt");
        ASSERT_NE(theirs.find(c.reference), std::string::npos) << theirs;
        for (const char* command : {"t", "x"}) {
            int result = 0;
            const std::string errors =
                engineErrors({command, "-y", "-o" + (dir / "out").string(), "--", archive}, result);
            EXPECT_EQ(result, ZIP_RESULT_FAILED);
            EXPECT_NE(errors.find(c.text), std::string::npos) << errors;
        }
        EXPECT_EQ(readWholeFile(dir / "out/ok.txt"), "fine\n");
    }
}

// The console text of each failed result, and the password result that only result 9 records.
TEST(ExtractOutcomes, ExtractErrorMessageOfEachResult)
{
    using namespace brambole::engine;
    const struct {
        brambole::plugin::Int32 opRes;
        const char* text;
        int32_t code;
    } cases[] = {
        {1, "ERROR: Error #1", ZIP_RESULT_SUCCESS},
        {2, "ERROR: Error #2", ZIP_RESULT_SUCCESS},
        {3, "ERROR: Error #3", ZIP_RESULT_SUCCESS},
        {8, "ERROR: Error #8", ZIP_RESULT_SUCCESS},
        {9, "ERROR: Error #9", ZIP_RESULT_PASSWORD},
        {10, "ERROR: Error #10", ZIP_RESULT_SUCCESS},
        {-1, "ERROR: Error #-1", ZIP_RESULT_SUCCESS},
        {kOpResUnchecked, "ERROR: The data can not be checked", ZIP_RESULT_SUCCESS},
        {kOpResEncryptedRar, "ERROR: Encrypted RAR item can not be extracted here", ZIP_RESULT_SUCCESS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opRes);
        g_sZipResult.iResult = ZIP_RESULT_SUCCESS;
        std::string text = "earlier text";
        SetExtractErrorMessage(c.opRes, text);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(g_sZipResult.iResult.load(), c.code);
    }
    g_sZipResult.iResult = ZIP_RESULT_SUCCESS;
}

// A full disk is reported by its reason and leaves no partial file. The small file system is a
// tmpfs of 64 KiB; where this process may not mount one, the case is skipped.
TEST(ExtractOutcomes, FullDiskSaysSo)
{
    const fs::path dir = brambole::test::makeScratchDir("full-disk");
    const fs::path small = dir / "small";
    fs::create_directories(small);
    if (runCommand("mount -t tmpfs -o size=64k tmpfs " + shellQuote(small) + " 2>/dev/null") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here";
    struct Unmount {
        fs::path at;
        ~Unmount() { runCommand("umount " + shellQuote(at)); }
    } unmount{small};
    ASSERT_EQ(runCommand("head -c 300000 /dev/urandom > " + shellQuote(dir / "big.bin") + " && cd " +
                         shellQuote(dir) + " && " + kReference + " a -mx=0 big.7z big.bin >/dev/null"),
              0);
    int result = 0;
    const std::string errors =
        engineErrors({"x", "-y", "-o" + small.string(), "--", (dir / "big.7z").string()}, result);
    EXPECT_EQ(result, ZIP_RESULT_FAILED);
    EXPECT_NE(errors.find("No space left on device"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("Unspecified error"), std::string::npos) << errors;
    EXPECT_FALSE(fs::exists(small / "big.bin"));
}

// A folder entry named "/" is the destination itself and is skipped, as the reference skips it.
// Every folder made keeps the owner's read, write and search bits whatever its stored mode, as
// with the reference (a folder stored as 000 becomes 0700), so that the user can list and remove
// what was extracted.
TEST(ExtractOutcomes, RootEntryAndFolderModesMatchTheReference)
{
    const fs::path dir = brambole::test::makeScratchDir("root-and-modes");
    ASSERT_EQ(runCommand("cd " + shellQuote(dir) + " && python3 -c \"import io, tarfile\n"
                         "def add(t, name, kind=tarfile.REGTYPE, mode=0o644, data=b''):\n"
                         "    i = tarfile.TarInfo(name); i.type = kind; i.mode = mode; i.size = len(data)\n"
                         "    t.addfile(i, io.BytesIO(data) if data else None)\n"
                         "with tarfile.open('modes.tar', 'w') as t:\n"
                         "    add(t, '/', tarfile.DIRTYPE, 0o755)\n"
                         "    add(t, 'f.txt', data=b'f')\n"
                         "    add(t, 'none/in.txt', data=b'in')\n"
                         "    add(t, 'none', tarfile.DIRTYPE, 0)\n"
                         "    add(t, 'rx', tarfile.DIRTYPE, 0o555)\n"
                         "    add(t, 'wx', tarfile.DIRTYPE, 0o300)\n"
                         "\""),
              0);
    const std::string archive = (dir / "modes.tar").string();
    const fs::path ours = dir / "ours";
    const fs::path theirs = dir / "theirs";
    EXPECT_EQ(runEngine({"x", "-y", "-o" + ours.string(), "--", archive}), 0);
    ASSERT_EQ(reference("x -y -o" + shellQuote(theirs) + " " + shellQuote(archive)), 0);
    EXPECT_EQ(brambole::test::folderNames(ours), (std::vector<std::string>{"f.txt", "none", "rx", "wx"}));
    EXPECT_EQ(snapshot(ours), snapshot(theirs));
    const struct {
        const char* folder;
        fs::perms mode;
    } folders[] = {
        {"none", fs::perms::owner_all},
        {"rx", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                   fs::perms::others_exec},
        {"wx", fs::perms::owner_all},
    };
    const mode_t mask = ::umask(0);
    ::umask(mask);
    for (const auto& f : folders) {
        SCOPED_TRACE(f.folder);
        const fs::perms expected = f.mode & ~static_cast<fs::perms>(mask & 077);
        EXPECT_EQ(fs::status(ours / f.folder).permissions(), expected);
        EXPECT_EQ(fs::status(theirs / f.folder).permissions(), expected);
    }
}

// A stored mode is applied only when it carries the type of a file or a folder. Python's zipfile
// stores bare permission bits (0600 for every file of writestr), and the reference then gives the
// item what any new file or folder gets under the user's mask; typed modes are applied as stored.
TEST(ExtractOutcomes, ModesWithoutAFileTypeAreNotApplied)
{
    const fs::path dir = brambole::test::makeScratchDir("typeless-modes");
    ASSERT_EQ(runCommand("cd " + shellQuote(dir) + " && python3 -c \"import zipfile\n"
                         "def add(z, name, attr, data=''):\n"
                         "    i = zipfile.ZipInfo(name, (2024, 1, 2, 3, 4, 6)); i.create_system = 3\n"
                         "    i.external_attr = attr; z.writestr(i, data)\n"
                         "with zipfile.ZipFile('script.zip', 'w') as z:\n"
                         "    z.writestr('plain.txt', 'a'); z.writestr('d/in.txt', 'b'); z.writestr('e/', '')\n"
                         "with zipfile.ZipFile('modes.zip', 'w') as z:\n"
                         "    add(z, 'bare0640.txt', 0o640 << 16, 'a')\n"
                         "    add(z, 'bare0777.txt', 0o777 << 16, 'a')\n"
                         "    add(z, 'bare0600ro.txt', (0o600 << 16) | 1, 'a')\n"
                         "    add(z, 'file0750.txt', 0o100750 << 16, 'a')\n"
                         "    add(z, 'file0755.txt', 0o100755 << 16, 'a')\n"
                         "    add(z, 'fifo0600', 0o010600 << 16, 'a')\n"
                         "    add(z, 'bare0500/', (0o500 << 16) | 0x10)\n"
                         "    add(z, 'dir0750/', (0o40750 << 16) | 0x10)\n"
                         "\""),
              0);
    const auto modes = [&](const std::string& tool, const std::string& mask, const std::string& archive) {
        const fs::path out = dir / "out";
        fs::remove_all(out);
        fs::create_directories(out);
        EXPECT_EQ(runCommand("umask " + mask + " && cd " + shellQuote(out.string()) + " && " + tool + " x -y " +
                             shellQuote((dir / archive).string()) + " >/dev/null 2>&1"),
                  0);
        return runCapturing("cd " + shellQuote(out.string()) + " && find . -mindepth 1 -printf '%p %m\\n' | sort", dir,
                            false)
            .second;
    };
    for (const std::string mask : {"022", "077", "002"}) {
        for (const std::string archive : {"script.zip", "modes.zip"}) {
            SCOPED_TRACE("umask " + mask + ", " + archive);
            const std::string ours = modes(kBrambole7z, mask, archive);
            EXPECT_EQ(ours, modes(kReference, mask, archive));
            if (mask != "022")
                continue;
            EXPECT_EQ(ours, archive == "script.zip"
                                ? "./d 755\n./d/in.txt 644\n./e 755\n./plain.txt 644\n"
                                : "./bare0500 755\n./bare0600ro.txt 644\n./bare0640.txt 644\n./bare0777.txt 644\n"
                                  "./dir0750 750\n./fifo0600 644\n./file0750.txt 750\n./file0755.txt 755\n");
        }
    }
}
