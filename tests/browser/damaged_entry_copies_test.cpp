// A copy the window makes to show or hand out an entry is the entry whole, or nothing. An entry the engine
// cannot read (a CRC that fails, sizes that lie, an archive rewritten in place) is told once where the user
// looks, with the engine's words for it; nothing of it stays in the copy folder for a later look, an open
// or a share to take for the entry; the copies of entries no longer shown give way on a small cache.

#include "browser/view_content_info.h"
#include "model/strings.h"
#include "operations/archive_open_failure.h"
#include "preview/viewer_area.h"
#include "preview/quick_look_window.h"
#include "shown_archive.h"
#include "support/recording_opener.h"
#include "support/scratch_mount.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace browser_test;

namespace {

const QByteArray kAlpha = "alpha alpha alpha\n";
const QByteArray kBeta = QByteArray("beta beta beta beta\n").repeated(30);

// Flips one bit of beta.txt's stored data: its CRC fails.
bool makeCrcFailed(const QString& archive)
{
    if (!pack(archive, {{"alpha.txt", kAlpha}, {"beta.txt", kBeta}}))
        return false;
    QFile file(archive);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    const qsizetype at = bytes.indexOf(kBeta.left(20));
    if (at < 0)
        return false;
    bytes[at] = char(bytes[at] ^ 0x20);
    return file.seek(0) && file.write(bytes) == bytes.size();
}

// "lying.zip" (beta.txt's sizes lie) and "sizes.tar.gz" (see the script) in the folder.
bool makeFixtures(const QString& folder)
{
    return shell("python3 '" BRAMBOLE_FIXTURE_SCRIPTS "/damaged_entry_archives.py' '" + folder + "' '"
                 + QString::fromLatin1(kAlpha) + "' '" + QString::fromLatin1(kBeta) + "'")
           == 0;
}

// The archive is the folder's "lying.zip".
bool makeSizesLie(const QString& archive)
{
    return makeFixtures(QFileInfo(archive).path()) && QFileInfo::exists(archive);
}

QStringList copiesOf(const QString& name)
{
    return filesUnder(g_strTempViewPath()).filter(QRegularExpression("/" + QRegularExpression::escape(name) + "$"));
}

}  // namespace

