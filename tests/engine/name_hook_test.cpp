#include "engine_fixtures.h"

#include "engine/item_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <locale.h>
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
    EXPECT_EQ(g_hookInputs, (std::vector<std::string>{gbk, sjis}));
    // The decoded names replace the stored ones; ASCII, flagged UTF-8 and 0xFF names are untouched.
    EXPECT_EQ(pathsOf(run), (std::set<std::string>{"decoded-0", "plain-ascii.txt", "\xC3\x9Cn\xC3\xAF" "code-\xE5\x90\x8D.txt",
                                                   "caf\xC3\xA9.txt", "with-\xC3\xBF-byte.txt"}));
}

TEST(NameHook, AnsweringFalseKeepsTheNameAsRead)
{
    HookScope hook(false);
    const ListRun run = runEngineList({"l", "--", engineFixtures() + "/raw/legacy-names.zip"});
    EXPECT_EQ(g_hookInputs.size(), 2u);
    // One character per stored byte.
    EXPECT_TRUE(pathsOf(run).count("\xC3\x96\xC3\x90\xC3\x8E\xC3\x84\xC3\x83\xC3\xBB.txt"));
}

TEST(NameHook, NamesTooLongForTheBufferStayUndecoded)
{
    HookScope hook(true);
    const ListRun run = runEngineList({"l", "--", engineFixtures() + "/raw/long-names.zip"});
    EXPECT_EQ(run.result, ZIP_RESULT_SUCCESS);
    EXPECT_TRUE(g_hookInputs.empty());
    std::string raw;
    for (int i = 0; i < 600; ++i)
        raw += "\xC2\xB0";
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
        {"a unit of 255", std::wstring{0xD6, 0xFF}, false},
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
