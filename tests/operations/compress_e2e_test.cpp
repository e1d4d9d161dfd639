// The compress and package job with the real engine; what it writes is checked with the reference 7z
// command on the same plug-in.

#include "engine/zip_engine.h"
#include "model/compress_format.h"
#include "model/strings.h"
#include "compress_fixtures.h"
#include "operations/zip_manager.h"
#include "ops_fixtures.h"
#include "ops_fixtures_jobs.h"
#include "platform/progress_sheet.h"
#include "services/path_strings.h"
#include "services/standard_folders.h"
#include "support/deny_reading.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

// Builds the tree that most tests compress: one small file at the top, plus a folder holding a
// 5000-byte file and a nested folder with a 300-byte file. It returns the src folder, not dir.
QString makeSources(const QString& dir)
{
    opstest::writeFile(dir + "/src/alpha.txt", "alpha\n");
    opstest::writeFile(dir + "/src/beta/inner.txt", QByteArray(5000, 'b'));
    opstest::writeFile(dir + "/src/beta/deeper/x.bin", QByteArray(300, '\x01'));
    return dir + "/src";
}

// The full listing expected when alpha.txt and beta are archived together; the folders beta and
// beta/deeper appear as entries of their own.
const QStringList kSourceEntries{"alpha.txt", "beta", "beta/deeper", "beta/deeper/x.bin", "beta/inner.txt"};

// The entries of a single-stream archive's inner tar.
QStringList innerTarEntries(const QString& archive, const QString& tarName)
{
    // A fresh scratch folder for each call, so tars from earlier extractions cannot mix into this
    // listing.
    const QString out = opstest::scratchDir("inner");
    // Extracts the outer stream with the reference 7z. On failure it returns a sentinel entry, so
    // the caller's comparison fails with a readable value instead of listing a missing tar.
    if (opstest::reference7z({"x", "-bd", "-o" + out, "--", archive}) != 0)
        return {"<cannot extract>"};
    return opstest::referenceEntries(out + "/" + tarName);
}

QStringList tarsIn(const QString& folder)
{
    // Only the folder itself is searched, not its subfolders. Hidden files are included, so a
    // temporary tar with a dotted name would still be found.
    return QDir(folder).entryList({"*.tar"}, QDir::Files | QDir::Hidden);
}

using opstest::bigIncompressibleFile;
using opstest::compressRequest;

std::shared_ptr<CompressResult> compressCancelledMidway(const CompressFileInfo& info)
{
    // Cancels through the manager at the engine's check, so the job ends as if the user had
    // pressed cancel once work was underway.
    return opstest::compressActingMidway(info, [] { ZipManager::share().userCancelWork(); });
}

}  // namespace

TEST(CompressEndToEnd, EveryFormatIsWrittenAndReadsBack)
{
    opstest::JobTest job;
    const QString dir = opstest::scratchDir("formats");
    const QString src = makeSources(dir);
    // Runs the same request through every CompressFormat value, each into a fresh output folder.
    for (CompressFormat format : EnumeratableEnumType<CompressFormat>::allValues) {
        SCOPED_TRACE(showName(format).toStdString());
        const QString out = opstest::scratchDir("out");
        auto result = job.compress(compressRequest({src + "/alpha.txt", src + "/beta"}, format, out));
        ASSERT_TRUE(result);
        // A single-file request gives one state, holding both sources and one destination.
        ASSERT_EQ(result->sFileStates.size(), 1u);
        const CompressFileState& state = result->sFileStates[0];
        EXPECT_EQ(state.iResultCode, AppResultCode::SUCCESS);
        // With no name given, the archive is "Archive" plus the format's extension, in the chosen
        // folder.
        EXPECT_EQ(state.strDstPath, out + "/Archive" + fileExtension(format));
        EXPECT_EQ(state.sSrcPaths, (QStringList{src + "/alpha.txt", src + "/beta"}));
        EXPECT_EQ(opstest::namesIn(out), (QStringList{"Archive" + fileExtension(format)}));
        // These three formats hold a single stream: the reference tool sees a tar inside, so the
        // entries are read from that tar.
        if (format == CompressFormat::xz || format == CompressFormat::gzip || format == CompressFormat::bzip2) {
            // The one stream holds the tar, which extracts under the archive's name.
            EXPECT_EQ(innerTarEntries(state.strDstPath, "Archive.tar"), kSourceEntries);
        } else {
            // The other formats are listed directly by the reference tool.
            EXPECT_EQ(opstest::referenceEntries(state.strDstPath), kSourceEntries);
        }
        // Read back through the manager's own listing too.
        EXPECT_EQ(job.list(state.strDstPath).iResultCode, AppResultCode::SUCCESS);
    }
    // The compress job's temporary tars are gone from the scratch root (the listings above keep their
    // inner tars in folders of their own).
    EXPECT_TRUE(tarsIn(globalGetTemporaryPath()).isEmpty());
}

