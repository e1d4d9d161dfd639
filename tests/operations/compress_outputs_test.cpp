// What the compress job leaves at the archive's names: only what it wrote itself, and an archive only for
// sources that are there.

#include "compress_fixtures.h"
#include "model/settings_records.h"
#include "model/strings.h"
#include "operations/zip_manager.h"
#include "services/app_sound.h"
#include "ops_fixtures.h"
#include "ops_fixtures_jobs.h"

#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>

using opstest::contentOf;

// Files that appear at the archive's names while the job runs belong to someone else: they are kept
// as they are, and the archive, written aside meanwhile, takes the next free name (a volume set moves
// whole); nothing hidden is left.
TEST(CompressOutputs, FilesThatAppearAtTheArchiveNamesAreKept)
{
    struct Case {
        const char* name;
        bool singleFile;
        bool volumes;
        QStringList appearing;
        QString archive;  // the path the archive (its first volume) gets
    };
    const Case cases[] = {
        {"one archive", true, false, {"Archive.7z"}, "Archive 2.7z"},
        {"one archive in volumes", true, true, {"Archive.7z.001", "Archive.7z.002"}, "Archive 2.7z.001"},
        {"one archive per source", false, true, {"random.bin.7z.001"}, "random.bin 2.7z.001"},
    };
    opstest::JobTest job;
    const QString big = opstest::bigIncompressibleFile(opstest::scratchDir("appear"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = opstest::scratchDir("out");
        CompressFileInfo info = opstest::compressRequest({big}, CompressFormat::_7z, out);
        info.iModel = CompressModel::ultra;
        info.bSingleFile = c.singleFile;
        info.bSupportVolume = c.volumes;
        info.dwVolumeSize = 4;
        info.iVolumeUnit = 1;  // megabytes
        const auto result = opstest::compressActingMidway(info, [&] {
            for (const QString& name : c.appearing)
                opstest::writeFile(out + "/" + name, "the user's own " + name.toUtf8());
        });
        ASSERT_TRUE(result);
        ASSERT_EQ(result->sFileStates.size(), 1u);
        EXPECT_EQ(result->sFileStates[0].iResultCode, AppResultCode::SUCCESS);
        EXPECT_EQ(result->sFileStates[0].strDstPath, out + "/" + c.archive);
        for (const QString& name : c.appearing)
            EXPECT_EQ(contentOf(out + "/" + name), "the user's own " + name.toUtf8());
        EXPECT_EQ(opstest::reference7z({"t", out + "/" + c.archive}), 0);
        for (const QString& name : opstest::namesIn(out))
            EXPECT_FALSE(name.startsWith('.')) << name.toStdString();
    }
}

// A source that is not there gives no archive: in one archive per source it is a failure of its own;
// among other sources of one archive it is named, alone, as not read.
TEST(CompressOutputs, MissingSources)
{
    opstest::JobTest job;
    const QString dir = opstest::scratchDir("missing");
    const QString present = opstest::writeFile(dir + "/src/alpha.txt", "alpha\n");
    const QString missing = dir + "/src/nothing-here";

    const QString perSourceOut = opstest::scratchDir("out");
    CompressFileInfo perSource = opstest::compressRequest({missing, present}, CompressFormat::_7z, perSourceOut);
    perSource.bSingleFile = false;
    auto result = job.compress(perSource);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->sFileStates.size(), 2u);
    EXPECT_EQ(result->sFileStates[0].iResultCode, AppResultCode::E_FAILED);
    EXPECT_EQ(result->sFileStates[0].sSrcPaths, QStringList{missing});
    EXPECT_TRUE(result->sFileStates[0].strDstPath.isEmpty());
    EXPECT_EQ(result->sFileStates[1].iResultCode, AppResultCode::SUCCESS);
    EXPECT_EQ(result->sFileStates[1].sSrcPaths, QStringList{present});
    EXPECT_EQ(opstest::namesIn(perSourceOut), QStringList{"alpha.txt.7z"});
    EXPECT_TRUE(job.host.messages.isEmpty()) << job.host.messages.join("\n").toStdString();

    const QString oneOut = opstest::scratchDir("out");
    result = job.compress(opstest::compressRequest({present, missing}, CompressFormat::zip, oneOut));
    ASSERT_TRUE(result);
    ASSERT_EQ(result->sFileStates.size(), 1u);
    EXPECT_EQ(result->sFileStates[0].iResultCode, AppResultCode::SUCCESS);
    EXPECT_EQ(result->sFileStates[0].sSrcPaths, QStringList{present});
    EXPECT_EQ(opstest::referenceEntries(oneOut + "/Archive.zip"), QStringList{"alpha.txt"});
    ASSERT_EQ(job.host.messages.size(), 1);
    EXPECT_TRUE(job.host.messages[0].contains("nothing-here"));
    EXPECT_FALSE(job.host.messages[0].contains("alpha.txt")) << job.host.messages[0].toStdString();
}

