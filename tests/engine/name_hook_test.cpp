#include "engine_fixtures.h"

#include "engine/item_path.h"

#include "support/test_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <locale.h>
#include <map>
#include <stdexcept>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace brambole::test;

std::vector<std::string> g_hookInputs;
bool g_hookAnswers = true;

// Decodes nothing: answers with a recognisable marker plus the byte count.
bool recordingHook(const char* content, int32_t length, char32_t* output, int32_t capacity)
{
    g_hookInputs.emplace_back(content, static_cast<size_t>(length));
    EXPECT_EQ(capacity, kZipNameBufferSize);
    EXPECT_EQ(content[length], '\0');
    if (!g_hookAnswers)
        return false;
    const std::u32string name = U"decoded-" + std::u32string(1, U'0' + static_cast<char32_t>(length % 10));
    std::copy(name.begin(), name.end(), output);
    return true;
}

struct HookScope {
    HookScope(bool answers)
    {
        g_hookInputs.clear();
        g_hookAnswers = answers;
        g_pZipAutoConvertStringCallback = recordingHook;
    }
    ~HookScope() { g_pZipAutoConvertStringCallback = nullptr; }
};

// The calls of the archive hook, each the list of names it was handed.
std::vector<std::vector<std::string>> g_archiveCalls;
// What the archive hook answers for a name's bytes; names it does not know stay undecoded.
std::map<std::string, std::u32string> g_archiveAnswers;

bool recordingArchiveHook(const char* names, int32_t length, int32_t count, char32_t* output, int32_t capacity)
{
    std::vector<std::string> call;
    for (const char* at = names; at < names + length; at += call.back().size() + 1)
        call.emplace_back(at);
    EXPECT_EQ(static_cast<int32_t>(call.size()), count);
    g_archiveCalls.push_back(call);
    char32_t* out = output;
    for (const std::string& name : call) {
        const std::u32string answer = g_archiveAnswers.count(name) ? g_archiveAnswers[name] : U"";
        EXPECT_LT(out + answer.size(), output + capacity);
        out = std::copy(answer.begin(), answer.end(), out);
        *out++ = 0;
    }
    return true;
}

struct ArchiveHookScope {
    explicit ArchiveHookScope(std::map<std::string, std::u32string> answers)
    {
        g_archiveCalls.clear();
        g_archiveAnswers = std::move(answers);
        g_hookInputs.clear();
        g_pZipAutoConvertArchiveCallback = recordingArchiveHook;
        g_pZipAutoConvertStringCallback = recordingHook;
    }
    ~ArchiveHookScope()
    {
        g_pZipAutoConvertArchiveCallback = nullptr;
        g_pZipAutoConvertStringCallback = nullptr;
    }
};

