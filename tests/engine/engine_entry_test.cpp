#include "engine/zip_engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds a writable argument vector, as the application does for every command.
class ArgVector {
public:
    ArgVector(std::initializer_list<std::string> args) : m_storage(args)
    {
        for (auto& s : m_storage)
            m_pointers.push_back(s.data());
    }
    int count() const { return static_cast<int>(m_pointers.size()); }
    char** data() { return m_pointers.data(); }

private:
    std::vector<std::string> m_storage;
    std::vector<char*> m_pointers;
};

TEST(EngineEntry, ProgramNameAloneShowsUsageAndSucceeds)
{
    ArgVector args{"7z"};
    ZipSetCancelProcess();  // a flag left over from before the command is cleared at its start
    EXPECT_EQ(ZipExecuteCommand(args.count(), args.data()), ZIP_RESULT_SUCCESS);
    EXPECT_EQ(ZipIsNeedCancelProcess(), 0);
    EXPECT_EQ(g_sZipResult.iResult.load(), 0);
}

// "-bso0" silences the output of its own command only: the usage text of "-h" too. The information
// tables are written to standard output when the output is silenced.
TEST(EngineEntry, OutputSwitchHoldsForItsCommand)
{
    const struct {
        std::initializer_list<std::string> args;
        bool writes;
    } cases[] = {
        {{"7z", "-h", "-bso0"}, false},
        {{"7z", "-h"}, true},
        {{"7z", "-bso0", "-?"}, false},
        {{"7z", "i", "-bso0"}, true},
        {{"7z", "b", "1", "-md16", "-mmt1", "-bso0"}, true},  // the benchmark's table, as the information's
        {{"7z"}, true},
    };
    for (const auto& c : cases) {
        ArgVector args(c.args);
        SCOPED_TRACE(args.data()[args.count() - 1]);
        testing::internal::CaptureStdout();
        EXPECT_EQ(ZipExecuteCommand(args.count(), args.data()), ZIP_RESULT_SUCCESS);
        EXPECT_EQ(!testing::internal::GetCapturedStdout().empty(), c.writes);
    }
}

TEST(EngineEntry, CancelFlagIsVisibleUntilTheNextCommand)
{
    EXPECT_EQ(ZipIsNeedCancelProcess(), 0);
    ZipSetCancelProcess();
    EXPECT_EQ(ZipIsNeedCancelProcess(), 1);
    ZipBeginCommand();
    EXPECT_EQ(ZipIsNeedCancelProcess(), 0);
}

// Test7Zip only says that the library answers: whatever the engine's state, it neither reads nor
// changes it.
TEST(EngineEntry, Test7ZipAnswersOneAndLeavesTheEngineAlone)
{
    for (const bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled);
        if (cancelled)
            ZipSetCancelProcess();
        g_sZipResult.iResult = 7;
        EXPECT_EQ(Test7Zip(), 1);
        EXPECT_EQ(ZipIsNeedCancelProcess(), cancelled ? 1 : 0);
        EXPECT_EQ(g_sZipResult.iResult.load(), 7);
        ZipBeginCommand();
    }
}

}  // namespace
