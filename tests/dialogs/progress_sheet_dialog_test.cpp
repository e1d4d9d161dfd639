#include "dialogs/alerts.h"
#include "dialogs/progress_sheet_dialog.h"
#include "support/progress_sheet_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using platform::currentProgressSheet;

using ProgressSheetDialogTest = brambole::test::ProgressSheetFixture;

TEST_F(ProgressSheetDialogTest, SheetShowsItsTextsAtOnceAndProducersOnTheNextRedraw)
{
    const ProgressToken token = globalPopupProgressBar(QStringLiteral("<b>a.zip</b>"), QStringLiteral("Extracting"));
    ProgressSheetDialog* sheet = presenter.dialogFor(token);
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->parentWidget(), &window);
    EXPECT_EQ(sheet->titleLabel()->text(), QStringLiteral("<b>a.zip</b>"));
    EXPECT_EQ(sheet->titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(sheet->messageLabel()->text(), QStringLiteral("Extracting"));
    EXPECT_EQ(sheet->progressBar()->value(), 0);
    EXPECT_TRUE(sheet->cancelButton()->isVisible());
    // The title, the message and the bar: nothing else is written on the sheet.
    EXPECT_EQ(sheet->findChildren<QLabel*>().size(), 2);

    globalUpgradeProgressBar(40);
    globalUpgradeProgressBarTitle(QStringLiteral("b.zip"));
    // Producers only store; the sheet's own timer shows the values.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->progressBar()->value() == 40; }, 5000));
    EXPECT_EQ(sheet->titleLabel()->text(), QStringLiteral("b.zip"));

    // The job ends: the bar is full just before the sheet goes.
    QPointer<ProgressSheetDialog> alive(sheet);
    globalHideProgressBar(token);
    ASSERT_TRUE(alive);
    EXPECT_EQ(sheet->progressBar()->value(), 100);
    EXPECT_EQ(sheet->controller()->snapshot().value, 40u);  // only the bar is filled
    EXPECT_FALSE(sheet->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
}

TEST_F(ProgressSheetDialogTest, CancelRecordsTheRequestAndTakesTheSheetDown)
{
    const ProgressToken token = globalPopupProgressBar(QStringLiteral("a.zip"), QStringLiteral("m"));
    ProgressSheetDialog* sheet = presenter.dialogFor(token);
    globalUpgradeProgressBar(30);
    sheet->timerHandle();
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(globalIsUserCancelProgressBar());
    EXPECT_EQ(sheet->progressBar()->value(), 30);  // no jump to 100 after a cancel
    globalHideProgressBar(token);
    EXPECT_FALSE(globalIsUserCancelProgressBar());
}

TEST_F(ProgressSheetDialogTest, WithoutCancelNeitherButtonNorEscapeStopsTheJob)
{
    const ProgressToken token = globalPopupProgressBar(QStringLiteral("folder"), QStringLiteral("Loading"), false);
    ProgressSheetDialog* sheet = presenter.dialogFor(token);
    EXPECT_FALSE(sheet->cancelButton()->isVisible());
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_FALSE(globalIsUserCancelProgressBar());
    globalHideProgressBar(token);
}

TEST_F(ProgressSheetDialogTest, EscapeIsCancelWhenTheSheetOffersIt)
{
    const ProgressToken token = globalPopupProgressBar(QStringLiteral("a"), QStringLiteral("m"));
    QTest::keyClick(presenter.dialogFor(token), Qt::Key_Escape);
    EXPECT_TRUE(globalIsUserCancelProgressBar());
    globalHideProgressBar(token);
}

TEST_F(ProgressSheetDialogTest, AnOldJobsHideLeavesTheNewerSheetUp)
{
    const ProgressToken first = globalPopupProgressBar(QStringLiteral("one"), QStringLiteral("m"));
    QPointer<ProgressSheetDialog> firstSheet = presenter.dialogFor(first);
    const ProgressToken second = globalPopupProgressBar(QStringLiteral("two"), QStringLiteral("m"));
    ProgressSheetDialog* secondSheet = presenter.dialogFor(second);
    // The first job never hid its sheet; it does not stay behind on the window.
    EXPECT_TRUE(!firstSheet || !firstSheet->isVisible());
    globalHideProgressBar(first);
    EXPECT_TRUE(secondSheet->isVisible());
    globalHideProgressBar(second);
    EXPECT_FALSE(secondSheet->isVisible());
}

}  // namespace

namespace {

// A sheet asked for while an alert waits for its answer stands back until the alert is answered: shown over
// the alert it would block it, and the keys with it. A job that ends meanwhile shows no sheet at all.
TEST_F(ProgressSheetDialogTest, ASheetWaitsForTheAlertThatIsUp)
{
    struct Case {
        const char* name;
        bool jobEndsFirst;
    };
    for (const Case c : {Case{"the job runs on", false}, Case{"the job ends first", true}}) {
        SCOPED_TRACE(c.name);
        QMessageBox* alert = globalPopupAlertMessageInSheetModal(&window, QStringLiteral("Something failed."));
        ASSERT_TRUE(alert->isVisible());
        const ProgressToken token = globalPopupProgressBar(QStringLiteral("folder"), QStringLiteral("Loading"), false);
        EXPECT_EQ(presenter.dialogFor(token), nullptr);
        if (c.jobEndsFirst)
            globalHideProgressBar(token);
        QTest::keyClick(alert, Qt::Key_Return);
        if (c.jobEndsFirst) {
            QCoreApplication::processEvents();
            EXPECT_EQ(presenter.dialogFor(token), nullptr);
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return presenter.dialogFor(token) != nullptr; }, 5000));
            EXPECT_TRUE(presenter.dialogFor(token)->isVisible());
            globalHideProgressBar(token);
        }
    }
}

}  // namespace
