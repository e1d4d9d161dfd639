// What replacing existing files keeps: the user's file until the new one is whole, and of two
// items of the same name in one archive the later one, as tar and the reference command do.

#include "engine/extract_writer.h"
#include "engine/zip_engine.h"

#include "engine_test_util.h"
#include "support/same_bytes.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using brambole::engine::ExistingFiles;
using brambole::engine::ExtractItem;
using brambole::engine::ExtractWriter;
using brambole::test::folderNames;
using brambole::test::readWholeFile;
using brambole::test::runCommand;
using brambole::test::runEngine;
using brambole::test::ScriptedAnswers;
using brambole::test::shellQuote;

using brambole::test::kReference;
using brambole::test::kFixtures;

// An item that is cancelled, or whose data fails its check, leaves the file it was to replace as it
// was and nothing beside it; a whole one replaces it, mode and time included.
// Under "-aot" the user's file moved aside gets its own name back the same way.
TEST(ExtractReplace, TheOldFileStaysUntilTheNewOneIsWhole)
{
    enum class Ending { Abort, Incomplete, Whole };
    const struct {
        ExistingFiles mode;
        Ending ending;
        const char* content;
        std::vector<std::string> names;
    } cases[] = {
        {ExistingFiles::Replace, Ending::Abort, "old", {"f"}},
        {ExistingFiles::Replace, Ending::Incomplete, "old", {"f"}},
        {ExistingFiles::Replace, Ending::Whole, "new data", {"f"}},
        {ExistingFiles::RenameExisting, Ending::Abort, "old", {"f"}},
        {ExistingFiles::RenameExisting, Ending::Incomplete, "old", {"f"}},
        {ExistingFiles::RenameExisting, Ending::Whole, "new data", {"f", "f_1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode) * 10 + static_cast<int>(c.ending));
        const fs::path dest = brambole::test::makeScratchDir("replace-whole");
        std::ofstream(dest / "f") << "old";
        ExtractWriter w(dest.string(), c.mode);
        std::string error;
        ASSERT_TRUE(w.open(error));
        ExtractItem item;
        item.path = "f";
        item.hasMode = true;
        item.mode = S_IFREG | 0600;
        ASSERT_EQ(w.begin(item), ExtractWriter::Begin::Ok);
        ASSERT_TRUE(w.write("new ", 4));
        // The old file is still there while the new one is written.
        EXPECT_EQ(readWholeFile(dest / (c.mode == ExistingFiles::Replace ? "f" : "f_1")), "old");
        if (c.ending == Ending::Abort) {
            w.abort();
        } else {
            w.write("data", 4);
            EXPECT_EQ(w.end(c.ending == Ending::Whole), c.ending == Ending::Whole);
        }
        w.finish();
        EXPECT_EQ(readWholeFile(dest / "f"), c.content);
        EXPECT_EQ(folderNames(dest), c.names);
        if (c.ending == Ending::Whole) {
            EXPECT_EQ(fs::status(dest / "f").permissions() & fs::perms::all,
                      fs::perms::owner_read | fs::perms::owner_write);
        }
    }
}

// Through the engine: a damaged item extracted over a file of the same name leaves that file,
// whether replacing was asked for by "-y", by "-aoa" or by answering "always" to the question (read
// through the answer source, which has nothing more to give); the sound item beside it is still
// replaced.
TEST(ExtractReplace, ADamagedItemKeepsTheFileItWouldReplace)
{
    const fs::path dir = brambole::test::makeScratchDir("replace-damaged");
    ASSERT_EQ(runCommand(kFixtures + "/item_error_zips.py " + shellQuote(dir)), 0);
    const fs::path out = dir / "out";
    const struct {
        const char* replacing;  // the switch, or "" for the question
        std::vector<std::string> answers;
    } cases[] = {
        {"-y", {}},
        {"-aoa", {}},
        {"", {"a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(*c.replacing ? c.replacing : "always");
        fs::remove_all(out);
        fs::create_directories(out);
        std::ofstream(out / "bad.txt") << "the user's own\n";
        std::ofstream(out / "ok.txt") << "old\n";
        const ScriptedAnswers answers(c.answers);
        std::vector<std::string> arguments = {"x", "-bso0", "-o" + out.string()};
        if (*c.replacing)
            arguments.push_back(c.replacing);
        arguments.insert(arguments.end(), {"--", (dir / "crc.zip").string()});
        testing::internal::CaptureStderr();
        EXPECT_EQ(runEngine(arguments), ZIP_RESULT_FAILED);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_NE(errors.find("Error #3 : bad.txt"), std::string::npos) << errors;
        EXPECT_EQ(readWholeFile(out / "bad.txt"), "the user's own\n");
        EXPECT_EQ(readWholeFile(out / "ok.txt"), "fine\n");
        EXPECT_EQ(folderNames(out), (std::vector<std::string>{"bad.txt", "ok.txt"}));
    }
}

// A disk that fills up while the new file is written leaves the old one. The small file system is
// a tmpfs of 64 KiB; where this process may not mount one, the case is skipped.
TEST(ExtractReplace, AFullDiskKeepsTheFileItWouldReplace)
{
    const fs::path dir = brambole::test::makeScratchDir("replace-full");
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
    std::ofstream(small / "big.bin") << "the user's own\n";
    // "-aot" moves the user's file aside first: it gets its own name back.
    for (const char* mode : {"-y", "-aot"}) {
        SCOPED_TRACE(mode);
        testing::internal::CaptureStderr();
        EXPECT_EQ(runEngine({"x", mode, "-o" + small.string(), "--", (dir / "big.7z").string()}), ZIP_RESULT_FAILED);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_NE(errors.find("No space left on device"), std::string::npos) << errors;
        EXPECT_TRUE(brambole::test::sameBytes(readWholeFile(small / "big.bin"), "the user's own\n"));
        EXPECT_EQ(folderNames(small), std::vector<std::string>{"big.bin"});
    }
}

// A tar holding a symbolic link "y" then a file "y", and a hard link "h" then a file "h": the
// files win, as with GNU tar and the reference command, whether or not a file was there before.
// The other way round, the later link wins.
TEST(ExtractReplace, TheLaterItemOfTheSameNameWins)
{
    const fs::path dir = brambole::test::makeScratchDir("later-wins");
    ASSERT_EQ(runCommand("cd " + shellQuote(dir) + " && python3 -c \"import io, tarfile\n"
                         "def add(t, name, kind=tarfile.REGTYPE, data=b'', link=''):\n"
                         "    i = tarfile.TarInfo(name); i.type = kind; i.linkname = link; i.size = len(data)\n"
                         "    t.addfile(i, io.BytesIO(data) if data else None)\n"
                         "with tarfile.open('files-last.tar', 'w') as t:\n"
                         "    add(t, 'sub', tarfile.DIRTYPE)\n"
                         "    add(t, 'a.txt', data=b'first')\n"
                         "    add(t, 'y', tarfile.SYMTYPE, link='sub')\n"
                         "    add(t, 'y', data=b'file y')\n"
                         "    add(t, 'h', tarfile.LNKTYPE, link='a.txt')\n"
                         "    add(t, 'h', data=b'file h')\n"
                         "with tarfile.open('links-last.tar', 'w') as t:\n"
                         "    add(t, 'a.txt', data=b'first')\n"
                         "    add(t, 'y', data=b'file y')\n"
                         "    add(t, 'y', tarfile.SYMTYPE, link='a.txt')\n"
                         "\""),
              0);
    // Every name below the folder, with a link's target or a file's content.
    const auto contents = [](const fs::path& folder) {
        std::string text;
        for (const std::string& name : folderNames(folder)) {
            const fs::path path = folder / name;
            text += name;
            if (fs::is_symlink(fs::symlink_status(path)))
                text += " -> " + fs::read_symlink(path).string();
            else if (fs::is_regular_file(path))
                text += " = " + readWholeFile(path);
            text += '\n';
        }
        return text;
    };
    const struct {
        const char* archive;
        const char* expected;
    } cases[] = {
        {"files-last.tar", "a.txt = first\nh = file h\nsub\ny = file y\n"},
        {"links-last.tar", "a.txt = first\ny -> a.txt\n"},
    };
    for (const auto& c : cases) {
        for (const bool existing : {false, true}) {
            SCOPED_TRACE(std::string(c.archive) + (existing ? " over existing files" : ""));
            const fs::path out = dir / (std::string("out-") + c.archive + (existing ? "-existing" : ""));
            if (existing) {
                fs::create_directories(out);
                for (const char* name : {"y", "h"})
                    std::ofstream(out / name) << "old";
            }
            const std::string archive = (dir / c.archive).string();
            EXPECT_EQ(runEngine({"x", "-y", "-o" + out.string(), "--", archive}), ZIP_RESULT_SUCCESS);
            std::string expected = c.expected;
            if (existing && expected.find("h = ") == std::string::npos)
                expected.insert(expected.find("y "), "h = old\n");
            EXPECT_EQ(contents(out), expected);
            if (fs::exists(out / "h")) {
                EXPECT_EQ(fs::hard_link_count(out / "h"), 1u);
            }
        }
        // The reference command ends with the same files (it reports the links it could not
        // make over them as errors).
        const fs::path theirs = dir / (std::string("theirs-") + c.archive);
        runCommand(kReference + " x -y -o" + shellQuote(theirs) + " " + shellQuote((dir / c.archive).string()) +
                   " </dev/null >/dev/null 2>&1");
        EXPECT_EQ(contents(theirs), c.expected);
    }
}

// A link that would be refused (its target leads out of the destination) and then a file of its
// name: the file wins, and the link is still told as the lone link would be, with the same result.
// Tar with a hard link and with a symbolic link, 7z and zip with a symbolic link.
TEST(ExtractReplace, ARefusedLinkALaterItemReplacesIsStillTold)
{
    const fs::path dir = brambole::test::makeScratchDir("refused-replaced");
    ASSERT_EQ(runCommand("cd " + shellQuote(dir) + " && python3 -c \"import io, tarfile, warnings, zipfile\n"
                         "warnings.simplefilter('ignore')\n"
                         "def tar(name, kind, replaced):\n"
                         "    with tarfile.open(name, 'w') as t:\n"
                         "        i = tarfile.TarInfo('l'); i.type = kind; i.linkname = '/etc/passwd'; t.addfile(i)\n"
                         "        if replaced:\n"
                         "            i = tarfile.TarInfo('l'); i.size = 5; t.addfile(i, io.BytesIO(b'file\\n'))\n"
                         "def zip(name, replaced):\n"
                         "    with zipfile.ZipFile(name, 'w') as z:\n"
                         "        i = zipfile.ZipInfo('l'); i.create_system = 3; i.external_attr = 0o120777 << 16\n"
                         "        z.writestr(i, '/etc/passwd')\n"
                         "        if replaced:\n"
                         "            i = zipfile.ZipInfo('l'); i.create_system = 3; i.external_attr = 0o100644 << 16\n"
                         "            z.writestr(i, 'file\\n')\n"
                         "for replaced in (False, True):\n"
                         "    end = '-replaced' if replaced else ''\n"
                         "    tar('hard' + end + '.tar', tarfile.LNKTYPE, replaced)\n"
                         "    tar('symbolic' + end + '.tar', tarfile.SYMTYPE, replaced)\n"
                         "    zip('symbolic' + end + '.zip', replaced)\n"
                         "\" && mkdir src && cd src && ln -s /etc/passwd a && echo file > b && " +
                         kReference + " a -snl ../symbolic.7z a >/dev/null && " + kReference +
                         " rn ../symbolic.7z a l >/dev/null && " + kReference +
                         " a -snl ../symbolic-replaced.7z a b >/dev/null && " + kReference +
                         " rn ../symbolic-replaced.7z a l b l >/dev/null"),
              0);
    const auto extract = [&](const std::string& archive, std::vector<ZipItemProblem>& problems) {
        const fs::path out = dir / ("out-" + archive);
        testing::internal::CaptureStderr();
        const int32_t result = runEngine({"x", "-y", "-o" + out.string(), "--", (dir / archive).string()});
        // The console names a hard link by its output folder: each run has its own.
        std::string errors = testing::internal::GetCapturedStderr();
        for (size_t at = errors.find(out.string()); at != std::string::npos; at = errors.find(out.string()))
            errors.replace(at, out.string().size(), "<out>");
        problems = ZipCommandItemProblems().items;
        EXPECT_FALSE(fs::is_symlink(fs::symlink_status(out / "l"))) << archive;
        return std::make_pair(result, errors);
    };
    for (const char* archive : {"hard.tar", "symbolic.tar", "symbolic.7z", "symbolic.zip"}) {
        SCOPED_TRACE(archive);
        const std::string name(archive);
        const std::string replaced = name.substr(0, name.find('.')) + "-replaced" + name.substr(name.find('.'));
        std::vector<ZipItemProblem> lone;
        std::vector<ZipItemProblem> superseded;
        const auto [loneResult, loneErrors] = extract(archive, lone);
        const auto [result, errors] = extract(replaced, superseded);
        EXPECT_EQ(result, loneResult);
        EXPECT_EQ(result, ZIP_RESULT_FAILED);
        EXPECT_EQ(errors, loneErrors);
        ASSERT_EQ(superseded.size(), 1u);
        ASSERT_EQ(lone.size(), 1u);
        EXPECT_EQ(superseded[0].name, lone[0].name);
        EXPECT_EQ(superseded[0].reason, lone[0].reason);
        EXPECT_EQ(superseded[0].leftOut, lone[0].leftOut);
        EXPECT_EQ(readWholeFile(dir / ("out-" + replaced) / "l"), "file\n");
    }
}
