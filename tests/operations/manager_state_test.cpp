/*
 * Tests ZipManager state outside a single job: the progress percent from the engine counters in
 * g_sZipResult, the mapping of engine result codes, the one shared instance, the cancel flags and
 * the recorded start time.
 */
#include "engine/zip_engine.h"
#include "operations/zip_manager.h"
#include "ops_fixtures.h"
#include "ops_fixtures_jobs.h"

#include <gtest/gtest.h>

TEST(ZipManagerState, CompletedPercentFollowsTheEngineCounters)
{
    struct Case {
        uint64_t completed, total;
        uint32_t percent;
    };
    // The expected values follow 10 + completed * 100 / total in integer division, capped at 90: 1
    // of 3 gives 10 + 33 = 43, and 799 of 1000 gives 10 + 79 = 89.
    const Case cases[] = {
        {0, 0, 0},          {12345, 0, 0},      // no total yet: 0, never a division
        {0, 1000, 10},      {1, 3, 43},         {799, 1000, 89},
        {800, 1000, 90},    {1000, 1000, 90},   {1500, 1000, 90},  // capped: the sheet never shows 100
        {UINT64_MAX, UINT64_MAX, 90},           // a product that would wrap in 64 bits
        {UINT64_MAX / 2, UINT64_MAX, 59},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.completed << " of " << c.total);
        EXPECT_EQ(ZipManager::completedPercent(c.completed, c.total), c.percent);
    }

    // getCompletedPercent reads the global counters, so 1 of 3 again gives 43, and a total of 0
    // gives 0 although 1 is completed.
    g_sZipResult.dwTotalSize = 3;
    g_sZipResult.dwCompletedSize = 1;
    EXPECT_EQ(ZipManager::share().getCompletedPercent(), 43u);
    g_sZipResult.dwTotalSize = 0;
    EXPECT_EQ(ZipManager::share().getCompletedPercent(), 0u);
}

TEST(ZipManagerState, EngineCodesMapToApplicationResults)
{
    struct Case {
        uint32_t engine;
        AppResultCode app;
    };
    // Only 0, 1, 7, 8 and 10 have their own results; every other code here, 12 included, maps to
    // E_FAILED.
    const Case cases[] = {
        {0, AppResultCode::SUCCESS},   {1, AppResultCode::E_USER_CANCEL}, {10, AppResultCode::E_PASSWORD},
        {7, AppResultCode::E_NOT_ARCHIVE}, {8, AppResultCode::E_MEMORY}, {12, AppResultCode::E_FAILED},
        {2, AppResultCode::E_FAILED},  {3, AppResultCode::E_FAILED},      {255, AppResultCode::E_FAILED},
        {UINT32_MAX, AppResultCode::E_FAILED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.engine);
        EXPECT_EQ(ZipManager::convertZipResultCode(c.engine), c.app);
    }
}

TEST(ZipManagerState, OneInstanceForEveryThread)
{
    ZipManager* seen[4] = {};
    std::thread threads[4];
    for (int i = 0; i < 4; ++i)
        threads[i] = std::thread([&seen, i] { seen[i] = &ZipManager::share(); });
    for (auto& t : threads)
        t.join();
    for (ZipManager* m : seen)
        EXPECT_EQ(m, &ZipManager::share());
}

TEST(ZipManagerState, CancelWhileIdleSetsBothFlagsUntilTheNextJob)
{
    ZipManager& manager = ZipManager::share();
    ASSERT_FALSE(manager.isWork());
    manager.userCancelWork();
    EXPECT_TRUE(manager.isUserCancelWork());
    EXPECT_TRUE(g_bCancelZipProcess.load());
    // The global flag is cleared by hand so later jobs in this process do not see a cancel.
    g_bCancelZipProcess = false;
}

// The start time is the manager's creation until a job starts, then that job's start; an idle manager
// keeps the last one.
TEST(ZipManagerState, StartWorkTimeIsWhenTheLastJobStarted)
{
    opstest::JobTest job;
    ZipManager& manager = ZipManager::share();
    EXPECT_LE(manager.getStartWorkTime(), QDateTime::currentDateTime());
    const QString missing = opstest::scratchDir("start-time") + QStringLiteral("/missing.zip");
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const QDateTime before = QDateTime::currentDateTime();
        // A job on a missing archive still records its start, so each run moves the start time
        // forward.
        job.test(missing);
        const QDateTime started = manager.getStartWorkTime();
        EXPECT_GE(started, before);
        EXPECT_LE(started, QDateTime::currentDateTime());
        EXPECT_FALSE(manager.isWork());
        EXPECT_EQ(manager.getStartWorkTime(), started);
    }
}
