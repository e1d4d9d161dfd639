// What the window copies for itself into its cache (an entry's copy for the preview or an open, a dragged
// archive's staging, the tar inside a compressed tar that is tested) fits the room of the cache's disk or
// is refused and told once where the user looks: the disk is never filled, nothing of the copy stays, the
// archive is not called damaged, and the same look works once there is room. Each small file system is a
// tmpfs mounted where the window writes; where this process may not mount one, the tests skip.

#include "browser/operations_backend.h"
#include "browser/view_content_info.h"
#include "browser_fixtures.h"
#include "dragdrop/drag_out_data.h"
#include "engine/zip_engine.h"
#include "model/compress_format.h"
#include "model/settings_records.h"
#include "model/strings.h"
#include "operations/archive_open_failure.h"
#include "operations/inner_tar_test.h"
#include "operations/operations_startup.h"
#include "operations/stream_unpacking.h"
#include "operations/zip_manager.h"
#include "services/standard_folders.h"
#include "support/scratch_mount.h"

#include <QDirIterator>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

using namespace browser_test;

namespace {

constexpr qint64 kMiB = qint64(1) << 20;

bool waitIdle()
{
    return QTest::qWaitFor([] { return !ZipManager::share().isWork(); }, 60000);
}

int shell(const QString& line)
{
    return brambole::test::runCommand(line.toStdString());
}

// A zip of "zeros.bin", `zeros` bytes of zeros that deflate to a few kilobytes, and "small.txt".
bool makeZerosZip(const QString& path, qint64 zeros)
{
    return shell("python3 -c \"import sys, zipfile\n"
                 "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                 "    z.writestr('small.txt', b'hello')\n"
                 "    z.writestr('zeros.bin', bytes(int(sys.argv[2])))\" '"
                 + path + "' " + QString::number(zeros))
           == 0;
}

// No write of the command that ran last met a full disk: the copy stopped, or was refused, while the room
// was still there.
void expectNoWriteRefused()
{
    const std::string full = std::strerror(ENOSPC);
    EXPECT_EQ(ZipCommandErrorText().find(full), std::string::npos) << ZipCommandErrorText();
    for (const ZipItemProblem& problem : ZipCommandItemProblems().items)
        EXPECT_EQ(problem.reason.find(full), std::string::npos) << problem.reason;
}

// A small tmpfs on a folder of the cache, made by the program if it is not there yet.
struct SmallRoom {
    SmallRoom(const QString& folder, const std::string& size) : path(folder), mount(folder.toStdString(), size)
    {
        emptyFree = mount.freeBytes();
    }
    // Gives the file system more room, as a user who makes room does.
    bool grow(const std::string& size)
    {
        return ::mount(nullptr, path.toLocal8Bit().constData(), nullptr, MS_REMOUNT, ("size=" + size).c_str()) == 0;
    }
    QString path;
    brambole::test::ScratchMount mount;
    qint64 emptyFree = -1;
};

// A drag that makes files for its receiver in a small cache: refused before it began, told once by the
// name of what did not fit (never as a failed extraction or compression), and nothing of it staged.
void expectDragRefusedAndNotStaged(const DragOutPlan& plan, const QString& strName, const SmallRoom& room,
                                   const char* key = "msg.previewArchiveNoSpace")
{
    TellingHost host;
    ArchiveDragMimeData data(DragOutRequest{}, plan);
    EXPECT_FALSE(data.prepare());
    ASSERT_TRUE(waitIdle());
    QTest::qWait(50);
    EXPECT_EQ(host.told, QStringList{localizedString(key).arg(strName)});
    expectNoWriteRefused();
    EXPECT_EQ(filesUnder(room.path), QStringList());
    EXPECT_EQ(room.mount.freeBytes(), room.emptyFree);
}

#define SKIP_UNLESS_MOUNTED(room)                                                                                       \
    if (!(room).mount.mounted())                                                                                       \
    GTEST_SKIP() << "mounting a file system needs root"

// The pane on an archive, through the operations manager, with the preview shown and its notices kept.
struct ShownArchive {
    ShownArchive(const QString& strRoot, const QString& strName)
    {
        setBrowserArchiveBackend(&backend);
        pane.m_hooks.isPreviewCollapsed = [] { return false; };
        pane.m_hooks.previewFile = [this](const QString& p, OperateFileType, const TreeItemPtr&, bool) { previewed << p; };
        pane.m_hooks.previewNotice = [this](const QString&, const QString& text) { notices << text; };
        QSignalSpy spy(&pane, &ArchiveViewController::contentLoaded);
        pane.autoJudgeShowContent(strRoot, strName, OperateFileType::LocalArchiveFile, ContentSources::workspace);
        opened = (spy.count() > 0 || spy.wait(60000)) && spy.last().at(0).toBool() && waitIdle();
    }
    ~ShownArchive()
    {
        pane.closeContentView();
        waitIdle();
        setBrowserArchiveBackend(nullptr);
    }
    TreeItemPtr entry(const QString& name) const
    {
        return pane.m_sTableTree ? ArchiveViewController::findItemInTable(pane.m_sTableTree->getRootItem(), name) : nullptr;
    }
    // Clicks the entry's row and waits until the preview was given something or told why not.
    bool click(const QString& name)
    {
        const TreeItemPtr item = entry(name);
        if (!item)
            return false;
        const qsizetype before = previewed.size() + notices.size();
        pane.m_ctrlArchiveTable->selectionModel()->setCurrentIndex(
            pane.m_model->indexForItem(item), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        pane.clickArchiveTable();
        return QTest::qWaitFor([&] { return previewed.size() + notices.size() > before; }, 60000) && waitIdle();
    }

    OperationsArchiveBackend backend;
    ArchiveViewController pane;
    QStringList previewed;
    QStringList notices;
    bool opened = false;
};

}  // namespace

// 16 MiB of zeros in a zip of a few kilobytes, on a cache of 8 MiB: the preview says in its pane that there
// is no room for it, the double-click's open says so in one alert, the cache is never filled; once the
// cache has room, a click on the same row shows it. A small entry beside it is previewed all along.
TEST(FreeRoom, AnEntryBiggerThanTheRoomIsRefusedWhereTheUserLooksAndShownOnceThereIsRoom)
{
    initOperations();
    SmallRoom room(g_strTempViewPath(), "8m");
    SKIP_UNLESS_MOUNTED(room);
    const QString root = scratch("free-room-entry") + u'/';
    ASSERT_TRUE(makeZerosZip(root + "zeros.zip", 16 * kMiB));
    ShownArchive shown(root, "zeros.zip");
    ASSERT_TRUE(shown.opened);

    ASSERT_TRUE(shown.click("small.txt"));
    ASSERT_EQ(shown.previewed.size(), 1);
    EXPECT_EQ(QFileInfo(shown.previewed.last()).size(), 5);

    ASSERT_TRUE(shown.click("zeros.bin"));
    EXPECT_EQ(shown.notices, QStringList{localizedString("msg.previewEntryNoSpace").arg("zeros.bin")});
    EXPECT_EQ(shown.previewed.size(), 1);
    expectNoWriteRefused();
    // Nothing of the refused copy was written, and the small entry's copy, no longer shown, gave way.
    const qint64 free = room.mount.freeBytes();
    EXPECT_EQ(free, room.emptyFree);

    shown.pane.doubleClickArchiveFileContent(shown.entry("zeros.bin")->getItemData());
    ASSERT_TRUE(QTest::qWaitFor([&] { return visibleAlert(shown.pane) != nullptr; }, 60000));
    ASSERT_TRUE(waitIdle());
    QMessageBox* alert = visibleAlert(shown.pane);
    EXPECT_EQ(alertText(*alert), localizedString("msg.previewArchiveNoSpace").arg("zeros.bin"));
    alert->close();
    QTest::qWait(50);
    EXPECT_EQ(visibleAlert(shown.pane), nullptr) << "one alert, not more";
    EXPECT_EQ(shown.notices.size(), 1);
    expectNoWriteRefused();
    EXPECT_EQ(room.mount.freeBytes(), free);

    ASSERT_TRUE(room.grow("64m"));
    ASSERT_TRUE(shown.click("zeros.bin"));
    ASSERT_EQ(shown.previewed.size(), 2);
    EXPECT_TRUE(shown.previewed.last().endsWith("/zeros.bin"));
    EXPECT_EQ(QFileInfo(shown.previewed.last()).size(), 16 * kMiB);
    EXPECT_EQ(shown.notices.size(), 1);
}

// The preview's copy handed out (Share, Open With) after the archive changed on disk is taken again from
// the archive as it is now: an entry grown past the room is refused and told in one alert, not handed out.
TEST(FreeRoom, AHandedOutCopyOfAChangedArchiveBiggerThanTheRoomIsTold)
{
    initOperations();
    SmallRoom room(g_strTempViewPath(), "8m");
    SKIP_UNLESS_MOUNTED(room);
    const QString root = scratch("free-room-hand-out") + u'/';
    ASSERT_TRUE(makeZerosZip(root + "zeros.zip", 16));
    ShownArchive shown(root, "zeros.zip");
    ASSERT_TRUE(shown.opened);
    ASSERT_TRUE(shown.click("zeros.bin"));
    ASSERT_EQ(shown.previewed.size(), 1);

    QTest::qWait(1100);
    ASSERT_TRUE(makeZerosZip(root + "zeros.zip", 16 * kMiB));
    QStringList handedOut;
    EXPECT_FALSE(shown.pane.mayHandOutPreviewedFile(shown.previewed.last(),
                                                    [&](const QString& copy) { handedOut << copy; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return visibleAlert(shown.pane) != nullptr; }, 60000));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(alertText(*visibleAlert(shown.pane)), localizedString("msg.previewArchiveNoSpace").arg("zeros.bin"));
    EXPECT_EQ(handedOut, QStringList());
    expectNoWriteRefused();
}

// An archive dragged out to be extracted for the receiver is staged in the cache: 16 MiB of zeros on an
// 8 MiB cache are refused, told once (as no room, never as a failed extraction), and nothing is staged.
TEST(FreeRoom, ADraggedArchiveBiggerThanTheRoomIsRefusedAndNotStaged)
{
    initOperations();
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    SmallRoom room(cache + "/drags", "8m,mode=0700");
    SKIP_UNLESS_MOUNTED(room);
    const QString root = scratch("free-room-drag") + u'/';
    ASSERT_TRUE(makeZerosZip(root + "zeros.zip", 16 * kMiB));

    DragOutPlan plan;
    plan.iWay = DragExecution::extract;
    plan.sSources = {root + "zeros.zip"};
    expectDragRefusedAndNotStaged(plan, "zeros.zip", room);
}

// An entry of the shown archive dragged out is staged in the same folder of the cache before the receiver
// takes it: refused by the size its row records, told once, and nothing staged.
TEST(FreeRoom, ADraggedEntryBiggerThanTheRoomIsRefusedAndNotStaged)
{
    initOperations();
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    SmallRoom room(cache + "/drags", "8m,mode=0700");
    SKIP_UNLESS_MOUNTED(room);
    const QString root = scratch("free-room-drag-entry") + u'/';
    ASSERT_TRUE(makeZerosZip(root + "zeros.zip", 16 * kMiB));

    auto row = std::make_shared<FileInfo>();
    row->m_iType = OperateFileType::ArchiveSubFile;
    row->m_strFilePath = "zeros.bin";
    row->m_dwSize = 16 * kMiB;
    DragOutPlan plan;
    plan.iWay = DragExecution::extract;
    plan.strArchive = root + "zeros.zip";
    plan.sEntries = {row};
    expectDragRefusedAndNotStaged(plan, "zeros.bin", room);
}

// Files dragged out to be compressed for the receiver are made into an archive in the same folder of the
// cache: 16 MiB that do not compress, on an 8 MiB cache, are stopped before the disk is full, told once
// as no room for the archive, and nothing is staged; a ".tar.gz" way's tar too.
TEST(FreeRoom, FilesDraggedOutToBeCompressedBiggerThanTheRoomAreRefusedAndNotStaged)
{
    initOperations();
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    SmallRoom room(cache + "/drags", "8m,mode=0700");
    SKIP_UNLESS_MOUNTED(room);
    const QString root = scratch("free-room-compress") + u'/';
    ASSERT_EQ(shell("mkdir -p '" + root + "noise' && head -c 16777216 /dev/urandom > '" + root + "noise/noise.bin'"), 0);

    const CompressFormat before = _G_.sCompressConfig.iFormat;
    for (const CompressFormat format : {CompressFormat::zip, CompressFormat::gzip}) {
        SCOPED_TRACE(fileExtension(format).toStdString());
        _G_.sCompressConfig.iFormat = format;
        DragOutPlan plan;
        plan.iWay = DragExecution::compress;
        plan.sSources = {root + "noise"};
        expectDragRefusedAndNotStaged(plan, globalDragOutArchiveName(plan.sSources, format), room,
                                      "msg.scratchArchiveNoSpace");
    }
    _G_.sCompressConfig.iFormat = before;
}

// A ".tar.xz" of 64 MiB of zeros (its index records that size) is tested on an 8 MiB cache: the tar inside
// is refused by its recorded size, and unpacked with no size known it is stopped by the watch before any
// write (xz writes megabytes at a time) meets a full disk; either way it is told as no room, never as
// damage, and nothing stays.
TEST(FreeRoom, ATarXzTestedOnASmallRoomStopsBeforeTheDiskIsFull)
{
    initOperations();
    SmallRoom room(globalGetTemporaryPath() + "TestTar", "8m");
    SKIP_UNLESS_MOUNTED(room);
    const QString root = scratch("free-room-txz") + u'/';
    ASSERT_EQ(shell("cd '" + root + "' && head -c 67108864 /dev/zero > zeros.bin && tar cf - zeros.bin | xz -1 -T1 > "
                    "zeros.tar.xz && rm zeros.bin"),
              0);
    const QString archive = root + "zeros.tar.xz";

    {
        SCOPED_TRACE("tested");
        UncompressFileInfo request;
        request.strArchiveFilePath = archive;
        TestOutcome outcome;
        outcome.iResultCode = AppResultCode::SUCCESS;
        outcome.strArchiveType = "xz";
        testInnerTar(request, outcome);
        EXPECT_EQ(outcome.iResultCode, AppResultCode::E_HDD_FULL);
        EXPECT_TRUE(outcome.sProblems.isEmpty());
        expectNoWriteRefused();
    }
    {
        SCOPED_TRACE("no size known: the watch alone");
        UncompressFileInfo request;
        request.strArchiveFilePath = archive;
        request.strStorePath = room.path + "/watched";
        ASSERT_TRUE(QDir().mkpath(request.strStorePath));
        EXPECT_EQ(unpackStreamWithinFreeSpace(request, 0), AppResultCode::E_HDD_FULL);
        expectNoWriteRefused();
        QDir(request.strStorePath).removeRecursively();
    }
    EXPECT_EQ(filesUnder(room.path), QStringList());
    EXPECT_EQ(room.mount.freeBytes(), room.emptyFree);
}

// A ".tar.gz" cut short reads its size field out of the deflated data: here 1 GiB for a file of a few
// kilobytes, which no gzip can unpack to. Opened on a small cache it is told damaged, as Test tells it,
// not refused for want of room.
TEST(FreeRoom, ACutTarGzIsDamagedNotShortOfRoom)
{
    initOperations();
    SmallRoom room(g_strTempTarPath(), "8m");
    SKIP_UNLESS_MOUNTED(room);
    OperationsArchiveBackend backend;
    setBrowserArchiveBackend(&backend);
    const QString root = scratch("free-room-cut") + u'/';
    ASSERT_EQ(shell("cd '" + root + "' && head -c 65536 /dev/urandom > noise.bin && tar cf - noise.bin | gzip -n > "
                    "cut.tar.gz && truncate -s 30000 cut.tar.gz && printf '\\000\\000\\000\\100' | "
                    "dd of=cut.tar.gz bs=1 seek=29996 conv=notrunc status=none"),
              0);

    TellingHost host;
    ArchiveViewController pane;
    QSignalSpy loaded(&pane, &ArchiveViewController::contentLoaded);
    pane.autoJudgeShowContent(root, "cut.tar.gz", OperateFileType::LocalArchiveFile, ContentSources::workspace);
    ASSERT_TRUE(loaded.count() > 0 || loaded.wait(60000));
    EXPECT_FALSE(loaded.first().at(0).toBool());
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.told.isEmpty(); }, 5000));
    EXPECT_EQ(host.told, QStringList{archiveOpenFailureText(root + "cut.tar.gz", AppResultCode::E_FAILED)});
    EXPECT_EQ(filesUnder(room.path), QStringList());
    pane.closeContentView();
    setBrowserArchiveBackend(nullptr);
}