// The archives of raw_name_archives.py, made once per test process.
std::string shellQuote(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

const std::string& rawNameArchives()
{
    static const std::string folder = [] {
        const std::string dir = makeScratchDir("raw-names");
        const std::string make = std::string(BRAMBOLE_FIXTURE_SCRIPTS "/raw_name_archives.py ") +
                                 shellQuote(BRAMBOLE_REFERENCE_7Z) + " " + shellQuote(dir);
        if (std::system(make.c_str()) != 0)
            throw std::runtime_error("raw_name_archives.py failed");
        return dir;
    }();
    return folder;
}

// The archives of byte_name_archives.py, made once per test process.
const std::string& byteNameArchives()
{
    static const std::string folder = [] {
        const std::string dir = makeScratchDir("byte-names");
        const std::string make =
            std::string(BRAMBOLE_FIXTURE_SCRIPTS "/byte_name_archives.py ") + shellQuote(dir) + " >/dev/null";
        if (std::system(make.c_str()) != 0)
            throw std::runtime_error("byte_name_archives.py failed");
        return dir;
    }();
    return folder;
}

// The names written below `root`, every level, relative and sorted, as bytes.
std::set<std::string> writtenTree(const std::string& root)
{
    std::set<std::string> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        paths.insert(std::filesystem::relative(entry.path(), root).string());
    return paths;
}

// The names the reference command writes extracting `archive` in a UTF-8 locale; none when it fails.
std::set<std::string> writtenByTheReference(const std::string& archive)
{
    const std::string theirs = makeScratchDir("reference");
    if (std::system(("LC_ALL=C.UTF-8 " + shellQuote(BRAMBOLE_REFERENCE_7Z) + " x -o" + shellQuote(theirs) + " " +
                     shellQuote(archive) + " >/dev/null")
                        .c_str()) != 0)
        return {};
    return writtenTree(theirs);
}

std::set<std::string> pathsOf(const ListRun& run)
{
    std::set<std::string> paths;
    for (const auto& item : run.items)
        paths.insert(item.path);
    return paths;
}

TEST(NameHook, GetsExactlyTheStoredBytesOfLegacyNames)
{
    const std::string archive = engineFixtures() + "/raw/legacy-names.zip";
    // Whatever the process locale, names are read with the thread's locale at "C".
    const locale_t utf8 = newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(0));
    const locale_t previous = utf8 ? uselocale(utf8) : static_cast<locale_t>(0);
    HookScope hook(true);
    const ListRun run = runEngineList({"l", "--", archive});
    if (utf8) {
        uselocale(previous);
        freelocale(utf8);
    }
    ASSERT_EQ(run.result, ZIP_RESULT_SUCCESS);
    const std::string gbk = "\xD6\xD0\xCE\xC4\xC3\xFB.txt";
    const std::string sjis = "\x93\xFA\x96\x7B\x8C\xEA.txt";
    // Every byte value counts as a byte: 0xFF is Windows-1251 "я".
    EXPECT_EQ(g_hookInputs, (std::vector<std::string>{gbk, sjis, "with-\xFF-byte.txt"}));
    // The decoded names replace the stored ones; ASCII and flagged UTF-8 names are untouched.
    EXPECT_EQ(pathsOf(run), (std::set<std::string>{"decoded-0", "decoded-5", "plain-ascii.txt",
                                                   "\xC3\x9Cn\xC3\xAF" "code-\xE5\x90\x8D.txt", "caf\xC3\xA9.txt"}));
}