// A pipe holds nothing an archive can store: compressed alone, in either mode and with or without a
// temporary tar, it makes no archive (not an empty one), and the failure is told once, with the pipe
// and why; no success is announced, no sound plays.
TEST(CompressOutputs, APipeAloneIsAFailure)
{
    struct Case {
        const char* name;
        bool singleFile;
        CompressFormat format;
    };
    const Case cases[] = {
        {"one archive", true, CompressFormat::zip},
        {"one archive through a tar", true, CompressFormat::gzip},
        {"one archive per source", false, CompressFormat::_7z},
    };
    opstest::JobTest job;
    opstest::RecordedSounds sounds;
    const GlobalConfig saved = _G_;
    _G_.sGeneralConfig.bSuccessNotify = true;
    _G_.sGeneralConfig.bFailNotify = true;
    _G_.sCompressConfig.iAudioIndex = APPSound::defaultSoundIndex;
    const QString pipe = opstest::scratchDir("pipe") + "/fifo";
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        job.notifications.shown.clear();
        job.host.problemAlerts.clear();
        job.host.messages.clear();
        sounds.played.clear();
        const QString out = opstest::scratchDir("out");
        CompressFileInfo info = opstest::compressRequest({pipe}, c.format, out);
        info.bSingleFile = c.singleFile;
        const auto result = job.compress(info);
        ASSERT_TRUE(result);
        ASSERT_EQ(result->sFileStates.size(), 1u);
        EXPECT_EQ(result->sFileStates[0].iResultCode, AppResultCode::E_FAILED);
        EXPECT_TRUE(opstest::namesIn(out).isEmpty()) << opstest::namesIn(out).join(", ").toStdString();
        ASSERT_EQ(job.notifications.shown.size(), 1) << job.notifications.shown.join("\n").toStdString();
        EXPECT_TRUE(job.notifications.shown[0].endsWith(localizedString(QStringLiteral("msg.compressFail"))))
            << job.notifications.shown[0].toStdString();
        EXPECT_TRUE(sounds.played.isEmpty());
        ASSERT_EQ(job.host.problemAlerts.size(), 1);
        EXPECT_TRUE(job.host.problemAlerts[0].failed);
        ASSERT_EQ(job.host.problemAlerts[0].lines.size(), 1);
        EXPECT_TRUE(job.host.problemAlerts[0].lines[0].startsWith("fifo: ")) << job.host.problemAlerts[0].lines[0].toStdString();
        EXPECT_TRUE(job.host.messages.isEmpty()) << job.host.messages.join("\n").toStdString();
    }
    _G_ = saved;
}

// An archive written into one of its own sources (or a folder inside one) is written in place, beside
// what it reads: it takes the first free name there too, so an archive of that name from an earlier
// run stays exactly as it was instead of being updated.
TEST(CompressOutputs, AnArchiveWrittenIntoItsSourceNeverTouchesAnEarlierOne)
{
    struct Case {
        const char* name;
        const char* into;  // below the source folder W
        bool volumes;
        QStringList made;  // what the two runs leave in the folder, in order
    };
    const Case cases[] = {
        {"into the source", "", false, {"W.zip", "W 2.zip"}},
        {"into a folder of the source", "/out", false, {"W.zip", "W 2.zip"}},
        {"volumes", "", true, {"W.zip.001", "W 2.zip.001"}},
    };
    opstest::JobTest job;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString w = opstest::scratchDir("in-place") + "/W";
        opstest::writeFile(w + "/a.txt", "alpha\n");
        opstest::writeFile(w + "/out/b.txt", "beta\n");
        const QString folder = w + QString::fromLatin1(c.into);
        CompressFileInfo info = opstest::compressRequest({w}, CompressFormat::zip, folder, "W.zip");
        info.bSupportVolume = c.volumes;
        info.dwVolumeSize = 1;
        info.iVolumeUnit = 1;  // megabytes
        QByteArray first;
        for (int run = 0; run < 2; ++run) {
            const auto result = job.compress(info);
            ASSERT_TRUE(result);
            ASSERT_EQ(result->sFileStates.size(), 1u);
            EXPECT_EQ(result->sFileStates[0].iResultCode, AppResultCode::SUCCESS);
            EXPECT_EQ(result->sFileStates[0].strDstPath, folder + "/" + c.made[run]);
            if (run == 0)
                first = contentOf(folder + "/" + c.made[0]);
        }
        EXPECT_EQ(contentOf(folder + "/" + c.made[0]), first);
        EXPECT_EQ(opstest::reference7z({"t", "-bd", "--", folder + "/" + c.made[0]}), 0);
        EXPECT_EQ(opstest::reference7z({"t", "-bd", "--", folder + "/" + c.made[1]}), 0);
        // The second archive holds the first among W's items.
        EXPECT_TRUE(opstest::referenceEntries(folder + "/" + c.made[1])
                        .contains(QStringLiteral("W") + c.into + "/" + c.made[0]));
    }
}