TEST(CompressEndToEnd, ATxzHoldsExactlyItsSources)
{
    opstest::JobTest job;
    const QString dir = opstest::scratchDir("txz");
    // A same-named file one level down must not slip in beside the chosen one.
    opstest::writeFile(dir + "/a.txt", "chosen");
    opstest::writeFile(dir + "/sub/a.txt", "not chosen");
    // A source named like a command-line switch must be stored as a plain name.
    opstest::writeFile(dir + "/-r", "a name like a switch");
    const QString out = opstest::scratchDir("out");
    // A custom name ".txz" with the xz format. The inner tar is expected under "Pick.tar", so the
    // ".txz" is replaced rather than added to.
    auto result = job.compress(compressRequest({dir + "/a.txt", dir + "/-r"}, CompressFormat::xz, out, "Pick.txz"));
    ASSERT_TRUE(result);
    ASSERT_EQ(result->sFileStates.size(), 1u);
    EXPECT_EQ(result->sFileStates[0].iResultCode, AppResultCode::SUCCESS);
    // Only the two chosen items appear: neither sub/a.txt nor anything named by "-r" as a switch.
    EXPECT_EQ(innerTarEntries(out + "/Pick.txz", "Pick.tar"), (QStringList{"-r", "a.txt"}));
}

TEST(CompressEndToEnd, OneArchivePerSourceWithAPassword)
{
    opstest::JobTest job;
    const QString dir = opstest::scratchDir("persource");
    const QString src = makeSources(dir);
    for (CompressFormat format : {CompressFormat::_7z, CompressFormat::zip}) {
        SCOPED_TRACE(showName(format).toStdString());
        const QString out = opstest::scratchDir("out");
        // An older archive of the first name: the new one takes a free name beside it.
        opstest::writeFile(out + "/alpha.txt" + fileExtension(format), "older");
        CompressFileInfo info = compressRequest({src + "/alpha.txt", src + "/beta"}, format, out);
        // One archive per source rather than one for all.
        info.bSingleFile = false;
        info.bSupportPassword = true;
        info.strPassword = "open sesame";
        info.bEncryptFileName = true;
        auto result = job.compress(info);
        ASSERT_TRUE(result);
        ASSERT_EQ(result->sFileStates.size(), 2u);
        // The taken name moves to "alpha.txt 2" plus the extension, with " 2" before the
        // extension. The second source, whose name is free, keeps its plain name.
        const QStringList expected{out + "/alpha.txt 2" + fileExtension(format), out + "/beta" + fileExtension(format)};
        for (int i = 0; i < 2; ++i) {
            const CompressFileState& state = result->sFileStates[size_t(i)];
            SCOPED_TRACE(state.strDstPath.toStdString());
            EXPECT_EQ(state.iResultCode, AppResultCode::SUCCESS);
            EXPECT_EQ(state.strDstPath, expected[i]);
            // Every archive opens with the password, the second one too (a reused vector would have
            // encrypted it with the engine's mask).
            EXPECT_EQ(opstest::reference7z({"t", "-bd", "-popen sesame", "--", state.strDstPath}), 0);
            // A wrong password must fail, so a pass above cannot come from an archive without
            // encryption.
            EXPECT_NE(opstest::reference7z({"t", "-bd", "-p****", "--", state.strDstPath}), 0);
        }
        // The host is asked to reveal once, with both archives in one list. The list is cleared so
        // the next format starts with none recorded.
        EXPECT_EQ(job.host.reveals, (QList<QStringList>{expected}));
        job.host.reveals.clear();
    }
}