// A stored entry whose CRC fails and a deflated one whose sizes lie, each clicked first in a fresh pane and
// after a sound entry was shown: the preview pane says once, under its name, what the engine said of it,
// and shows nothing else; nothing of it is left in the copy folder; a click again tries again; the
// double-click's open and View say it in one alert each and open nothing; Share is not offered.
TEST(DamagedEntryCopies, ADamagedEntryIsToldWhereTheUserLooksAndNeitherShownNorHandedOut)
{
    struct Case {
        const char* name;
        bool (*make)(const QString&);
        const char* reason;  // the engine's words for the entry
    };
    const Case cases[] = {
        {"crc.zip", &makeCrcFailed, "CRC Failed"},
        {"lying.zip", &makeSizesLie, "Unexpected end of data"},
    };
    for (const Case& c : cases) {
        for (const bool afterSound : {false, true}) {
            SCOPED_TRACE(QString("%1%2").arg(c.name, afterSound ? ", after a sound entry" : "").toStdString());
            const QString root = scratch("damaged-entry") + u'/';
            ASSERT_TRUE(c.make(root + c.name));
            ShownArchive shown(root, c.name);
            ASSERT_TRUE(shown.opened);
            PreviewController preview;
            shown.connectPreview(preview);
            RecordingOpener opener;
            const QString told = localizedString("msg.entryUnreadable").arg("beta.txt", c.reason);

            if (afterSound) {
                ASSERT_TRUE(shown.click("alpha.txt"));
                EXPECT_EQ(contentOf(shown.previewed.last()), kAlpha);
            }
            const QStringList shownBefore = shown.previewed;
            ASSERT_TRUE(shown.click("beta.txt"));
            EXPECT_EQ(shown.notices, QStringList{told});
            EXPECT_EQ(shown.previewed, shownBefore);
            EXPECT_EQ(preview.nameText(), "beta.txt");
            ASSERT_TRUE(preview.viewerArea()->messageLabel());
            EXPECT_EQ(preview.viewerArea()->messageLabel()->text(), told);
            EXPECT_TRUE(preview.shareButton()->isHidden());
            EXPECT_EQ(copiesOf("beta.txt"), QStringList());

            ASSERT_TRUE(shown.click("beta.txt"));
            EXPECT_EQ(shown.notices, QStringList({told, told})) << "a row that failed is tried again";
            EXPECT_EQ(copiesOf("beta.txt"), QStringList());

            shown.pane.doubleClickArchiveFileContent(shown.entry("beta.txt")->getItemData());
            EXPECT_EQ(oneAlert(shown.pane), told);
            shown.pane.quickLookArchiveFileAtMenu();
            EXPECT_EQ(oneAlert(shown.pane), told);
            EXPECT_TRUE(!shown.pane.quickLookWindow() || !shown.pane.quickLookWindow()->isVisible());
            EXPECT_EQ(opener.opened, QStringList());
            EXPECT_EQ(copiesOf("beta.txt"), QStringList());
            EXPECT_EQ(shown.notices.size(), 2);

            // Nothing selected any more (the pane emptied, or moved to other content): what was said of the
            // row goes with it, as a row shown goes.
            shown.pane.m_ctrlArchiveTable->clearSelection();
            EXPECT_TRUE(QTest::qWaitFor([&] { return !preview.viewerArea()->messageLabel(); }, 5000));
            EXPECT_EQ(preview.nameText(), QString());
        }
    }
}

// The entry the preview shows, rewritten in place by another program so that its CRC fails: Share reads it
// again from the archive as it is now, says once what the engine said of it, and hands nothing out; the
// preview no longer shows what the entry was before.
TEST(DamagedEntryCopies, AnEntryDamagedInPlaceIsToldByShareAndNotHandedOut)
{
    const QString root = scratch("damaged-in-place") + u'/';
    ASSERT_TRUE(pack(root + "k.zip", {{"alpha.txt", kAlpha}, {"beta.txt", kBeta}}));
    ASSERT_TRUE(makeCrcFailed(root + "next.zip"));
    ASSERT_EQ(QFileInfo(root + "next.zip").size(), QFileInfo(root + "k.zip").size());
    ShownArchive shown(root, "k.zip");
    ASSERT_TRUE(shown.opened);
    PreviewController preview;
    shown.connectPreview(preview);
    ASSERT_TRUE(shown.click("beta.txt"));
    EXPECT_EQ(contentOf(shown.previewed.last()), kBeta);

    ASSERT_EQ(shell("touch -r '" + root + "k.zip' '" + root + "stamp' && dd if='" + root + "next.zip' of='" + root
                    + "k.zip' conv=notrunc status=none && touch -r '" + root + "stamp' '" + root + "k.zip'"),
              0);
    QApplication::clipboard()->clear();
    const QStringList shownBefore = shown.previewed;
    preview.clickShareButton();
    EXPECT_EQ(oneAlert(shown.pane), localizedString("msg.entryUnreadable").arg("beta.txt", "CRC Failed"));
    EXPECT_FALSE(preview.shareMenu()->isVisible());
    EXPECT_TRUE(!QApplication::clipboard()->mimeData() || QApplication::clipboard()->mimeData()->urls().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.notices.isEmpty(); }, 20000));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(preview.viewerArea()->messageLabel() ? preview.viewerArea()->messageLabel()->text() : QString(),
              shown.notices.last());
    EXPECT_EQ(shown.previewed, shownBefore);
    EXPECT_EQ(copiesOf("beta.txt"), QStringList());
}

