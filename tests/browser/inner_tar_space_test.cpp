// A compressed tar whose tar does not fit in the scratch folder's file system: the browser says there is
// not enough free space (never that the archive is damaged), the file system is never filled, and
// nothing of the tar stays; whether the stream records the tar's size truly, too small (a gzip over
// 4 GiB keeps it modulo 4 GiB) or not at all (bzip2). The small file system is a tmpfs mounted where the browser unpacks; where
// this process may not mount one, the tests skip.

#include "browser/operations_backend.h"
#include "engine/zip_engine.h"
#include "model/settings_records.h"
#include "model/strings.h"
#include "operations/operations_startup.h"
#include "operations/zip_manager.h"
#include "browser_fixtures.h"
#include "support/scratch_mount.h"

#include <QDirIterator>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using namespace browser_test;

namespace {

constexpr qint64 kMiB = qint64(1) << 20;

}  // namespace

TEST(ArchiveChanged, ACompressedTarTooBigForTheScratchFolderIsRefusedWithoutFillingIt)
{
    initOperations();
    OperationsArchiveBackend backend;
    setBrowserArchiveBackend(&backend);
    const QString scratchRoot = globalGetTemporaryPath();
    ASSERT_FALSE(scratchRoot.isEmpty());
    brambole::test::ScratchMount small((scratchRoot + "TempTar").toStdString(), "16m");
    if (!small.mounted()) {
        setBrowserArchiveBackend(nullptr);
        GTEST_SKIP() << "mounting a file system needs root";
    }
    const qint64 emptyFree = small.freeBytes();
    const QString root = scratch("tgz-space") + u'/';
    QDir().mkpath(root + "Docs");
    ASSERT_EQ(brambole::test::runCommand("python3 '" BRAMBOLE_FIXTURE_SCRIPTS "/oversized_tars.py' '" +
                                         (root + "Docs").toStdString() + "' " + std::to_string(24 * kMiB)),
              0);
    const QString full = QString::fromLocal8Bit(std::strerror(ENOSPC));

    TellingHost host;
    for (const char* name : {"true.tar.gz", "lying.tar.gz", "unsized.tar.bz2"}) {
        SCOPED_TRACE(name);
        host.told.clear();
        ArchiveViewController pane;
        QSignalSpy loaded(&pane, &ArchiveViewController::contentLoaded);
        pane.autoJudgeShowContent(root, QStringLiteral("Docs/") + name, OperateFileType::LocalArchiveFile,
                                  ContentSources::workspace);
        ASSERT_TRUE(loaded.count() > 0 || loaded.wait(60000));
        EXPECT_FALSE(loaded.first().at(0).toBool());
        ASSERT_TRUE(QTest::qWaitFor([] { return !ZipManager::share().isWork(); }, 60000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !host.told.isEmpty(); }, 5000));
        EXPECT_EQ(host.told, QStringList{localizedString("msg.previewArchiveNoSpace").arg(name)});
        // The unpacking stopped before the file system gave out: it never refused a write.
        EXPECT_FALSE(QString::fromStdString(ZipCommandErrorText()).contains(full)) << ZipCommandErrorText();
        for (const ZipItemProblem& problem : ZipCommandItemProblems().items)
            EXPECT_EQ(problem.reason.find(full.toStdString()), std::string::npos) << problem.reason;
        // Nothing of the tar stays, and the room is all free again.
        EXPECT_EQ(filesUnder(scratchRoot + "TempTar"), QStringList());
        EXPECT_TRUE(pane.m_sViewContentInfo.getTempTarPath().isEmpty());
        EXPECT_EQ(small.freeBytes(), emptyFree);
        pane.closeContentView();
    }
    setBrowserArchiveBackend(nullptr);
}
