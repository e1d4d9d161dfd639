/*
 * Checks how ProgressTimer links a FakeJob to the global progress sheet. Each timerHandle call is
 * one tick: while the job's working flag is set, the tick copies its percent into the sheet, and
 * after a cancel click on the sheet it forwards the cancel to the job. Most tests call timerHandle
 * directly so they control exactly when ticks happen. The last test starts the real timer instead
 * and lets the event loop drive it.
 */
#include "fake_job.h"

#include "dialogs/progress_sheet_dialog.h"
#include "operations/zip_manager.h"
#include "shell/progress_timer.h"
#include "support/progress_sheet_fixture.h"

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <thread>

namespace {

using platform::currentProgressSheet;

class ProgressTimerTest : public brambole::test::ProgressSheetFixture {
protected:
    // Declared before timer, which keeps its address, so the job is built first and destroyed
    // last.
    FakeJob job;
    ProgressTimer timer{&job};
};

TEST_F(ProgressTimerTest, IdleTicksChangeNothing)
{
    const ProgressToken token = globalPopupProgressBar(QStringLiteral("folder"), QStringLiteral("Loading"), false);
    globalUpgradeProgressBar(37);
    job.percent = 60;
    // The job is not working, so this tick must leave the sheet at the 37 set above even though
    // the job now reports 60.
    timer.timerHandle();
    EXPECT_EQ(currentProgressSheet()->snapshot().value, 37u);
    EXPECT_EQ(job.cancelCalls, 0);
    globalHideProgressBar(token);
}

TEST_F(ProgressTimerTest, RunningJobFeedsItsPercentageIntoTheSheet)
{
    const ProgressToken token = globalPopupProgressBar(QStringLiteral("a.zip"), QStringLiteral("Extracting"));
    job.working = true;
    // The job's counters as the operations manager turns them into the share it reports.
    const struct {
        std::uint64_t completed, total;
        std::uint32_t fed;
    } rows[] = {{0, 0, 0}, {0, 1000, 10}, {500, 1000, 60}, {1000, 1000, 90}};
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.completed << " of " << r.total);
        job.percent = ZipManager::completedPercent(r.completed, r.total);
        timer.timerHandle();
        EXPECT_EQ(currentProgressSheet()->snapshot().value, r.fed);
    }
    // And the sheet shows it on its next redraw.
    ProgressSheetDialog* sheet = shownSheet(token);
    ASSERT_NE(sheet, nullptr);
    // The snapshot changes at once, but the bar only changes when it is redrawn, so the value is
    // polled for up to five seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->progressBar()->value() == 90; }, 5000));
    job.working = false;
    globalHideProgressBar(token);
}

TEST_F(ProgressTimerTest, CancelReachesTheEngineOnTheNextTick)
{
    job.working = true;
    job.percent = 40;
    const ProgressToken token = globalPopupProgressBar(QStringLiteral("big.7z"), QStringLiteral("Extracting"));
    ProgressSheetDialog* sheet = shownSheet(token);
    ASSERT_NE(sheet, nullptr);
    // A worker that runs until the engine's cancel flag stops it, then hides its own sheet.
    std::atomic<bool> hidden{false};
    // The worker spins until the job's cancel flag is set. It then queues the hide onto qApp,
    // because the sheet belongs to the GUI thread.
    std::thread worker([&] {
        while (!job.engineCancel)
            std::this_thread::yield();
        job.working = false;
        QMetaObject::invokeMethod(qApp, [&] {
            globalHideProgressBar(token);
            hidden = true;
        }, Qt::QueuedConnection);
    });
    // Without a click, a tick of a working job must not ask the job to cancel.
    timer.timerHandle();
    EXPECT_EQ(job.cancelCalls, 0);
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    timer.timerHandle();  // one tick after the click
    EXPECT_EQ(job.cancelCalls, 1);
    EXPECT_TRUE(job.engineCancel);
    // Ticks until the job has ended repeat the request without harm.
    timer.timerHandle();
    // At least one cancel, since extra ticks may repeat the request while the worker has not yet
    // stopped.
    EXPECT_GE(job.cancelCalls, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return hidden.load(); }, 10000));
    worker.join();
    EXPECT_EQ(currentProgressSheet(), nullptr);
    const int calls = job.cancelCalls;
    // Once the sheet is gone, another tick must not add a cancel call.
    timer.timerHandle();
    EXPECT_EQ(job.cancelCalls, calls);
}

TEST_F(ProgressTimerTest, TheRunningTimerForwardsTheCancelByItself)
{
    job.working = true;
    const ProgressToken token = globalPopupProgressBar(QStringLiteral("big.7z"), QStringLiteral("Extracting"));
    // From here the timer ticks by itself, and qWaitFor processes events so those ticks actually
    // run.
    timer.start();
    ProgressSheetDialog* sheet = shownSheet(token);
    ASSERT_NE(sheet, nullptr);
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return job.engineCancel.load(); }, 10000));
    job.working = false;
    globalHideProgressBar(token);
}

}  // namespace