// One archive per item of a folder: each archive's notification names its own item, and one reveal
// shows every archive made.
TEST(CompressEndToEnd, OneArchivePerItemIsToldPerArchiveAndRevealedAtOnce)
{
    opstest::JobTest job;
    const QString dir = opstest::scratchDir("each-item");
    QStringList sources;
    // The sources are deliberately not in alphabetical order, so the checks below prove that
    // request order is kept.
    for (const char* name : {"b.txt", "c.txt", "a.txt"})
        sources << opstest::writeFile(dir + "/src/" + name, name);
    const QString out = opstest::scratchDir("out");
    CompressFileInfo info = compressRequest(sources, CompressFormat::zip, out);
    info.bSingleFile = false;
    const auto result = job.compress(info);
    ASSERT_TRUE(result);
    const QStringList made{out + "/b.txt.zip", out + "/c.txt.zip", out + "/a.txt.zip"};
    // Notifications and the reveal come asynchronously, so the test waits for them, with a
    // 10-second limit.
    ASSERT_TRUE(opstest::waitUntil([&] { return job.notifications.shown.size() >= 3 && !job.host.reveals.isEmpty(); },
                                   10000));
    // Delivers any events still queued, so an extra notification would show up in the exact
    // comparison below.
    QCoreApplication::processEvents();
    const QString success = localizedString("msg.compressSuccess");
    // Each notification is prefixed with its own item's name, in the order the sources were given.
    EXPECT_EQ(job.notifications.shown,
              (QStringList{"b.txt: " + success, "c.txt: " + success, "a.txt: " + success}));
    EXPECT_EQ(job.host.reveals, QList<QStringList>{made});
}

// One archive per source in a single-stream format: a source whose tar step fails (its name leaves no
// room for ".tar") is told as a failure of its own, and the sources after it are still compressed.
TEST(CompressEndToEnd, AFailedTarStepOfOneSourceIsToldAndTheOthersGoOn)
{
    opstest::JobTest job;
    const QString dir = opstest::scratchDir("tar-step");
    // A 255-character name: the tar step adds ".tar" to it, which makes that step fail for this
    // source.
    const QString tooLong = opstest::writeFile(dir + "/" + QString(255, u'n'), "long\n");
    const QString fine = opstest::writeFile(dir + "/fine.txt", "fine\n");
    for (CompressFormat format : {CompressFormat::gzip, CompressFormat::xz, CompressFormat::bzip2}) {
        SCOPED_TRACE(showName(format).toStdString());
        const QString out = opstest::scratchDir("out");
        CompressFileInfo info = compressRequest({tooLong, fine}, format, out);
        info.bSingleFile = false;
        // Cleared for each format, so the counts below cover only this run.
        job.notifications.shown.clear();
        const auto result = job.compress(info);
        ASSERT_TRUE(result);
        ASSERT_EQ(result->sFileStates.size(), 2u);
        // The first state fails and names only its own source. The second still succeeds, so one
        // failure does not stop the loop.
        EXPECT_EQ(result->sFileStates[0].iResultCode, AppResultCode::E_FAILED);
        EXPECT_EQ(result->sFileStates[0].sSrcPaths, QStringList{tooLong});
        EXPECT_EQ(result->sFileStates[1].iResultCode, AppResultCode::SUCCESS);
        EXPECT_EQ(result->sFileStates[1].strDstPath, out + "/fine.txt" + fileExtension(format));
        EXPECT_EQ(opstest::reference7z({"t", "-bd", "--", result->sFileStates[1].strDstPath}), 0);
        // Only the good archive is left; the failed source leaves nothing in out.
        EXPECT_EQ(opstest::namesIn(out), QStringList{"fine.txt" + fileExtension(format)});
        ASSERT_TRUE(opstest::waitUntil([&] { return job.notifications.shown.size() >= 2; }, 10000));
        // The first notification is the failure, told in its own right.
        EXPECT_TRUE(job.notifications.shown[0].contains(localizedString("msg.compressFail")))
            << job.notifications.shown[0].toStdString();
        // After queued events are delivered, exactly two notifications must remain: one failure
        // and one success, with no duplicates.
        QCoreApplication::processEvents();
        EXPECT_EQ(job.notifications.shown.size(), 2) << job.notifications.shown.join(u'|').toStdString();
        // The failed tar step leaves no temporary tar behind.
        EXPECT_TRUE(tarsIn(globalGetTemporaryPath()).isEmpty());
    }
}

