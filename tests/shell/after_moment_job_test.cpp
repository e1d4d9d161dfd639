// What the user starts from the toolbar while a job of a moment holds the engine (an entry read for the
// preview, its sheet not up yet) waits for that job and then runs, with what was selected at the click;
// it does not meet the refusal meant for a job the user can see.

#include "operations/extract_launchers.h"
#include "shell/toolbar_launchers.h"
#include "support/held_job.h"
#include "support/shown_dialogs.h"
#include "window_fixture.h"

#include <QFileInfo>
#include <QPointer>

namespace {

using brambole::test::HeldJob;
using brambole::test::shownDialog;
using AfterMomentJobTest = window_test::HostedWindowTest;

TEST_F(AfterMomentJobTest, AnExtractionAskedMeanwhileWaitsForTheJobAndRuns)
{
    _G_.sUncompressConfig.iSaveWay = SaveWay::sameToSource;
    _G_.sUncompressConfig.bShowInFinder = false;
    _G_.sGeneralConfig.bSuccessNotify = false;
    const ToolbarLaunchers launchers = toolbarLaunchers();
    toolbarLaunchers().uncompressAsDefault = &globalUncompressAsDefault;
    ASSERT_TRUE(showFolder());
    select({QStringLiteral("entries.zip")});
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
    EXPECT_TRUE(waitUntil([&] {
        return QFileInfo::exists(path(QStringLiteral("entries/top.txt"))) && !ZipManager::share().isWork();
    }));
    QTest::qWait(100);
    if (QPointer<QDialog> alert = shownDialog(&window)) {
        ADD_FAILURE() << "an alert came: " << alert->windowTitle().toStdString();
        alert->close();
    }
    toolbarLaunchers() = launchers;
}

}  // namespace
