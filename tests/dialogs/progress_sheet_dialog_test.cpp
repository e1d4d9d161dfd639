#include "dialogs/alerts.h"
#include "dialogs/progress_sheet_dialog.h"
#include "support/progress_sheet_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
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
    ProgressSheetDialog* sheet = shownSheet(token);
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
    ProgressSheetDialog* sheet = shownSheet(token);
    ASSERT_NE(sheet, nullptr);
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
    ProgressSheetDialog* sheet = shownSheet(token);
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->cancelButton()->isVisible());
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_FALSE(globalIsUserCancelProgressBar());
    globalHideProgressBar(token);
}

TEST_F(ProgressSheetDialogTest, EscapeIsCancelWhenTheSheetOffersIt)
{
    const ProgressToken token = globalPopupProgressBar(QStringLiteral("a"), QStringLiteral("m"));
    ProgressSheetDialog* sheet = shownSheet(token);
    ASSERT_NE(sheet, nullptr);
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_TRUE(globalIsUserCancelProgressBar());
    globalHideProgressBar(token);
}

TEST_F(ProgressSheetDialogTest, AnOldJobsHideLeavesTheNewerSheetUp)
{
    const ProgressToken first = globalPopupProgressBar(QStringLiteral("one"), QStringLiteral("m"));
    QPointer<ProgressSheetDialog> firstSheet = shownSheet(first);
    ASSERT_TRUE(firstSheet);
    const ProgressToken second = globalPopupProgressBar(QStringLiteral("two"), QStringLiteral("m"));
    ProgressSheetDialog* secondSheet = shownSheet(second);
    ASSERT_NE(secondSheet, nullptr);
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
        // Past the moment after which the sheet would come: it still waits for the answer.
        QTest::qWait(2 * ProgressSheetDialogPresenter::kShowDelayMs);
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

namespace {

// Counts what comes up beside the watched window: shown windows and anything of a progress sheet.
class WindowWatch : public QObject {
public:
    explicit WindowWatch(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }
    ~WindowWatch() override { qApp->removeEventFilter(this); }

    int windowsShown = 0;
    int sheetEvents = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (qobject_cast<ProgressSheetDialog*>(watched))
            ++sheetEvents;
        if (event->type() == QEvent::Show && watched->isWidgetType() && watched != m_window
            && static_cast<QWidget*>(watched)->isWindow())
            ++windowsShown;
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_window;
};

// A job that ends within the moment its sheet waits puts up no window at all, and meanwhile the keys
// reach the window as they came, through the window system as a user's do. A job that follows one that
// ended so waits a moment of its own, not what was left of the moment before.
TEST_F(ProgressSheetDialogTest, AJobThatEndsWithinTheDelayPutsUpNoWindow)
{
    auto* field = new QLineEdit(&window);
    field->show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    WindowWatch watch(&window);
    constexpr int kDelay = ProgressSheetDialogPresenter::kShowDelayMs;
    // Well within the delay, which a coarse timer may end a twentieth early.
    constexpr int kWithin = kDelay * 4 / 5;

    // A job that runs for a fifth of the delay; true when it ended in time to judge, timed from outside
    // the event loop: on a machine too busy for that the round is played again.
    const auto shortJob = [&](const char* title, bool typing) {
        QElapsedTimer ran;
        ran.start();
        const ProgressToken token = globalPopupProgressBar(QString::fromLatin1(title), QStringLiteral("Extracting"));
        globalUpgradeProgressBar(30);
        if (typing) {
            QTest::keyClick(window.windowHandle(), 'a');
            QTest::keyClick(window.windowHandle(), 'b');
        }
        QTest::qWait(kDelay / 5);
        globalHideProgressBar(token);
        return ran.elapsed() < kWithin;
    };
    struct Case {
        const char* name;
        bool jobBefore;
    };
    for (const Case c : {Case{"alone", false}, Case{"after a job that ended", true}}) {
        SCOPED_TRACE(c.name);
        bool judged = false;
        for (int attempt = 0; attempt < 5 && !judged; ++attempt) {
            watch.windowsShown = watch.sheetEvents = 0;
            field->clear();
            bool timely = true;
            if (c.jobBefore) {
                timely = shortJob("first.zip", false);
                QTest::qWait(kDelay * 3 / 5 - kDelay / 5);
            }
            timely = shortJob("a.zip", true) && timely;
            // Past the moment the sheet would have come.
            QTest::qWait(2 * kDelay);
            if (!timely)
                continue;
            judged = true;
            EXPECT_EQ(field->text(), QStringLiteral("ab")) << "keys were held back";
            EXPECT_EQ(watch.windowsShown, 0);
            EXPECT_EQ(watch.sheetEvents, 0) << "a sheet was made";
        }
        EXPECT_TRUE(judged) << "the machine was too busy to end a job within " << kWithin << " ms";
    }
}

// A job that runs on past the delay gets its sheet, showing what the job stored meanwhile, and Cancel on
// it cancels the job.
TEST_F(ProgressSheetDialogTest, ASheetComesUpOnceItsJobRunsPastTheDelay)
{
    QElapsedTimer ran;
    ran.start();
    const ProgressToken token = globalPopupProgressBar(QStringLiteral("a.zip"), QStringLiteral("Extracting"));
    EXPECT_EQ(presenter.dialogFor(token), nullptr) << "shown at once";
    globalUpgradeProgressBar(40);
    globalUpgradeProgressBarTitle(QStringLiteral("b.zip"));

    ProgressSheetDialog* sheet = shownSheet(token);
    ASSERT_NE(sheet, nullptr);
    // A coarse timer may end up to a twentieth early.
    EXPECT_GE(ran.elapsed(), ProgressSheetDialogPresenter::kShowDelayMs * 19 / 20);
    EXPECT_EQ(sheet->titleLabel()->text(), QStringLiteral("b.zip"));
    EXPECT_EQ(sheet->messageLabel()->text(), QStringLiteral("Extracting"));
    EXPECT_EQ(sheet->progressBar()->value(), 40);
    ASSERT_TRUE(sheet->cancelButton()->isVisible());
    EXPECT_FALSE(globalIsUserCancelProgressBar());
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(globalIsUserCancelProgressBar());
    EXPECT_FALSE(sheet->isVisible());
    globalHideProgressBar(token);
}

}  // namespace
