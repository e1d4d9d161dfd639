// The cache as one small disk (a tmpfs mounted as XDG_CACHE_HOME, where the copies for viewing, the drags'
// folders and the compress job's tar all go): every copy of the program's own there fits the room or is
// told as the cache's lack of it; a copy already made is used rather than made again; a drag's folder
// past its grace gives way; and a size that an archive records but cannot hold is not taken for a lack of
// room: the entry is told damaged, by the engine's words.

#include "dragdrop/drag_folders.h"
#include "dragdrop/drag_out_data.h"
#include "engine/zip_engine.h"
#include "model/compress_format.h"
#include "model/strings.h"
#include "platform/private_folders.h"
#include "services/file_removal.h"
#include "services/standard_folders.h"
#include "shown_archive.h"
#include "support/recording_opener.h"
#include "support/scratch_mount.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

using namespace browser_test;

namespace {

constexpr qint64 kMiB = qint64(1) << 20;

// A tmpfs of `size` on the cache folder, with the run's scratch folder made again on it.
struct CacheRoom {
    explicit CacheRoom(const std::string& size) : mount(std::getenv("XDG_CACHE_HOME"), size + ",mode=0700")
    {
        if (mount.mounted())
            platform::makePrivateFolders(globalGetTemporaryPath(), nullptr);
    }
    brambole::test::ScratchMount mount;
};

#define SKIP_UNLESS_MOUNTED(room)                                                                                       \
    if (!(room).mount.mounted())                                                                                       \
    GTEST_SKIP() << "mounting a file system needs root"

// No write of the command that ran last met a full disk.
void expectNoWriteRefused()
{
    const std::string full = std::strerror(ENOSPC);
    EXPECT_EQ(ZipCommandErrorText().find(full), std::string::npos) << ZipCommandErrorText();
    for (const ZipItemProblem& problem : ZipCommandItemProblems().items)
        EXPECT_EQ(problem.reason.find(full), std::string::npos) << problem.reason;
}

// What the operations tell the window, with the lines of a failure's reasons.
struct SayingHost : OperationHost {
    SayingHost() { ZipManager::share().setHost(this); }
    ~SayingHost() override { ZipManager::share().setHost(nullptr); }
    void revealFiles(const QStringList&) override {}
    void showMessage(const QString& text) override { said << text; }
    void showItemProblems(const QString&, const QString& message, const QStringList& lines, bool) override
    {
        said << message;
        said << lines;
    }
    QStringList said;
};

// A zip of `zeros` bytes of zeros under each name, a few kilobytes each.
bool makeZerosZip(const QString& archive, const QStringList& names, qint64 zeros)
{
    const QString src = archive + ".src";
    QStringList files;
    for (const QString& name : names)
        files << src + u'/' + name;
    return shell("mkdir -p '" + src + "' && for f in '" + files.join("' '") + "'; do head -c " + QString::number(zeros)
                 + " /dev/zero > \"$f\"; done && cd '" + src + "' && zip -q '" + archive + "' " + names.join(u' ')
                 + " && cd / && rm -r '" + src + "'")
           == 0;
}

ino_t inodeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

std::shared_ptr<CompressResult> compress(const CompressFileInfo& info)
{
    std::shared_ptr<CompressResult> result;
    if (!ZipManager::share().executeCompressOperate(info, [&](std::shared_ptr<CompressResult> r) { result = r; }))
        return nullptr;
    (void)QTest::qWaitFor([&] { return result != nullptr; }, 120000);
    waitIdle();
    QTest::qWait(50);
    return result;
}

}  // namespace