TEST(CompressEndToEnd, FailuresAndEmptyRequests)
{
    opstest::JobTest job;
    // An empty request still yields one failed state, with no sources and no destination, rather
    // than an empty list.
    auto empty = job.compress(CompressFileInfo{});
    ASSERT_TRUE(empty);
    ASSERT_EQ(empty->sFileStates.size(), 1u);
    EXPECT_EQ(empty->sFileStates[0].iResultCode, AppResultCode::E_FAILED);
    EXPECT_TRUE(empty->sFileStates[0].sSrcPaths.isEmpty());
    EXPECT_TRUE(empty->sFileStates[0].strDstPath.isEmpty());

    // A source that does not exist: a failure, and no archive is left behind.
    const QString out = opstest::scratchDir("out");
    auto missing = job.compress(compressRequest({out + "/nothing-here"}, CompressFormat::_7z, out));
    ASSERT_TRUE(missing);
    ASSERT_EQ(missing->sFileStates.size(), 1u);
    EXPECT_EQ(missing->sFileStates[0].iResultCode, AppResultCode::E_FAILED);
    // A failure leaves no partial archive in the output folder.
    EXPECT_TRUE(opstest::namesIn(out).isEmpty());
}

TEST(CompressEndToEnd, CancelLeavesNoArchive)
{
    opstest::JobTest job;
    const QString dir = opstest::scratchDir("cancel");
    const QString big = bigIncompressibleFile(dir);
    // Cancelling is tried once writing a single archive and once writing volumes.
    for (bool volumes : {false, true}) {
        SCOPED_TRACE(volumes ? "volumes" : "single");
        const QString out = opstest::scratchDir("out");
        CompressFileInfo info = compressRequest({big}, CompressFormat::_7z, out);
        // The ultra level on a 16 MB random file gives the engine enough work for the cancel to
        // land midway.
        info.iModel = CompressModel::ultra;
        info.bSupportVolume = volumes;
        // Small volumes, so several exist when cancel comes; all of them must be removed.
        info.dwVolumeSize = 1;
        info.iVolumeUnit = 1;
        const auto result = compressCancelledMidway(info);
        ASSERT_TRUE(result);
        ASSERT_EQ(result->sFileStates.size(), 1u);
        EXPECT_EQ(result->sFileStates[0].iResultCode, AppResultCode::E_USER_CANCEL);
        // On mismatch, the output includes whatever names were left behind.
        EXPECT_TRUE(opstest::namesIn(out).isEmpty()) << opstest::namesIn(out).join(", ").toStdString();
    }
}

// While a job the user sees (its sheet on screen) holds the engine.
TEST(CompressEndToEnd, ASecondJobIsRefusedAndTheFirstFinishesUntouched)
{
    opstest::JobTest job;
    const QString dir = opstest::scratchDir("busy");
    const QString big = bigIncompressibleFile(dir);
    const QString out = opstest::scratchDir("out");
    CompressFileInfo info = compressRequest({big}, CompressFormat::zip, out);
    info.iModel = CompressModel::fastest;
    std::shared_ptr<CompressResult> first;
    // The first job is accepted, and its progress sheet exists right after the call.
    ASSERT_TRUE(ZipManager::share().executeCompressOperate(info, [&](auto r) { first = r; }));
    ASSERT_NE(platform::currentProgressSheet(), nullptr);
    // Marks the sheet as on screen, so the running job counts as one the user can see.
    platform::currentProgressSheet()->setOnScreen(true);

    bool secondCalled = false;
    CompressFileInfo other = compressRequest({big}, CompressFormat::_7z, out, "Other.7z");
    // A second compress is refused with a false return, and its callback must never run.
    EXPECT_FALSE(ZipManager::share().executeCompressOperate(other, [&](auto) { secondCalled = true; }));
    UncompressFileInfo listing;
    listing.strArchiveFilePath = out + "/Archive.zip";
    // A listing request is refused the same way while the first job holds the engine.
    EXPECT_FALSE(ZipManager::share().executeListOperate(listing, ArchiveCallbackType::main, [](auto&) {}));
    EXPECT_TRUE(ZipManager::share().isWork());
    // Each refusal is told to the user once: two refusals give two messages.
    EXPECT_EQ(job.host.messages.size(), 2);

    // Waits up to five minutes for the first job's callback and for the engine to go idle.
    ASSERT_TRUE(opstest::waitUntil([&] { return first && !ZipManager::share().isWork(); }, 300000));
    EXPECT_FALSE(secondCalled);
    ASSERT_EQ(first->sFileStates.size(), 1u);
    EXPECT_EQ(first->sFileStates[0].iResultCode, AppResultCode::SUCCESS);
    // Only the first job's archive exists, and it passes the reference test, so the refusals did
    // not disturb it.
    EXPECT_EQ(opstest::namesIn(out), (QStringList{"Archive.zip"}));
    EXPECT_EQ(opstest::reference7z({"t", "-bd", "--", out + "/Archive.zip"}), 0);
}

