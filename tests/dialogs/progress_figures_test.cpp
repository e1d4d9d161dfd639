/*
 * Checks the progress figures text, the time-left text and the running time-left estimate, then
 * checks that a shown progress sheet writes the same figures. The fixture pins a United States
 * English locale for each test and puts the system one back afterwards, because the expected texts
 * carry that locale's number format and unit words. The sheet test uses the sheet fixture instead,
 * so it pins and restores the locale itself.
 */
#include "dialogs/progress_figures.h"
#include "dialogs/progress_sheet_dialog.h"
#include "support/progress_sheet_fixture.h"

#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using platform::ProgressCounters;

class ProgressFiguresTest : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

TEST_F(ProgressFiguresTest, CounterStatesReadAsShareSizesAndTimeLeft)
{
    // Sizes count in powers of 1000, as the expected kB, MB, GB and EB texts do.
    constexpr std::uint64_t GB = 1000ull * 1000 * 1000;
    struct Case {
        ProgressCounters counters;
        std::optional<std::int64_t> secondsLeft;
        const char* text;
    };
    // The share is cut down, not rounded: 1.2 GB of 2.8 GB is 42.86%, which reads as 42%. A count
    // past its total reads as 100% and as the total itself. Without a total, neither a share nor a
    // time left is written.
    const Case cases[] = {
        {{0, 0, true, {}}, std::nullopt, ""},                        // nothing counted yet
        {{0, 0, true, {}}, 30, ""},                                  // no total: no estimate either
        {{0, 2 * GB, true, {}}, std::nullopt, "0% · 0 bytes of 2.0 GB"},
        {{1200 * 1000 * 1000ull, 2800 * 1000 * 1000ull, true, {}}, 75, "42% · 1.2 GB of 2.8 GB · About a minute left"},
        {{999, 1000, true, {}}, 3, "99% · 999 bytes of 1.0 kB · A few seconds left"},
        {{5, 4, true, {}}, std::nullopt, "100% · 4 bytes of 4 bytes"},  // a count past its total
        {{50, 200, false, {}}, 42, "25% · About 40 seconds left"},      // items of a listing: no sizes
        // A product past 64 bits still gives the share.
        {{4000ull * 1000 * 1000 * 1000 * 1000 * 1000, 8000ull * 1000 * 1000 * 1000 * 1000 * 1000, true, {}}, 7500,
         "50% · 4.0 EB of 8.0 EB · About 2 h 5 min left"},
        {{1, 3, true, {}}, 20 * 60, "33% · 1 byte of 3 bytes · About 20 minutes left"},
    };
    // The streamed counts tell which case failed.
    for (const Case& c : cases)
        EXPECT_EQ(progressFiguresText(c.counters, c.secondsLeft), QString::fromUtf8(c.text))
            << c.counters.completed << " of " << c.counters.total;
}

TEST_F(ProgressFiguresTest, TimeLeftRoundsToWhatAPersonReads)
{
    // Under 10 seconds reads as a few seconds. Up to 54 seconds the count goes to the nearest ten,
    // half up, so 15 gives 20. Up to 89 seconds it is a minute, then whole minutes to the nearest,
    // half up, so 90 gives 2. From an hour on, it reads as hours and minutes.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "A few seconds left"},         {9, "A few seconds left"},       {14, "About 10 seconds left"},
        {15, "About 20 seconds left"},     {54, "About 50 seconds left"},   {55, "About a minute left"},
        {89, "About a minute left"},       {90, "About 2 minutes left"},    {59 * 60 + 29, "About 59 minutes left"},
        {3600, "About 1 h 0 min left"},   {26 * 3600 + 60, "About 26 h 1 min left"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(timeLeftText(seconds), QString::fromUtf8(text)) << seconds;
}

TEST_F(ProgressFiguresTest, EstimateWaitsForSteadyCountingAndStartsAgainWithEachCommand)
{
    // Each add gives the elapsed milliseconds, the count done and the total, in that order.
    TimeLeftEstimate estimate;
    EXPECT_FALSE(estimate.secondsLeft());
    estimate.add(0, 0, 1000);
    estimate.add(1000, 100, 1000);
    EXPECT_FALSE(estimate.secondsLeft()) << "too early to tell";
    // One second of counting gave no estimate; four seconds do.
    estimate.add(4000, 400, 1000);
    ASSERT_TRUE(estimate.secondsLeft());
    EXPECT_EQ(*estimate.secondsLeft(), 6);  // 100 per second, 600 to go

    // The next archive: the engine counts from 0 against a new total.
    estimate.add(4250, 10, 5000);
    // Right after the restart there is no estimate, although the old rate was known.
    EXPECT_FALSE(estimate.secondsLeft());
    estimate.add(7250, 310, 5000);
    // 300 were done in the 3000 ms since the restart, so 4690 to go at 100 per second is 46.9,
    // which reads as 47.
    EXPECT_EQ(estimate.secondsLeft().value_or(-1), 47);  // 100 per second, 4690 to go

    // A stall with nothing done tells nothing; the work done tells nothing more to wait for.
    TimeLeftEstimate stalled;
    stalled.add(0, 0, 1000);
    // Nine seconds with nothing done give no rate to divide by.
    stalled.add(9000, 0, 1000);
    EXPECT_FALSE(stalled.secondsLeft());
    // Everything done leaves nothing to estimate.
    stalled.add(12000, 1000, 1000);
    EXPECT_FALSE(stalled.secondsLeft());
}

using ProgressSheetFiguresTest = brambole::test::ProgressSheetFixture;

TEST_F(ProgressSheetFiguresTest, SheetShowsTheCountersOfTheJobAndTheItemItWorksOn)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const ProgressToken token = globalPopupProgressBar(QStringLiteral("big.7z"), QStringLiteral("Extracting"));
    ProgressSheetDialog* sheet = presenter.dialogFor(token);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->figuresLabel()->text(), QString()) << "nothing counted yet";

    globalUpgradeProgressBar(55);
    // The item path carries markup. It must reach the item label as literal text, and whole in its
    // tooltip.
    globalUpgradeProgressCounters({500 * 1000, 1000 * 1000, true, QStringLiteral("photos/<b>2024</b>/a.jpg")});
    // The sheet shows stored values on its own timer, so the test waits for the label to fill
    // rather than reading it at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->figuresLabel()->text().isEmpty(); }, 5000));
    EXPECT_EQ(sheet->figuresLabel()->text(), QStringLiteral("50% · 500.0 kB of 1.0 MB"));
    EXPECT_EQ(sheet->progressBar()->value(), 50) << "the bar and the figures tell one share";
    EXPECT_EQ(sheet->itemLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(sheet->itemLabel()->toolTip(), QStringLiteral("photos/<b>2024</b>/a.jpg"));
    globalHideProgressBar(token);
    // Puts back the system locale pinned at the start.
    QLocale::setDefault(QLocale::system());
}

}  // namespace
