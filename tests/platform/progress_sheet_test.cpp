/*
 * Drives the global progress sheet the way a job and the GUI do. globalPopupProgressBar opens a
 * sheet and returns its token, the upgrade calls and globalIsUserCancelProgressBar act on
 * whichever sheet is current, and globalHideProgressBar closes it only when given that sheet's
 * token. A RecordingPresenter installed by the fixture logs which tokens were dismissed, and with
 * no sheet open every call is ignored.
 */
#include "platform/progress_sheet.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using namespace platform;

struct RecordingPresenter : ProgressSheetPresenter {
    // Tokens in the order their sheets were shown and taken down.
    std::vector<ProgressToken> presented, dismissed;
    void present(const std::shared_ptr<GlobalProgressBarController>& s) override { presented.push_back(s->token()); }
    void dismiss(const std::shared_ptr<GlobalProgressBarController>& s) override { dismissed.push_back(s->token()); }
};

class ProgressSheetTest : public ::testing::Test {
protected:
    void SetUp() override { setProgressSheetPresenter(&presenter); }
    void TearDown() override
    {
        // Hides a sheet a test left open while the presenter is still installed, then uninstalls
        // the presenter, which is a fixture member destroyed with the fixture.
        if (auto s = currentProgressSheet())
            globalHideProgressBar(s->token());
        setProgressSheetPresenter(nullptr);
    }
    RecordingPresenter presenter;
};

TEST_F(ProgressSheetTest, WithoutSheetEverythingIsIgnored)
{
    globalUpgradeProgressBar(50);
    globalUpgradeProgressBar(50, QStringLiteral("m"));
    globalUpgradeProgressBarTitle(QStringLiteral("t"));
    // No sheet is open, so this token matches nothing and nothing is dismissed.
    globalHideProgressBar(12345);
    EXPECT_FALSE(globalIsUserCancelProgressBar());
    EXPECT_EQ(currentProgressSheet(), nullptr);
    EXPECT_TRUE(presenter.dismissed.empty());
}

TEST_F(ProgressSheetTest, PercentagesAreStoredAndClampedAt100)
{
    const ProgressToken token = globalPopupProgressBar(QStringLiteral("a.zip"), QStringLiteral("Extracting"));
    // Pairs of {given, stored}: anything above 100 is stored as 100, e.g. 250 becomes 100.
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {{0, 0}, {42, 42}, {100, 100}, {250, 100}};
    for (auto [given, stored] : cases) {
        SCOPED_TRACE(given);
        globalUpgradeProgressBar(given);
        EXPECT_EQ(currentProgressSheet()->snapshot().value, stored);
    }
    // The overload with a message clamps too: 300 is stored as 100 while the message is replaced.
    globalUpgradeProgressBar(300, QStringLiteral("next"));
    EXPECT_EQ(currentProgressSheet()->snapshot().value, 100u);
    EXPECT_EQ(currentProgressSheet()->snapshot().message, QStringLiteral("next"));
    globalUpgradeProgressBarTitle(QStringLiteral("b.zip"));
    EXPECT_EQ(currentProgressSheet()->snapshot().title, QStringLiteral("b.zip"));
    globalHideProgressBar(token);
    EXPECT_EQ(currentProgressSheet(), nullptr);
    EXPECT_EQ(presenter.dismissed, std::vector<ProgressToken>{token});
}

TEST_F(ProgressSheetTest, CancelHoldsUntilTheJobHidesItsSheet)
{
    const ProgressToken token = globalPopupProgressBar(QStringLiteral("t"), QStringLiteral("m"));
    globalUpgradeProgressBar(30);
    currentProgressSheet()->cancel();
    EXPECT_TRUE(globalIsUserCancelProgressBar());
    // Once cancelled, the sheet keeps its last value: 30 stays 30 instead of becoming 80.
    globalUpgradeProgressBar(80);  // a worker still reporting: dropped
    EXPECT_EQ(currentProgressSheet()->snapshot().value, 30u);
    EXPECT_TRUE(globalIsUserCancelProgressBar());
    globalHideProgressBar(token);
    // Hiding the sheet also clears the cancel flag, so the next job does not start cancelled.
    EXPECT_FALSE(globalIsUserCancelProgressBar());
}

TEST_F(ProgressSheetTest, SheetWithoutCancelCannotBeCancelled)
{
    // The third argument false makes a sheet whose cancel() has no effect.
    globalPopupProgressBar(QStringLiteral("t"), QStringLiteral("m"), false);
    currentProgressSheet()->cancel();
    EXPECT_FALSE(globalIsUserCancelProgressBar());
}

TEST_F(ProgressSheetTest, AnOldJobsHideNeverClosesANewerSheet)
{
    const ProgressToken first = globalPopupProgressBar(QStringLiteral("one"), QStringLiteral("m"));
    currentProgressSheet()->cancel();
    // Opening a second sheet dismisses the first, even though the first was cancelled and never
    // hidden by its job.
    const ProgressToken second = globalPopupProgressBar(QStringLiteral("two"), QStringLiteral("m"));
    ASSERT_NE(first, second);
    // The new sheet starts uncancelled; the first one was taken down when the second came.
    EXPECT_FALSE(globalIsUserCancelProgressBar());
    EXPECT_EQ(presenter.dismissed, std::vector<ProgressToken>{first});

    // The first token no longer matches the current sheet, so this hide is ignored and the
    // dismissal count stays at one.
    globalHideProgressBar(first);
    ASSERT_NE(currentProgressSheet(), nullptr);
    EXPECT_EQ(currentProgressSheet()->token(), second);
    EXPECT_EQ(presenter.dismissed.size(), 1u);

    globalHideProgressBar(second);
    EXPECT_EQ(currentProgressSheet(), nullptr);
}

TEST_F(ProgressSheetTest, WorkersFeedTheSheetWhileTheGuiThreadReadsIt)
{
    const ProgressToken token = globalPopupProgressBar(QStringLiteral("t"), QStringLiteral("m"));
    std::vector<std::thread> workers;
    // Four workers each report 0 through 100 while this thread reads snapshots; no snapshot may
    // exceed 100, and because every worker's last report is 100 the final value is 100.
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([w] {
            for (std::uint32_t i = 0; i <= 100; ++i) {
                globalUpgradeProgressBar(i, QStringLiteral("worker %1").arg(w));
                globalUpgradeProgressBarTitle(QStringLiteral("title %1").arg(i));
                (void)globalIsUserCancelProgressBar();
            }
        });
    for (int i = 0; i < 1000; ++i) {
        const auto s = currentProgressSheet()->snapshot();
        ASSERT_LE(s.value, 100u);
    }
    for (auto& t : workers)
        t.join();
    EXPECT_EQ(currentProgressSheet()->snapshot().value, 100u);
    globalHideProgressBar(token);
}

}  // namespace