// On a cache of 8 MiB an entry of 4 MiB is shown, then another of 4 MiB: the copy of the first, no longer
// shown, gives way to the second, which is shown instead of refused for want of room.
TEST(DamagedEntryCopies, TheCopyOfAnEntryNoLongerShownGivesWayOnASmallCache)
{
    initOperations();
    brambole::test::ScratchMount room(g_strTempViewPath().toStdString(), "8m");
    if (!room.mounted())
        GTEST_SKIP() << "mounting a file system needs root";
    const QString root = scratch("gives-way") + u'/';
    ASSERT_EQ(shell("cd '" + root + "' && head -c 4194304 /dev/zero > first.bin && cp first.bin second.bin && "
                    "zip -q zeros.zip first.bin second.bin && rm first.bin second.bin"),
              0);
    ShownArchive shown(root, "zeros.zip");
    ASSERT_TRUE(shown.opened);

    ASSERT_TRUE(shown.click("first.bin"));
    ASSERT_TRUE(shown.click("second.bin"));
    EXPECT_EQ(shown.notices, QStringList());
    ASSERT_EQ(shown.previewed.size(), 2);
    EXPECT_EQ(QFileInfo(shown.previewed.last()).size(), 4 << 20);
    EXPECT_EQ(copiesOf("first.bin"), QStringList());

    // The first again: the second, shown until now, gives way in its turn.
    ASSERT_TRUE(shown.click("first.bin"));
    EXPECT_EQ(shown.notices, QStringList());
    EXPECT_EQ(QFileInfo(shown.previewed.last()).size(), 4 << 20);
    shown.pane.closeContentView();
}

// A ".tar.gz" cut at every point after its signature, on a cache whose room is some 60 kB. Its tar holds
// a block of numbers, stored as they are in the gzip, that read as a size of 256 kB wherever a cut leaves
// them as the size field (gzip's last four bytes). Each cut file is told damaged as its listing fails,
// never short of room; nothing stays in the cache.
TEST(DamagedEntryCopies, ACutTarGzIsToldDamagedAtEveryCutPoint)
{
    initOperations();
    brambole::test::ScratchMount room(g_strTempTarPath().toStdString(), "1088k");
    if (!room.mounted())
        GTEST_SKIP() << "mounting a file system needs root";
    const QString root = scratch("cut-everywhere") + u'/';
    ASSERT_TRUE(makeFixtures(root));
    QFile whole(root + "sizes.tar.gz");
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    ASSERT_GT(bytes.size(), 512);

    TellingHost host;
    OperationsArchiveBackend backend;
    {
        SCOPED_TRACE("whole");
        bool listed = false;
        ASSERT_TRUE(backend.listArchive(root + "sizes.tar.gz", {}, [&](ArchiveListing listing) {
            listed = listing.bSuccess && listing.sTree->getRootItem()->getChildItemCount() == 1;
            removeTempTar(listing.strTempTarPath);
        }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return listed; }, 20000)) << host.told.join(u'\n').toStdString();
        ASSERT_TRUE(waitIdle());
    }
    QStringList wrong;
    for (qsizetype cut = 2; cut < bytes.size(); ++cut) {
        const QString path = root + QString("cut%1.tar.gz").arg(cut);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.left(cut));
        file.close();
        host.told.clear();
        bool listed = false;
        bool ended = false;
        ASSERT_TRUE(backend.listArchive(path, {}, [&](ArchiveListing listing) {
            listed = listing.bSuccess;
            ended = true;
        }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended && !ZipManager::share().isWork(); }, 20000)) << cut;
        if (listed || host.told != QStringList{archiveOpenFailureText(path, AppResultCode::E_FAILED)})
            wrong << QString("%1: %2").arg(cut).arg(host.told.join(u'|'));
        QFile::remove(path);
    }
    EXPECT_EQ(wrong, QStringList());
    EXPECT_EQ(filesUnder(g_strTempTarPath()), QStringList());
}