// Behind a job of a moment (its sheet not up yet: the user cannot know of it) what is asked meanwhile is
// not refused: each job waits, untouched by the first, and they run one after the other in the order
// asked, each ending before the next begins.
TEST(CompressEndToEnd, JobsAskedBehindAJobOfAMomentRunAfterItInTurn)
{
    opstest::JobTest job;
    const QString dir = opstest::scratchDir("waiting");
    const QString big = bigIncompressibleFile(dir);
    const QString out = opstest::scratchDir("out");
    CompressFileInfo info = compressRequest({big}, CompressFormat::zip, out);
    info.iModel = CompressModel::fastest;
    QStringList ended;
    bool overlapped = false;
    // The sheet is never set on screen here, so the later requests are queued rather than refused.
    ASSERT_TRUE(ZipManager::share().executeCompressOperate(info, [&](auto) { ended << "Archive.zip"; }));
    CompressFileInfo other = compressRequest({big}, CompressFormat::_7z, out, "Other.7z");
    ASSERT_TRUE(ZipManager::share().executeCompressOperate(other, [&](auto r) {
        // Marks an overlap if, when the second job ends, anything other than the first job's end
        // has been recorded.
        overlapped = overlapped || ended != QStringList{"Archive.zip"};
        ended << (r->sFileStates.size() == 1 ? r->sFileStates[0].strDstPath : QString());
    }));
    UncompressFileInfo listing;
    // Other.7z exists only after the second job has run, so a successful listing also proves the
    // order.
    listing.strArchiveFilePath = out + "/Other.7z";
    ListOutcome listed;
    ASSERT_TRUE(ZipManager::share().executeListOperate(listing, ArchiveCallbackType::main, [&](const ListOutcome& o) {
        listed = o;
        ended << "listing";
    }));
    // Nothing is refused, so the host shows no message.
    EXPECT_TRUE(job.host.messages.isEmpty()) << job.host.messages.join("\n").toStdString();

    ASSERT_TRUE(opstest::waitUntil([&] { return ended.size() == 3 && !ZipManager::share().isWork(); }, 300000));
    EXPECT_FALSE(overlapped);
    // The end order matches the order the requests were made in.
    EXPECT_EQ(ended, (QStringList{"Archive.zip", out + "/Other.7z", "listing"}));
    EXPECT_EQ(listed.iResultCode, AppResultCode::SUCCESS);
    EXPECT_EQ(opstest::namesIn(out), (QStringList{"Archive.zip", "Other.7z"}));
    EXPECT_EQ(opstest::reference7z({"t", "-bd", "--", out + "/Archive.zip"}), 0);
    EXPECT_EQ(opstest::reference7z({"t", "-bd", "--", out + "/Other.7z"}), 0);
    EXPECT_TRUE(job.host.messages.isEmpty());
}