// Compress with the single-stream formats (as Options… sets them) puts a tar of the sources into the cache
// before it compresses it into the destination, which has room. 40 MiB of sources on a 32 MiB cache are
// refused before anything is written, for each format and for one archive per source, told once as the
// cache's lack of room (not blamed on the destination, which stays untouched); small sources go through.
TEST(FreeRoom, ACompressTarIsHeldToTheCachesRoomAndToldAsItsLack)
{
    initOperations();
    CacheRoom room("32m");
    SKIP_UNLESS_MOUNTED(room);
    const QString root = scratch("free-room-compress-tar") + u'/';
    ASSERT_EQ(shell("mkdir -p '" + root + "big' '" + root + "small' && truncate -s 40M '" + root
                    + "big/zeros.bin' && head -c 100000 /dev/urandom > '" + root + "small/noise.bin'"),
              0);
    const QString cache = QFileInfo(QDir::cleanPath(globalGetTemporaryPath())).path();

    struct Case {
        CompressFormat format;
        bool single;
        const char* source;
        bool fits;
    };
    const Case cases[] = {
        {CompressFormat::gzip, true, "big", false},    {CompressFormat::xz, true, "big", false},
        {CompressFormat::bzip2, true, "big", false},   {CompressFormat::gzip, false, "big", false},
        {CompressFormat::xz, true, "small", true},     {CompressFormat::bzip2, false, "small", true},
    };
    for (const Case& c : cases) {
        const QString name = QString(c.source) + fileExtension(c.format);
        SCOPED_TRACE(QString("%1, %2").arg(name, c.single ? "one archive" : "one per source").toStdString());
        const QString out = root + "out-" + QString::number(&c - cases);
        ASSERT_TRUE(QDir().mkpath(out));
        SayingHost host;
        const qint64 freeBefore = room.mount.freeBytes();
        CompressFileInfo info;
        info.sSourcePaths = {root + c.source};
        info.bSingleFile = c.single;
        info.iStoreWay = SaveWay::custom;
        info.strStorePath = out;
        info.strStoreName = name;
        info.iFormat = c.format;
        info.bEnableNotify = false;
        const auto result = compress(info);
        ASSERT_NE(result, nullptr);
        ASSERT_EQ(result->sFileStates.size(), 1u);
        if (c.fits) {
            EXPECT_EQ(result->sFileStates.front().iResultCode, AppResultCode::SUCCESS);
            EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{name});
            EXPECT_EQ(host.said, QStringList());
        } else {
            EXPECT_EQ(result->sFileStates.front().iResultCode, AppResultCode::E_HDD_FULL);
            EXPECT_EQ(filesUnder(out), QStringList());
            EXPECT_EQ(room.mount.freeBytes(), freeBefore);
            EXPECT_EQ(host.said, QStringList({localizedString("msg.compressFail"),
                                              localizedString("msg.compressTarNoSpace").arg(cache)}));
            expectNoWriteRefused();
        }
        EXPECT_EQ(filesUnder(globalGetTemporaryPath()), QStringList());
    }
}

