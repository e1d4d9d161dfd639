// Extracted items that cannot be moved to their place are never deleted: they stay in a visible
// folder beside the destination, and the window says where. Real engine, archives made at test time.

#include "model/strings.h"
#include "operations/zip_manager.h"
#include "ops_fixtures.h"
#include "ops_fixtures_jobs.h"
#include "posix/creation_mask.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
}

FileInfoPtr row(const std::string& path)
{
    auto info = std::make_shared<FileInfo>();
    info->m_strFilePath = QString::fromStdString(path);
    info->m_iType = OperateFileType::ArchiveSubFile;
    return info;
}

class KeptItems : public ::testing::Test {
protected:
    opstest::JobTest job;
};

// The one alert of a failure that kept items: it says where they are and why, and nothing else says
// it again.
void expectOneAlertSaying(const opstest::FakeHost& host, const QString& dest, const QString& kept)
{
    EXPECT_TRUE(host.messages.isEmpty()) << host.messages.join("\n").toStdString();
    ASSERT_EQ(host.problemAlerts.size(), 1);
    EXPECT_TRUE(host.problemAlerts[0].failed);
    const QString said = host.problemAlerts[0].message;
    EXPECT_TRUE(said.contains(kept)) << said.toStdString();
    EXPECT_TRUE(said.contains(dest + ":")) << said.toStdString();
}

}  // namespace

// The user's namesake of the one top-level item cannot be moved aside (a name of 255 bytes has no
// room for " 2"): the extracted item is not deleted but kept in a visible folder beside the
// destination, and the failure says where.
TEST_F(KeptItems, AnItemThatCannotBePublishedIsKeptAndTold)
{
    const QString dir = opstest::scratchDir("kept");
    const std::string name(255, 'n');
    const std::string script = "import zipfile,sys; z=zipfile.ZipFile(sys.argv[1],'w'); z.writestr(sys.argv[2], 'archive data\\n'); z.close()";
    ASSERT_EQ(brambole::test::runCommand("python3 -c \"" + script + "\" '" + dir.toStdString() + "/long.zip' " + name), 0);
    const QString dest = dir + "/dest";
    const QString longName = QString::fromStdString(name);
    opstest::writeFile(dest + "/" + longName, "mine\n");

    UncompressFileInfo request = opstest::extractRequest(dir + "/long.zip", dest);
    request.bEnableNotify = true;
    const auto result = job.extract({request});
    EXPECT_EQ(result->sFileStates.front()->iResultCode, AppResultCode::E_FAILED);
    const QString kept = dest + "/long (not moved)";
    EXPECT_EQ(readAll(dest + "/" + longName), "mine\n");
    EXPECT_EQ(readAll(kept + "/" + longName), "archive data\n");
    EXPECT_EQ(opstest::namesIn(dest), (QStringList{"long (not moved)", longName}));
    expectOneAlertSaying(job.host, dest, kept);
    // A folder of the user's now, with the mode of any new folder.
    struct stat info {};
    ASSERT_EQ(::lstat(QFile::encodeName(kept).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0777 & ~posix::processUmask());
}

// A chosen item that cannot be moved out of the extraction root (its namesake takes the name, and a
// name of 255 bytes has no room for " 2"): a failure, told with where the items are kept; the root is
// kept in sight instead of deleted, and the success sound does not play.
TEST_F(KeptItems, AChosenItemThatCannotBeMovedOutIsAFailureAndKept)
{
    opstest::RecordedSounds sounds;
    const QString dir = opstest::scratchDir("chosen-kept");
    const std::string name(255, 'n');
    const std::string script = "import zipfile,sys; z=zipfile.ZipFile(sys.argv[1],'w'); "
                               "z.writestr('d/'+sys.argv[2], 'archive data\\n'); z.writestr('other.txt', 'o'); z.close()";
    ASSERT_EQ(brambole::test::runCommand("python3 -c \"" + script + "\" '" + dir.toStdString() + "/long.zip' " + name), 0);
    const QString dest = dir + "/dest";
    const QString longName = QString::fromStdString(name);
    QDir().mkpath(dest);

    // Moved out when the name is free: the sound plays.
    EXPECT_EQ(job.extractChosen(dir + "/long.zip", {row("d/" + name)}, dest), QStringList{dest + "/" + longName});
    EXPECT_EQ(sounds.played.size(), 1);
    EXPECT_EQ(opstest::namesIn(dest), QStringList{longName});

    EXPECT_EQ(job.extractChosen(dir + "/long.zip", {row("d/" + name)}, dest), QStringList());
    EXPECT_EQ(sounds.played.size(), 1);
    const QString kept = dest + "/long (not moved)";
    EXPECT_EQ(opstest::namesIn(dest), (QStringList{"long (not moved)", longName}));
    EXPECT_EQ(readAll(kept + "/d/" + longName), "archive data\n");
    ASSERT_TRUE(opstest::waitUntil([&] { return !job.host.problemAlerts.isEmpty(); }, 10000));
    expectOneAlertSaying(job.host, dest, kept);
}