TEST(CompressEndToEnd, OnlySourcesThatWentInCompletelyCountAsArchived)
{
    opstest::JobTest job;
    const QString dir = opstest::scratchDir("partial");
    const QString src = makeSources(dir);
    auto result = [&] {
        // The file is unreadable only while the lambda runs; the guard restores it when the result
        // is returned.
        const brambole::test::DenyReading deny(src + "/beta/deeper/x.bin");
        return job.compress(
            compressRequest({src + "/alpha.txt", src + "/beta"}, CompressFormat::zip, dir, "Both.zip"));
    }();
    ASSERT_TRUE(result);
    ASSERT_EQ(result->sFileStates.size(), 1u);
    // The job still succeeds even though one file could not be read.
    EXPECT_EQ(result->sFileStates[0].iResultCode, AppResultCode::SUCCESS);
    // "delete source" acts on this list: the folder with an unreadable file in it is not on it.
    EXPECT_EQ(result->sFileStates[0].sSrcPaths, (QStringList{src + "/alpha.txt"}));
    // One message reports the failure, and it names the folder with the unreadable file.
    ASSERT_EQ(job.host.messages.size(), 1);
    EXPECT_TRUE(job.host.messages[0].contains("beta"));
}

TEST(CompressEndToEnd, VolumesTakeAFreeSetNameAndReportTheFirstVolume)
{
    opstest::JobTest job;
    const QString dir = opstest::scratchDir("volumes");
    QByteArray bytes(40 * 1024, Qt::Uninitialized);
    // Fills 40 KB with seeded random 32-bit words (bytes.size() / 4 of them), so the data does not
    // compress and the volume count is stable.
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    const QString source = opstest::writeFile(dir + "/src/noise.bin", bytes);
    // A volume of an older set of the same name, the first one or a stray later one: a new set must
    // not land on it.
    for (const char* older : {"Archive.7z.001", "Archive.7z.002"}) {
        SCOPED_TRACE(older);
        const QString out = opstest::scratchDir("out");
        opstest::writeFile(out + "/" + older, "an older volume");

        CompressFileInfo info = compressRequest({source}, CompressFormat::_7z, out);
        info.bSupportVolume = true;
        // Volumes of 16 KB: 40 KB of incompressible data needs three volumes, .001 to .003.
        info.dwVolumeSize = 16;
        info.iVolumeUnit = 0;  // kilobytes
        auto result = job.compress(info);
        ASSERT_TRUE(result);
        ASSERT_EQ(result->sFileStates.size(), 1u);
        EXPECT_EQ(result->sFileStates[0].iResultCode, AppResultCode::SUCCESS);
        // The whole set moves to "Archive 2" even when only .002 of the old set exists, and the
        // result reports the first volume.
        EXPECT_EQ(result->sFileStates[0].strDstPath, out + "/Archive 2.7z.001");
        EXPECT_EQ(opstest::namesIn(out),
                  (QStringList{"Archive 2.7z.001", "Archive 2.7z.002", "Archive 2.7z.003", older}));
        EXPECT_EQ(opstest::reference7z({"t", "-bd", "--", out + "/Archive 2.7z.001"}), 0);
        // The older volume keeps its content byte for byte.
        QFile kept(out + "/" + older);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), "an older volume");
    }
}

TEST(CompressEndToEnd, CancelDuringTheFirstOfSeveralSourcesStopsTheLoop)
{
    opstest::JobTest job;
    const QString dir = opstest::scratchDir("cancel-each");
    const QString big = bigIncompressibleFile(dir);
    const QString small1 = opstest::writeFile(dir + "/one.txt", "1");
    const QString small2 = opstest::writeFile(dir + "/two.txt", "2");
    const QString out = opstest::scratchDir("out");
    // The big file comes first, so the cancel lands while it is being compressed and before the
    // small files start.
    CompressFileInfo info = compressRequest({big, small1, small2}, CompressFormat::_7z, out);
    // One archive per source, so the small files would each be a separate step of the loop.
    info.bSingleFile = false;
    info.iModel = CompressModel::ultra;
    const auto result = compressCancelledMidway(info);
    ASSERT_TRUE(result);
    // Only one state comes back: the loop stops at the cancel, and the later sources get no state
    // at all.
    ASSERT_EQ(result->sFileStates.size(), 1u);
    EXPECT_EQ(result->sFileStates[0].iResultCode, AppResultCode::E_USER_CANCEL);
    EXPECT_EQ(result->sFileStates[0].sSrcPaths, (QStringList{big}));
    // The cancelled source has no destination, and nothing is left in out or revealed.
    EXPECT_TRUE(result->sFileStates[0].strDstPath.isEmpty());
    EXPECT_TRUE(opstest::namesIn(out).isEmpty());
    EXPECT_TRUE(job.host.reveals.isEmpty());
}