// Two entries of 20 MiB on a 32 MiB cache, where one copy fits and two do not. The shown entry's copy is
// what its open and its drag hand out (each a link to that copy in a folder of its own):
// neither is refused for the room that copy takes, nor made again. A double-click on the other entry
// while the first is shown is judged with the room the shown copy gives way: it opens, and the preview,
// following it, shows that same copy.
TEST(FreeRoom, TheShownEntrysCopyServesItsOpenAndItsDrag)
{
    initOperations();
    CacheRoom room("32m");
    SKIP_UNLESS_MOUNTED(room);
    const QString root = scratch("free-room-shown-copy") + u'/';
    ASSERT_TRUE(makeZerosZip(root + "zeros.zip", {"first.bin", "second.bin"}, 20 * kMiB));
    ShownArchive shown(root, "zeros.zip");
    ASSERT_TRUE(shown.opened);
    SayingHost host;
    RecordingOpener opener;

    ASSERT_TRUE(shown.click("first.bin"));
    ASSERT_EQ(shown.previewed.size(), 1);
    const QString first = shown.previewed.last();
    EXPECT_EQ(QFileInfo(first).size(), 20 * kMiB);

    shown.pane.doubleClickArchiveFileContent(shown.entry("first.bin")->getItemData());
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_EQ(inodeOf(opener.opened.first()), inodeOf(first));

    // The program the first went to has had its time to open it: what was handed to it gives way to a
    // copy that needs the room.
    drag_folders::setGraceSeconds(0);
    ASSERT_TRUE(shown.select("second.bin"));
    shown.pane.clickArchiveTable();
    shown.pane.doubleClickArchiveFileContent(shown.entry("second.bin")->getItemData());
    ASSERT_TRUE(QTest::qWaitFor([&] { return opener.opened.size() == 2; }, 60000));
    ASSERT_TRUE(waitIdle());
    drag_folders::setGraceSeconds(60);
    const QString second = opener.opened.last();
    EXPECT_TRUE(second.endsWith("/second.bin"));
    EXPECT_EQ(QFileInfo(second).size(), 20 * kMiB);
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_FALSE(QFileInfo::exists(opener.opened.first()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.previewed.size() == 2; }, 5000));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(inodeOf(shown.previewed.last()), inodeOf(second));

    std::unique_ptr<ArchiveDragMimeData> data(globalDragDataForSelection(&shown.pane));
    ASSERT_NE(data, nullptr);
    const qint64 freeBefore = room.mount.freeBytes();
    ASSERT_TRUE(data->prepare());
    ASSERT_EQ(data->extractedUrls().size(), 1);
    const QString dragged = data->extractedUrls().first().toLocalFile();
    EXPECT_EQ(QFileInfo(dragged).fileName(), "second.bin");
    EXPECT_EQ(inodeOf(dragged), inodeOf(second));
    EXPECT_EQ(room.mount.freeBytes(), freeBefore);
    data->finish(Qt::CopyAction);
    data.reset();

    EXPECT_EQ(host.said, QStringList());
    EXPECT_EQ(shown.notices, QStringList());
    EXPECT_EQ(visibleAlert(shown.pane), nullptr);
    expectNoWriteRefused();
    drag_folders::removeAll();
}

