// A job that shows a progress sheet lets its sheet wait a moment before it comes up, and the window takes
// keys and clicks meanwhile. What the pane starts in that moment waits for the job, or goes without a
// sheet of its own: it neither meets the engine's refusal nor takes the job's sheet away.

#include "browser_fixtures.h"
#include "operations/zip_manager.h"
#include "platform/progress_sheet.h"
#include "support/held_job.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace browser_test;
using brambole::test::HeldJob;

namespace {

class BehindSheetJob : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = scratch("behind") + u'/';
        writeFile(root + "Docs/a.zip", "zip");
        writeFile(root + "Docs/note.txt");
        backend.builders[root + "Docs/a.zip"] = [](ZipTree& t) {
            EntryTreeBuilder b(t);
            b.add("top.txt", 5);
            b.add("next.txt", 5);
        };
        pane.m_hooks.isPreviewCollapsed = [] { return false; };
        pane.m_hooks.previewFile = [this](const QString& p, OperateFileType, const TreeItemPtr&, bool) {
            previewed << QFileInfo(p).fileName();
        };
    }

    QModelIndex rowNamed(const QString& name) const { return topRowNamed(pane, name); }

    FakeBackend backend;
    QString root;
    ArchiveViewController pane;
    QStringList previewed;
};

// The keys moved to an entry while the job before it (the preview of the entry above) still ran: its
// preview comes once that job is done, instead of the "operation running" alert.
TEST_F(BehindSheetJob, AnEntrysPreviewWaitsForTheJob)
{
    pane.autoJudgeShowContent(root, "Docs/a.zip", OperateFileType::LocalArchiveFile, ContentSources::workspace);
    ASSERT_TRUE(waitLoaded(pane));
    HeldJob job;
    ASSERT_TRUE(job.started);
    pane.m_ctrlArchiveTable->selectionModel()->setCurrentIndex(
        rowNamed("top.txt"), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    pane.clickArchiveTable();
    QTest::qWait(4 * ArchiveViewController::kPreviewSettleMs);
    EXPECT_EQ(backend.extractions, 0) << "asked of an engine that is at work";
    EXPECT_TRUE(previewed.isEmpty());
    EXPECT_TRUE(pane.isPreviewPending());

    ASSERT_TRUE(job.end());
    ASSERT_TRUE(waitPreviewSettled(pane));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !previewed.isEmpty(); }, 5000));
    EXPECT_EQ(backend.extractions, 1);
    EXPECT_EQ(previewed, QStringList{"top.txt"});
}

// A folder shown meanwhile: the job keeps its sheet (and with it its Cancel) until it ends.
TEST_F(BehindSheetJob, AFolderShownMeanwhileLeavesTheJobItsSheet)
{
    HeldJob job;
    ASSERT_TRUE(job.started);
    ASSERT_NE(job.token, 0u);
    pane.autoJudgeShowContent(root, "Docs", OperateFileType::LocalDirectory, ContentSources::workspace);
    ASSERT_TRUE(waitLoaded(pane));
    EXPECT_TRUE(rowNamed("note.txt").isValid());
    ASSERT_NE(platform::currentProgressSheet(), nullptr) << "the job runs on without a sheet";
    EXPECT_EQ(platform::currentProgressSheet()->token(), job.token);
    EXPECT_EQ(platform::currentProgressSheet()->snapshot().title, QStringLiteral("big.7z"));

    ASSERT_TRUE(job.end());
    EXPECT_EQ(platform::currentProgressSheet(), nullptr);
}

}  // namespace
