#include "operations/engine_commands.h"
#include "operations/zip_manager.h"
#include "shell/progress_timer.h"
#include "shell/window_operation_host.h"
#include "support/hold_until_cancelled.h"
#include "support/progress_sheet_fixture.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>

namespace {

// A 7z archive whose extraction takes long enough to be stopped in the middle.
QString makeSlowArchive(const QString& dir)
{
    const QString source = dir + QStringLiteral("/data.txt");
    QFile f(source);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    QRandomGenerator random(7);
    QByteArray block(1 << 20, '\0');
    for (int i = 0; i < 48; ++i) {
        random.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
        f.write(block.toBase64());
    }
    f.close();
    const QString archive = dir + QStringLiteral("/slow.7z");
    QProcess p;
    p.start(QStringLiteral(BRAMBOLE_REFERENCE_7Z),
            {QStringLiteral("a"), QStringLiteral("-mx=1"), QStringLiteral("-bd"), archive, source});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return {};
    QFile::remove(source);
    return archive;
}

using CancelEndToEndTest = brambole::test::ProgressSheetFixture;

TEST_F(CancelEndToEndTest, CancelInTheSheetStopsARealExtraction)
{
    const QString dir = QString::fromStdString(brambole::test::makeScratchDir("cancel"));
    const QString archive = makeSlowArchive(dir);
    ASSERT_FALSE(archive.isEmpty());
    UncompressFileInfo info;
    info.strArchiveFilePath = archive;
    info.strStorePath = dir + QStringLiteral("/out");
    ASSERT_TRUE(QDir().mkpath(info.strStorePath));

    // The extraction waits at its first cancel check after some progress until the Cancel below has reached
    // the manager: the click lands in the middle of the extraction however busy the machine is, and the
    // check it waits at then sees the cancel.
    brambole::test::HoldUntilCancelled hold([] { return g_sZipResult.dwCompletedSize.load() > 0; });
    ZipManagerJobMonitor job;
    ProgressTimer timer(&job);
    ZipManager::JobFrame frame;
    frame.iOperate = ZipOperate::extract;
    frame.strTitle = QStringLiteral("slow.7z");
    frame.strMessage = QStringLiteral("Extracting");
    std::atomic<int> result{-1};
    bool finished = false;
    ASSERT_TRUE(ZipManager::share().runJob(
        frame, [&] { result = int(ZipManager::share().executeCommand(buildExtractCommand(info))); },
        [&] { finished = true; }));
    ASSERT_TRUE(job.isWork());
    ProgressSheetDialog* sheet = shownSheet(platform::currentProgressSheet()->token());
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hold.held(); }, 60000)) << "the extraction made no progress";

    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    timer.timerHandle();  // the next tick
    EXPECT_TRUE(ZipManager::share().isUserCancelWork());
    timer.start();        // and the ones after it, until the job has ended
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished && !job.isWork(); }, 60000));
    EXPECT_EQ(AppResultCode(result.load()), AppResultCode::E_USER_CANCEL);
    EXPECT_EQ(platform::currentProgressSheet(), nullptr);
}

}  // namespace