// A name that nothing decodes keeps its stored bytes, listed as the bytes that extraction writes to
// disk (as the reference command does), so that the listed name finds its file: for a tar whose
// handler hands the bytes over as escapes, with no hook. A zip name without the UTF-8 flag that
// nothing decodes reads in code page 437, the zip format's own, whether the hook refuses it or there
// is no hook: listed and written alike, never as bytes.
TEST(NameHook, UndecodedNamesListAsTheyAreWritten)
{
    struct Case {
        const char* what;
        std::string archive;
        bool hook;
        std::string name;
        std::string spelt;  // the bytes of a name that keeps them, spelt "\xNN"
    };
    const Case cases[] = {
        {"zip, hook refuses", engineFixtures() + "/raw/legacy-names.zip", true,
         "\u2553\u2568\u256C\u2500\u251C\u221A.txt", ""},
        {"zip, no hook", rawNameArchives() + "/undecodable.zip", false, "\u00E0\u2591.txt", ""},
        {"tar, no hook", rawNameArchives() + "/undecodable.tar", false, "\xB0\xB1\xB2.txt", "\\xB0\\xB1\\xB2.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HookScope hook(false);
        if (!c.hook)
            g_pZipAutoConvertStringCallback = nullptr;
        const ListRun run = runEngineList({"l", "--", c.archive});
        ASSERT_EQ(run.result, ZIP_RESULT_SUCCESS);
        EXPECT_TRUE(pathsOf(run).count(c.name));
        const std::string out = makeScratchDir("undecoded");
        ASSERT_EQ(runEngine({"x", "-y", "-o" + out, "--", c.archive}), ZIP_RESULT_SUCCESS);
        EXPECT_TRUE(writtenTree(out).count(c.name));
        // The listed name selects its item, and so do kept bytes spelt out.
        for (const std::string& given : {c.name, c.spelt}) {
            if (given.empty())
                continue;
            const std::string one = makeScratchDir("undecoded-one");
            ASSERT_EQ(runEngine({"x", "-y", "-o" + one, "--", c.archive, given}), ZIP_RESULT_SUCCESS);
            EXPECT_EQ(writtenTree(one), std::set<std::string>{c.name}) << given;
        }
    }
}

// In a tar where one legacy name defeats every code page, only that name keeps its bytes: the
// names stored in UTF-8, and the UTF-8 folder that the legacy name sits in, read as UTF-8, with
// the archive hook that decodes nothing and with no hook at all.
TEST(NameHook, AnUndecodableNameLeavesTheUtf8NamesAlone)
{
    const std::string archive = rawNameArchives() + "/mixed-legacy.tar";
    const std::string deja = "d\xC3\xA9j\xC3\xA0.txt";
    const std::string cafe = "caf\xC3\xA9";
    for (const bool hook : {true, false}) {
        SCOPED_TRACE(hook);
        ArchiveHookScope hooks({});
        if (!hook) {
            g_pZipAutoConvertArchiveCallback = nullptr;
            g_pZipAutoConvertStringCallback = nullptr;
        }
        const ListRun run = runEngineList({"l", "--", archive});
        ASSERT_EQ(run.result, ZIP_RESULT_SUCCESS);
        EXPECT_EQ(pathsOf(run), (std::set<std::string>{deja, cafe, cafe + "/\xB0\xB1\xB2.txt"}));
        EXPECT_EQ(g_archiveCalls.size(), hook ? 1u : 0u);
        const std::string out = makeScratchDir("mixed-legacy");
        ASSERT_EQ(runEngine({"x", "-y", "-o" + out, "--", archive}), ZIP_RESULT_SUCCESS);
        EXPECT_EQ(writtenTree(out), (std::set<std::string>{deja, cafe, cafe + "/\xB0\xB1\xB2.txt"}));
    }
}

// Names the handler reads as real Unicode never reach a hook, whatever their letters and whatever the
// other names of the archive hold: Latin-1 letters only ("àéî" once came out as Cyrillic),
// characters outside the Basic Multilingual Plane, which handlers hand over as surrogate pairs and
// which must come out whole, and C1 controls beside Latin-1 letters ("a<U+0085>b", and "’" read as
// UTF-8 then as Latin-1), which once made every name of the archive count as bytes; and the UTF-8
// names of an ISO image, Joliet names read as UTF-16 and Rock Ridge names that the handler hands over
// byte by byte (they once came out as other letters), with C1 controls beside them in either tree,
// and in an ext file system.
// Listed and written as the reference command writes them.
TEST(NameHook, RealUnicodeNamesNeverReachTheHooks)
{
    struct Set {
        const char* stem;
        std::set<std::string> names;
        std::vector<const char*> kinds = {"7z", "zip", "tar"};
        // The file system's own items stay out of the comparison.
        std::vector<std::string> exclusions = {};
    };
    const std::set<std::string> c1Names = {"caf\xC3\xA9", "a\xC2\x85" "b", "it\xC3\xA2\xC2\x80\xC2\x99s.txt"};
    const std::set<std::string> isoNames = {"caf\xC3\xA9", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82.txt"};
    const Set sets[] = {
        {"unicode", {"\xC3\xA0\xC3\xA9\xC3\xAE", "\xC3\x86" "ble.txt", "x\xF0\x9F\x98\x80\xF0\x9D\x92\x9C.txt"}},
        {"c1", c1Names},
        {"rock-ridge", isoNames, {"iso"}},
        {"joliet", isoNames, {"iso"}},
        {"c1-rock-ridge", c1Names, {"iso"}},
        {"c1-joliet", c1Names, {"iso"}},
        {"c1", c1Names, {"img"}, {"-x![SYS]", "-x!lost+found"}},
    };
    for (const Set& set : sets) {
        for (const char* kind : set.kinds) {
            SCOPED_TRACE(std::string(set.stem) + "." + kind);
            ArchiveHookScope hooks({});
            const std::string archive = rawNameArchives() + "/" + set.stem + "." + kind;
            const auto command = [&](std::vector<std::string> args) {
                args.insert(args.end(), set.exclusions.begin(), set.exclusions.end());
                args.insert(args.end(), {"--", archive});
                return args;
            };
            const ListRun run = runEngineList(command({"l"}));
            ASSERT_EQ(run.result, ZIP_RESULT_SUCCESS);
            EXPECT_EQ(pathsOf(run), set.names);
            const std::string out = makeScratchDir("unicode");
            ASSERT_EQ(runEngine(command({"x", "-y", "-o" + out})), ZIP_RESULT_SUCCESS);
            EXPECT_EQ(writtenTree(out), set.names);
            EXPECT_TRUE(g_archiveCalls.empty());
            EXPECT_TRUE(g_hookInputs.empty());
            const std::string theirs = makeScratchDir("unicode-reference");
            std::string reference = "LC_ALL=C.UTF-8 " + shellQuote(BRAMBOLE_REFERENCE_7Z) + " x -o" + shellQuote(theirs);
            for (const std::string& argument : command({}))
                reference += " " + shellQuote(argument);
            ASSERT_EQ(std::system((reference + " >/dev/null").c_str()), 0);
            EXPECT_EQ(writtenTree(theirs), set.names);
        }
    }
}

// A zip that stores its names in UTF-8 without the UTF-8 flag reads as that text, also where one name
// holds a C1 control as text (every name of it once read in code page 437): with an archive hook that
// reads the names as UTF-8, C1 control and all, as the application's does; with one that reads the C1
// name as Latin-1 (a C1 control that is not the stored text is not taken: the name falls back to its
// UTF-8 text); with the one-name hook only, refusing; and with no hook. Listed and written as the
// reference command writes them.
TEST(NameHook, FlaglessUtf8ZipNamesReadAsTheirText)
{
    const std::string archive = byteNameArchives() + "/utf-8-c1.zip";
    const std::string deja = "d\xC3\xA9j\xC3\xA0";
    const std::set<std::string> names = {"caf\xC3\xA9.txt", "a\xC2\x85" "b.txt", "plain.txt", deja,
                                         deja + "/it\xC3\xA2\xC2\x80\xC2\x99s.txt"};
    const std::string c1Bytes = "a\xC2\x85" "b.txt";
    struct Hooks {
        const char* what;
        bool archiveHook;
        std::map<std::string, std::u32string> answers;
        bool nameHook;
    };
    const Hooks cases[] = {
        {"archive hook reading UTF-8", true,
         {{"caf\xC3\xA9.txt", U"caf\u00E9.txt"}, {c1Bytes, U"a\u0085b.txt"}, {deja, U"d\u00E9j\u00E0"},
          {deja + "/it\xC3\xA2\xC2\x80\xC2\x99s.txt", U"d\u00E9j\u00E0/it\u00E2\u0080\u0099s.txt"}},
         false},
        {"archive hook reading Latin-1", true, {{c1Bytes, U"a\u00C2\u0085b.txt"}}, false},
        {"one-name hook refusing", false, {}, true},
        {"no hook", false, {}, false},
    };
    for (const Hooks& c : cases) {
        SCOPED_TRACE(c.what);
        ArchiveHookScope hooks(c.answers);
        HookScope nameHook(false);
        if (!c.archiveHook)
            g_pZipAutoConvertArchiveCallback = nullptr;
        if (!c.nameHook)
            g_pZipAutoConvertStringCallback = nullptr;
        const ListRun run = runEngineList({"l", "--", archive});
        ASSERT_EQ(run.result, ZIP_RESULT_SUCCESS);
        EXPECT_EQ(pathsOf(run), names);
        const std::string out = makeScratchDir("flagless-utf8");
        ASSERT_EQ(runEngine({"x", "-y", "-o" + out, "--", archive}), ZIP_RESULT_SUCCESS);
        EXPECT_EQ(writtenTree(out), names);
        // The names go to the hooks as their stored bytes, the ASCII one left out.
        EXPECT_EQ(g_archiveCalls.size(), c.archiveHook ? 2u : 0u);
        EXPECT_EQ(g_hookInputs.size(), c.nameHook ? 8u : 0u);
    }
    EXPECT_EQ(writtenByTheReference(archive), names);
}

// A 7z made from files whose names are not UTF-8 stores each such byte as an escape code point:
// the name is Unicode text that gives the file's bytes back, as the reference command writes it,
// and is never guessed at by a hook (one code page for "café" in Latin-1 and a Windows-1251 name
// would spell one of them wrong).
TEST(NameHook, EscapedBytesOfA7zNameAreWrittenBackAsTheyWere)
{
    const std::string archive = rawNameArchives() + "/escaped.7z";
    const std::set<std::string> names = {"caf\xE9", "\xCF\xF0\xE8\xE2\xE5\xF2"};
    ArchiveHookScope hooks({});
    const ListRun run = runEngineList({"l", "--", archive});
    ASSERT_EQ(run.result, ZIP_RESULT_SUCCESS);
    EXPECT_EQ(pathsOf(run), names);
    const std::string out = makeScratchDir("escaped");
    ASSERT_EQ(runEngine({"x", "-y", "-o" + out, "--", archive}), ZIP_RESULT_SUCCESS);
    EXPECT_EQ(writtenTree(out), names);
    EXPECT_TRUE(g_archiveCalls.empty());
    EXPECT_TRUE(g_hookInputs.empty());
    EXPECT_EQ(writtenByTheReference(archive), names);
}

// The raw names of an archive go to the archive hook together, once per command, so that one
// decision decodes them all. In a tar they arrive as bytes again: the GBK folder "图片", whose bytes the
// handler read as UTF-8 "ͼƬ", goes with the file inside it whose bytes it had to escape.
TEST(NameHook, ArchiveHookDecodesAllRawNamesOfAnArchiveAtOnce)
{
    const std::string folder = "\xCD\xBC\xC6\xAC";
    const std::string file = folder + "/\xBA\xCF\xD3\xB0.jpg";
    ArchiveHookScope hooks({{folder, U"\u56FE\u7247"}, {file, U"\u56FE\u7247/\u5408\u5F71.jpg"}});
    const std::string archive = rawNameArchives() + "/gbk-folder.tar";
    const ListRun run = runEngineList({"l", "--", archive});
    ASSERT_EQ(run.result, ZIP_RESULT_SUCCESS);
    EXPECT_EQ(g_archiveCalls, (std::vector<std::vector<std::string>>{{folder, file}}));
    const std::string decodedFolder = "\xE5\x9B\xBE\xE7\x89\x87";
    const std::string decodedFile = decodedFolder + "/\xE5\x90\x88\xE5\xBD\xB1.jpg";
    EXPECT_EQ(pathsOf(run), (std::set<std::string>{decodedFolder, decodedFile, "plain.txt"}));

    const std::string out = makeScratchDir("gbk-folder");
    ASSERT_EQ(runEngine({"x", "-y", "-o" + out, "--", archive}), ZIP_RESULT_SUCCESS);
    EXPECT_EQ(g_archiveCalls.size(), 2u);
    EXPECT_EQ(writtenTree(out), (std::set<std::string>{decodedFolder, decodedFile, "plain.txt"}));
    // Chosen items are found by their decoded names.
    const std::string chosen = makeScratchDir("gbk-chosen");
    ASSERT_EQ(runEngine({"x", "-y", "-o" + chosen, "--", archive, decodedFile}), ZIP_RESULT_SUCCESS);
    EXPECT_EQ(writtenTree(chosen), (std::set<std::string>{decodedFolder, decodedFile}));
    EXPECT_TRUE(g_hookInputs.empty());
}

// cpio, ar, lha and cab mark no name as bytes: every name of byte units goes to the archive hook,
// though none holds a C1 control (KOI8-R), as the handler hands it over (lha and cab turn the CP932
// second byte 0x5C into "/"); so does a Rock Ridge name that is not UTF-8, while a UTF-8 one beside it
// stands. A name that the handler read as Unicode does not: a cab name with the UTF-8 attribute, a
// zip name taken from its Unicode Path field; a field whose check sum is of other bytes leaves the
// stored name, which does.
TEST(NameHook, NamesOfFormatsThatMarkNoneGoToTheArchiveHook)
{
    struct Case {
        std::string archive;
        std::vector<std::string> handed;
    };
    const std::string report = "\xEF\xD4\xDE\xA3\xD4";  // KOI8-R Отчёт
    const Case cases[] = {
        // A Rock Ridge name that is not UTF-8 beside one that is, which stands as UTF-8.
        {"legacy-rock-ridge.iso", {report + ".txt"}},
        {"koi8-r.cpio", {"\xE4\xCF\xCB\xD5\xCD\xC5\xCE\xD4\xD9/" + report + ".txt",
                         "\xD0\xD2\xC9\xD7\xC5\xD4 \xCD\xC9\xD2.txt"}},
        {"koi8-r.ar", {"\xCF\xD4\xDE\xA3\xD4.txt", "\xD0\xD2\xC9\xD7\xC5\xD4.txt"}},
        {"cp932-level0.lzh", {"\x95/\x82\xBE\x82\xE6/\x8A\xBF\x8E\x9A.txt", "\x83/\x83t\x83g.txt"}},
        {"cp932.cab", {"\x95/\x82\xBE\x82\xE6/\x8A\xBF\x8E\x9A.txt", "\x83/\x83t\x83g.txt"}},
        {"unicode-path.zip", {"Gr\x94\xE1" "e.txt", "\x8Erger.txt", "Se\xA4or.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        ArchiveHookScope hooks({});
        const std::string folder = c.archive.ends_with(".iso") ? rawNameArchives() : byteNameArchives();
        const ListRun run = runEngineList({"l", "--", folder + "/" + c.archive});
        ASSERT_EQ(run.result, ZIP_RESULT_SUCCESS);
        EXPECT_EQ(g_archiveCalls, (std::vector<std::vector<std::string>>{c.handed}));
        if (c.archive.ends_with(".iso")) {
            EXPECT_TRUE(pathsOf(run).count("caf\xC3\xA9"));
        }
    }
    // The names the handler read as Unicode stand as it read them.
    ArchiveHookScope hooks({});
    const ListRun run = runEngineList({"l", "--", byteNameArchives() + "/unicode-path.zip"});
    EXPECT_TRUE(pathsOf(run).count("R\xC3\xA9sum\xC3\xA9.txt"));
    EXPECT_TRUE(pathsOf(run).count("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82.txt"));
}

// Links name entries of their own archive in its code page: their targets follow the decoded names,
// so a hard link finds its file and a symbolic link points at it.
TEST(NameHook, LinkTargetsFollowTheDecodedNames)
{
    const std::string folder = "\xCD\xBC\xC6\xAC";  // GBK 图片
    const std::string file = "\xBA\xCF\xD3\xB0.jpg";  // GBK 合影.jpg
    ArchiveHookScope hooks({{folder + "/" + file, U"\u56FE\u7247/\u5408\u5F71.jpg"},
                            {folder + "/\xC1\xB4\xBD\xD3.jpg", U"\u56FE\u7247/\u94FE\u63A5.jpg"},
                            {folder + "/\xD3\xB2\xC1\xB4\xBD\xD3.jpg", U"\u56FE\u7247/\u786C\u94FE\u63A5.jpg"}});
    const std::string out = makeScratchDir("gbk-links");
    ASSERT_EQ(runEngine({"x", "-y", "-o" + out, "--", rawNameArchives() + "/gbk-links.tar"}), ZIP_RESULT_SUCCESS);
    const std::filesystem::path decodedFolder = std::filesystem::path(out) / "\xE5\x9B\xBE\xE7\x89\x87";
    const std::string decodedFile = "\xE5\x90\x88\xE5\xBD\xB1.jpg";
    EXPECT_EQ(std::filesystem::read_symlink(decodedFolder / "\xE9\x93\xBE\xE6\x8E\xA5.jpg"), decodedFile);
    EXPECT_TRUE(std::filesystem::equivalent(decodedFolder / "\xE7\xA1\xAC\xE9\x93\xBE\xE6\x8E\xA5.jpg",
                                            decodedFolder / decodedFile));
}

// A name too long for the one-name hook's buffer never reaches it; a zip name reads in code page 437.
TEST(NameHook, NamesTooLongForTheBufferAreNotHandedOver)
{
    HookScope hook(true);
    const ListRun run = runEngineList({"l", "--", engineFixtures() + "/raw/long-names.zip"});
    EXPECT_EQ(run.result, ZIP_RESULT_SUCCESS);
    EXPECT_TRUE(g_hookInputs.empty());
    std::string raw;
    for (int i = 0; i < 600; ++i)
        raw += "\u2591";
    EXPECT_TRUE(pathsOf(run).count(raw));
    EXPECT_TRUE(pathsOf(run).count(std::string(2000, 'n') + ".txt"));
}

TEST(NameHook, RawNameTest)
{
    struct Case {
        const char* what;
        std::wstring text;
        bool raw;
    };
    const Case cases[] = {
        {"ASCII", L"plain.txt", false},
        {"bytes 128..254", std::wstring{0xD6, 0xD0, L'.', L't'}, true},
        {"a unit of 255 (Windows-1251 \"я\")", std::wstring{0xD6, 0xFF}, true},
        {"a unit above 255", std::wstring{0xD6, 0x100}, false},
        {"Latin-1 beside a real Unicode unit", std::wstring{0xE9, 0x4E2D}, false},
        {"511 units fit", std::wstring(511, 0xB0), true},
        {"512 units do not", std::wstring(512, 0xB0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        char buffer[kZipNameBufferSize];
        int length = -1;
        EXPECT_EQ(brambole::engine::isNeedCheckCharset(c.text.data(), c.text.size(), buffer, sizeof buffer, length),
                  c.raw);
        EXPECT_EQ(length, c.raw ? static_cast<int>(c.text.size()) : 0);
    }
}

}  // namespace