// A finished drag's folder of 20 MiB takes the room of a 32 MiB cache. While the receiver may still copy
// from it, it stays and a copy of 16 MiB is refused (the preview says so, the compress job's tar is told
// short of room); once its grace has passed it gives way to that copy at once, on the GUI thread (the
// preview) and on the engine's worker (the tar).
TEST(FreeRoom, ADragFolderPastItsGraceGivesWayToACopy)
{
    initOperations();
    CacheRoom room("32m");
    SKIP_UNLESS_MOUNTED(room);
    const QString root = scratch("free-room-expired-drag") + u'/';
    ASSERT_TRUE(makeZerosZip(root + "zeros.zip", {"zeros.bin"}, 16 * kMiB));
    ASSERT_EQ(shell("mkdir -p '" + root + "zeros' && truncate -s 16M '" + root + "zeros/zeros.bin'"), 0);

    enum class Road { preview, compressTar };
    struct Case {
        const char* name;
        Road road;
        int graceSeconds;
        bool gaveWay;
    };
    const Case cases[] = {
        {"preview, within its grace", Road::preview, 60, false},
        {"preview, past its grace", Road::preview, 1, true},
        {"compress tar, within its grace", Road::compressTar, 60, false},
        {"compress tar, past its grace", Road::compressTar, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drag_folders::setGraceSeconds(c.graceSeconds);
        const QString folder = drag_folders::create();
        ASSERT_FALSE(folder.isEmpty());
        ASSERT_EQ(shell("head -c 20971520 /dev/zero > '" + folder + "/dropped.bin'"), 0);
        drag_folders::release(folder);
        if (c.gaveWay)
            QTest::qWait(1100);

        if (c.road == Road::preview) {
            ShownArchive shown(root, "zeros.zip");
            ASSERT_TRUE(shown.opened);
            ASSERT_TRUE(shown.click("zeros.bin"));
            if (c.gaveWay) {
                ASSERT_EQ(shown.previewed.size(), 1);
                EXPECT_EQ(QFileInfo(shown.previewed.last()).size(), 16 * kMiB);
                EXPECT_EQ(shown.notices, QStringList());
            } else {
                EXPECT_EQ(shown.notices, QStringList{localizedString("msg.previewEntryNoSpace").arg("zeros.bin")});
            }
            globalDeleteAllInDirectory(g_strTempViewPath());
        } else {
            SayingHost host;
            CompressFileInfo info;
            info.sSourcePaths = {root + "zeros"};
            info.iStoreWay = SaveWay::custom;
            info.strStorePath = root + "out";
            info.strStoreName = "zeros.tar.gz";
            info.iFormat = CompressFormat::gzip;
            info.bEnableNotify = false;
            ASSERT_TRUE(QDir().mkpath(info.strStorePath));
            const auto result = compress(info);
            ASSERT_NE(result, nullptr);
            ASSERT_EQ(result->sFileStates.size(), 1u);
            EXPECT_EQ(result->sFileStates.front().iResultCode,
                      c.gaveWay ? AppResultCode::SUCCESS : AppResultCode::E_HDD_FULL);
            QFile::remove(info.strStorePath + "/zeros.tar.gz");
        }
        EXPECT_EQ(QFileInfo::exists(folder), !c.gaveWay);
        drag_folders::discard(folder);
    }
    drag_folders::setGraceSeconds(60);
}

// Entries whose recorded sizes no data of their archive's size can unpack to (a zip64 field recording
// 1 TiB, a 32-bit field recording 3 GiB, both over 64 kB of deflated data; a cut gzip whose trailer reads
// 1 GiB), on a 64 MiB cache: the preview, the open, Quick Look and a drag each say what the engine found
// in the entry, never that there is no room, and nothing of the entry stays in the cache.
TEST(FreeRoom, ARecordedSizeTheArchiveCannotHoldIsToldAsTheEntrysDamage)
{
    initOperations();
    CacheRoom room("64m");
    SKIP_UNLESS_MOUNTED(room);
    const QString root = scratch("free-room-lying-sizes") + u'/';
    ASSERT_EQ(shell("python3 '" BRAMBOLE_FIXTURE_SCRIPTS "/lying_size_archives.py' '" + root + "'"), 0);

    struct Case {
        const char* archive;
        const char* entry;
        qint64 recorded;
        const char* reason;  // the engine's words for the entry
    };
    const Case cases[] = {
        {"tib.zip", "tib.bin", qint64(1) << 40, "Unexpected end of data"},
        {"gib3.zip", "gib3.bin", qint64(3) << 30, "Unexpected end of data"},
        {"cut.gz", "cut", qint64(1) << 30, "Data Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        ShownArchive shown(root, c.archive);
        ASSERT_TRUE(shown.opened);
        ASSERT_NE(shown.entry(c.entry), nullptr);
        EXPECT_EQ(shown.entry(c.entry)->getItemData()->m_dwSize, c.recorded);
        SayingHost host;
        RecordingOpener opener;
        const QString told = localizedString("msg.entryUnreadable").arg(c.entry, c.reason);

        ASSERT_TRUE(shown.click(c.entry));
        EXPECT_EQ(shown.notices, QStringList{told});
        EXPECT_EQ(shown.previewed, QStringList());
        expectNoWriteRefused();

        shown.pane.doubleClickArchiveFileContent(shown.entry(c.entry)->getItemData());
        EXPECT_EQ(oneAlert(shown.pane), told);
        shown.pane.quickLookArchiveFileAtMenu();
        EXPECT_EQ(oneAlert(shown.pane), told);
        EXPECT_EQ(opener.opened, QStringList());

        std::unique_ptr<ArchiveDragMimeData> data(globalDragDataForSelection(&shown.pane));
        ASSERT_NE(data, nullptr);
        EXPECT_FALSE(data->prepare());
        ASSERT_TRUE(waitIdle());
        QTest::qWait(50);
        EXPECT_TRUE(host.said.filter(c.reason).size() == 1) << host.said.join(u'\n').toStdString();
        EXPECT_EQ(host.said.filter(localizedString("msg.previewArchiveNoSpace").arg(c.entry)), QStringList());
        data.reset();

        EXPECT_EQ(filesUnder(g_strTempViewPath()), QStringList());
        EXPECT_EQ(filesUnder(drag_folders::root()), QStringList());
    }
}
