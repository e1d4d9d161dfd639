#include "engine_fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace brambole::test;

// Damaged and oversized archives end with a clean result code; the sanitizer build runs the same
// cases and fails on any memory fault or leak.
TEST(HostileInput, DamagedArchivesEndCleanly)
{
    const std::string raw = engineFixtures() + "/raw";
    int cases = 0;
    for (const auto& entry : std::filesystem::directory_iterator(raw)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".truncated") == std::string::npos && name.find(".flipped") == std::string::npos)
            continue;
        SCOPED_TRACE(name);
        ++cases;
        for (const char* command : {"l", "i"}) {
            const ListRun run = runEngineList({command, "--", entry.path().string()});
            EXPECT_TRUE(run.result == ZIP_RESULT_SUCCESS || run.result == ZIP_RESULT_FAILED) << run.result;
        }
    }
    EXPECT_GE(cases, 12);
}

TEST(HostileInput, DeepAndLongNamesListWhole)
{
    const ListRun deep = runEngineList({"l", "--", engineFixtures() + "/raw/deep.zip"});
    EXPECT_EQ(deep.result, ZIP_RESULT_SUCCESS);
    ASSERT_EQ(deep.items.size(), 2u);
    std::string expected;
    for (int i = 0; i < 10000; ++i)
        expected += "d/";
    EXPECT_EQ(deep.items[1].path, expected + "f.txt");
}

}  // namespace
