// What the user starts from the toolbar while a job of a moment holds the engine (an entry read for the
// preview, its sheet not up yet) waits for that job and then runs, with what was selected at the click;
// it does not meet the refusal meant for a job the user can see.

#include "dialogs/folder_panel_picker.h"
#include "dialogs/open_panel_ex.h"
#include "dialogs/progress_sheet_dialog.h"
#include "operations/extract_launchers.h"
#include "operations/launcher_services.h"
#include "shell/toolbar_launchers.h"
#include "support/held_job.h"
#include "support/shown_dialogs.h"
#include "window_fixture.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>

namespace {

using brambole::test::HeldJob;
using brambole::test::shownDialog;
using brambole::test::shownDialogs;

// The folder with entries.zip shown and chosen, the toolbar's default extraction next to the archive,
// nothing revealed or notified.
class ToolbarWaitsForUnseenJob : public window_test::HostedWindowTest {
protected:
    void SetUp() override
    {
        HostedWindowTest::SetUp();
        m_launchers = toolbarLaunchers();
        _G_.sUncompressConfig.iSaveWay = SaveWay::sameToSource;
        _G_.sUncompressConfig.bShowInFinder = false;
        _G_.sGeneralConfig.bSuccessNotify = false;
        toolbarLaunchers().uncompressAsDefault = &globalUncompressAsDefault;
        ASSERT_TRUE(showFolder());
        select({QStringLiteral("entries.zip")});
    }
    void TearDown() override
    {
        // A test's own sheet presenter is gone with the test.
        platform::setProgressSheetPresenter(nullptr);
        toolbarLaunchers() = m_launchers;
        HostedWindowTest::TearDown();
    }
    // No alert is up; any that is, is told and closed.
    void expectNoAlert(const char* when)
    {
        for (QMessageBox* alert : shownDialogs<QMessageBox>(&window)) {
            ADD_FAILURE() << "an alert came " << when << ": " << alert->text().toStdString() << " "
                          << alert->informativeText().toStdString();
            alert->close();
        }
    }
    // The extraction asked for ran once the job ended, and told nothing.
    void expectExtractedAfterTheJob()
    {
        EXPECT_TRUE(waitUntil(
            [&] {
                return QFileInfo::exists(path(QStringLiteral("entries/top.txt"))) && !ZipManager::share().isWork();
            },
            10000));
        QTest::qWait(100);
        expectNoAlert("after the extraction");
    }

private:
    ToolbarLaunchers m_launchers;
};

TEST_F(ToolbarWaitsForUnseenJob, AnExtractionAskedMeanwhileWaitsForTheJobAndRuns)
{
    {
        HeldJob job;
        ASSERT_TRUE(job.started);
        window.uncompresAsDefaultMain();
        // The selection changes before the job ends: the click's choice still holds.
        select({QStringLiteral("a.txt")});
        QTest::qWait(200);
        EXPECT_FALSE(shownDialog(&window)) << "the engine's refusal was shown";
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("entries"))));
        ASSERT_TRUE(job.end());
    }
    expectExtractedAfterTheJob();
}

// The job of a moment outlasts the delay and its sheet comes up while the action waits: the action was
// chosen with nothing on screen, so it keeps waiting behind that sheet and runs once the job ends, rather
// than meeting the refusal over the sheet and being dropped.
TEST_F(ToolbarWaitsForUnseenJob, AnActionAskedBeforeTheSheetCameStillWaitsOnceItIsUp)
{
    ProgressSheetDialogPresenter sheets(&window);
    platform::setProgressSheetPresenter(&sheets);
    {
        HeldJob job;
        ASSERT_TRUE(job.started);
        window.uncompresAsDefaultMain();
        EXPECT_TRUE(waitUntil(
            [&] {
                const ProgressSheetDialog* sheet = sheets.dialogFor(job.token);
                return sheet && sheet->isVisible();
            },
            10000));
        QTest::qWait(200);
        expectNoAlert("over the sheet");
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("entries"))));
        EXPECT_TRUE(job.end());
    }
    expectExtractedAfterTheJob();
}

// Extract To... chosen twice behind the job, for two selections: once the job ends the first panel comes,
// and the second only after it has closed, never both at once.
TEST_F(ToolbarWaitsForUnseenJob, TwoWaitingPanelsComeOneAfterTheOther)
{
    FolderPanelPicker picker(&window);
    setFolderPicker(&picker);
    struct PutBack {
        ~PutBack() { setFolderPicker(nullptr); }
    } putBack;
    toolbarLaunchers().uncompressAsCustom = [](QWidget* on, const QStringList& paths, const QString& folder,
                                               bool grant) { globalUncompressAsCustom(on, paths, folder, grant); };
    {
        HeldJob job;
        ASSERT_TRUE(job.started);
        window.uncompresAsCustomMain();
        select({QStringLiteral("a.txt")});
        window.uncompresAsCustomMain();
        QTest::qWait(100);
        EXPECT_TRUE(shownDialogs<OpenPanelEx>(&window).isEmpty());
        ASSERT_TRUE(job.end());
    }
    for (int panel = 1; panel <= 2; ++panel) {
        SCOPED_TRACE(panel);
        ASSERT_TRUE(waitUntil([&] { return !shownDialogs<OpenPanelEx>(&window).isEmpty(); }, 10000));
        QTest::qWait(200);
        const QList<OpenPanelEx*> shown = shownDialogs<OpenPanelEx>(&window);
        ASSERT_EQ(shown.size(), 1) << "two panels at once";
        const QPointer<OpenPanelEx> up(shown.first());
        up->reject();
        ASSERT_TRUE(waitUntil([&] { return !up || !up->isVisible(); }, 10000));
    }
    QTest::qWait(200);
    EXPECT_TRUE(shownDialogs<OpenPanelEx>(&window).isEmpty());
    expectNoAlert("after the panels");
}

// Extract To... chosen in a window that is closed while the choice waits: once the job ends nothing is
// asked of the view that went (no panel hung from it).
TEST_F(ToolbarWaitsForUnseenJob, AChoiceWaitingInAClosedWindowGoesWithIt)
{
    struct CountingPicker : FolderPicker {
        void chooseFolder(const FolderPanelRequest& request, std::function<void(const QString&)>) override
        {
            asked << request.sViewController;
        }
        QList<QWidget*> asked;
    } picker;
    setFolderPicker(&picker);
    struct PutBack {
        ~PutBack() { setFolderPicker(nullptr); }
    } putBack;
    installToolbarLaunchers();
    {
        HeldJob job;
        ASSERT_TRUE(job.started);
        auto* other = new QWidget;
        globalUncompressAsCustom(other, {path(QStringLiteral("entries.zip"))}, folder, false);
        delete other;
        ASSERT_TRUE(job.end());
    }
    // A choice of the window that stays still runs.
    globalUncompressAsCustom(&window, {path(QStringLiteral("entries.zip"))}, folder, false);
    QTest::qWait(100);
    EXPECT_EQ(picker.asked, QList<QWidget*>{&window});
}

}  // namespace
