// RAR archives through the application's extract, test and chosen-items jobs with the real engine,
// on the archives of tests/fixtures/rar_archives.py. Their "v2" RAR5 archives are ones the plug-in
// reports "Unsupported Method" for, so the engine reads them through libarchive.

#include "operations/zip_manager.h"
#include "ops_fixtures.h"
#include "ops_fixtures_jobs.h"
#include "support/act_at_check.h"
#include "support/test_env.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

const QString& fixtures()
{
    static const QString dir = [] {
        const QString out = opstest::scratchDir("rar-fixtures");
        const std::string script = std::string(BRAMBOLE_FIXTURE_SCRIPTS) + "/rar_archives.py";
        EXPECT_EQ(brambole::test::runCommand("python3 '" + script + "' '" + out.toStdString() + "'"), 0);
        return out;
    }();
    return dir;
}

QString fixture(const char* name)
{
    return fixtures() + QLatin1Char('/') + QString::fromLatin1(name);
}

// Every entry below the folder with what it holds: a link's target, a file's bytes, "/" for a folder.
QStringList contentsOf(const QString& folder)
{
    QStringList lines;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        QString line = QDir(folder).relativeFilePath(info.filePath());
        if (info.isSymLink()) {
            line += " -> " + info.symLinkTarget().section('/', -1);
        } else if (info.isDir()) {
            line += "/";
        } else {
            QFile file(info.filePath());
            line += " = " + (file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().toHex()) : "?");
        }
        lines << line;
    }
    lines.sort();
    return lines;
}

class RarEndToEnd : public ::testing::Test {
protected:
    void SetUp() override { fixtures(); }
    void TearDown() override { ::unsetenv("BRAMBOLE_RAR_THROUGH_LIBARCHIVE"); }

    std::shared_ptr<UncompressResult> extract(const QString& archive, const QString& destination)
    {
        UncompressFileInfo info;
        info.strArchiveFilePath = archive;
        info.strStorePath = destination;
        info.bEnableNotify = false;
        return job.extract({info});
    }

    opstest::JobTest job;
};

}  // namespace

TEST_F(RarEndToEnd, ExtractAndTestGiveTheGeneratorsTree)
{
    const QStringList expected = contentsOf(fixture("tree"));
    ASSERT_EQ(expected.size(), 6);
    struct Case {
        const char* archive;
        bool force;  // every item through libarchive, RAR 4 included
    };
    for (const Case& c : {Case{"rar5v2.rar", false}, Case{"vol5v2.part1.rar", false}, Case{"rar4.rar", true},
                          Case{"vol4.rar", true}}) {
        SCOPED_TRACE(c.archive);
        if (c.force)
            ::setenv("BRAMBOLE_RAR_THROUGH_LIBARCHIVE", "1", 1);
        const QString dest = opstest::scratchDir("rar-extract");
        const auto result = extract(fixture(c.archive), dest);
        ASSERT_EQ(result->sFileStates.size(), 1u);
        const ArchiveFileInfo& entry = *result->sFileStates.front();
        EXPECT_EQ(entry.iResultCode, AppResultCode::SUCCESS);
        // Several top-level items: a folder named after the archive.
        EXPECT_EQ(QFileInfo(entry.strStorePath).path(), dest);
        EXPECT_EQ(contentsOf(entry.strStorePath), expected);

        const TestOutcome tested = job.test(fixture(c.archive));
        EXPECT_EQ(tested.iResultCode, AppResultCode::SUCCESS);
        EXPECT_EQ(tested.strArchiveType.toLower(), "rar5v2.rar" == std::string(c.archive) ||
                                                           "vol5v2.part1.rar" == std::string(c.archive)
                                                       ? "rar5"
                                                       : "rar");
        ::unsetenv("BRAMBOLE_RAR_THROUGH_LIBARCHIVE");
    }
}

TEST_F(RarEndToEnd, ChosenItemsComeThroughLibarchive)
{
    const QString dest = opstest::scratchDir("rar-chosen");
    auto row = [](const char* path) {
        auto info = std::make_shared<FileInfo>();
        info->m_strFilePath = QString::fromUtf8(path);
        info->m_iType = OperateFileType::ArchiveSubFile;
        return info;
    };
    QStringList newPaths = job.extractChosen(fixture("rar5v2.rar"), {row("docs/readme.txt"), row("docs/Ünïcødé ☃.txt")}, dest);
    newPaths.sort();
    EXPECT_EQ(newPaths, (QStringList{dest + "/readme.txt", dest + QString::fromUtf8("/Ünïcødé ☃.txt")}));
    EXPECT_EQ(opstest::namesIn(dest), (QStringList{"readme.txt", QString::fromUtf8("Ünïcødé ☃.txt")}));
}

TEST_F(RarEndToEnd, EntryNamedUpStaysInsideTheDestination)
{
    const QString parent = opstest::scratchDir("rar-up");
    const QString dest = parent + "/dest";
    QDir().mkpath(dest);
    const auto result = extract(fixture("up5v2.rar"), dest);
    EXPECT_EQ(result->sFileStates.front()->iResultCode, AppResultCode::SUCCESS);
    EXPECT_EQ(opstest::namesIn(parent), QStringList{"dest"});
    EXPECT_EQ(contentsOf(dest), QStringList{"x = " + QString::fromLatin1(QByteArray("up\n").toHex())});
}

// The user cancels while libarchive writes the big file: the job says so and no partial file stays. The
// cancel comes from the engine's own cancel check once more than 1 MiB of the file is on disk, so it lands
// in the middle of the file however busy the machine is.
TEST_F(RarEndToEnd, CancelLeavesNoPartialFile)
{
    const QString dir = opstest::scratchDir("rar-cancel");
    const std::string script = std::string(BRAMBOLE_FIXTURE_SCRIPTS) + "/rar_archives.py";
    ASSERT_EQ(brambole::test::runCommand("python3 '" + script + "' '" + dir.toStdString() + "' --big 64"), 0);
    const QString dest = dir + "/dest";
    QDir().mkpath(dest);
    UncompressFileInfo info;
    info.strArchiveFilePath = dir + "/big5v2.rar";
    info.strStorePath = dest;
    info.bEnableNotify = false;
    std::shared_ptr<UncompressResult> result;
    bool done = false;
    // On the engine's thread, at its checks: the staging folder the file is written in lies below dest.
    brambole::test::ActAtCheck cancel(
        [&dest] {
            QDirIterator it(dest, {"big.bin"}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            return it.hasNext() && QFileInfo(it.next()).size() > (1 << 20);
        },
        [] { ZipManager::share().userCancelWork(); });
    ASSERT_TRUE(ZipManager::share().executeUncompressOperate({info}, true, [&](std::shared_ptr<UncompressResult> r) {
        result = std::move(r);
        done = true;
    }));
    EXPECT_TRUE(opstest::waitUntil([&] { return done && !ZipManager::share().isWork(); }, 300000));
    EXPECT_TRUE(cancel.fired());
    ASSERT_TRUE(result);
    ASSERT_EQ(result->sFileStates.size(), 1u);
    EXPECT_EQ(result->sFileStates.front()->iResultCode, AppResultCode::E_USER_CANCEL);
    QDirIterator left(dest, {"big.bin"}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    EXPECT_FALSE(left.hasNext());
}

// An encrypted RAR item that nothing here can decode: no password is asked for (none could help),
// and the failure names the item and says why.
TEST_F(RarEndToEnd, EncryptedItemFailsWithoutAPasswordQuestion)
{
    for (const char* archive : {"enc4.rar", "enc5v2.rar"}) {
        SCOPED_TRACE(archive);
        const QString dest = opstest::scratchDir("rar-encrypted");
        const auto result = extract(fixture(archive), dest);
        ASSERT_EQ(result->sFileStates.size(), 1u);
        const ArchiveFileInfo& entry = *result->sFileStates.front();
        EXPECT_NE(entry.iResultCode, AppResultCode::SUCCESS);
        EXPECT_NE(entry.iResultCode, AppResultCode::E_PASSWORD);
        EXPECT_EQ(job.prompt.asked(), 0);
        ASSERT_EQ(entry.sProblems.items().size(), 1);
        EXPECT_EQ(entry.sProblems.items().front().strName, "secret.txt");
        EXPECT_EQ(entry.sProblems.items().front().strReason, "Encrypted RAR item can not be extracted here")
            << entry.sProblems.lines().join('\n').toStdString();
    }
}

// The RAR 3 volume set kept beside the repository, named at its first volume: the extraction fails
// naming the one item libarchive cannot read and why, and the small files come out.
TEST_F(RarEndToEnd, VolumeSetFailureNamesTheItem)
{
    const QString set = QStringLiteral(BRAMBOLE_SHARED_FIXTURES) + "/rar3-volume-set";
    if (!QFileInfo(set).isDir())
        GTEST_SKIP() << "the RAR 3 volume set is not at " << set.toStdString()
                     << " (configure with -DBRAMBOLE_SHARED_FIXTURES=FOLDER to point at the folder that holds it)";
    const QString dest = opstest::scratchDir("rar-volume-set");
    const auto result = extract(set + "/set.part0001.rar", dest);
    ASSERT_EQ(result->sFileStates.size(), 1u);
    const ArchiveFileInfo& entry = *result->sFileStates.front();
    EXPECT_NE(entry.iResultCode, AppResultCode::SUCCESS);
    ASSERT_EQ(entry.sProblems.items().size(), 1) << entry.sProblems.lines().join('\n').toStdString();
    EXPECT_EQ(entry.sProblems.items().front().strName, "ppmd_lzss_conversion_test.txt");
    EXPECT_EQ(entry.sProblems.items().front().strReason, "Data Error (File CRC error)");
    QStringList small;
    QDirIterator it(dest, {"*.html", "test.txt"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        small << QDir(dest).relativeFilePath(path) + " " + QString::number(QFileInfo(path).size());
    }
    small.sort();
    // Several top-level items: a folder named after the set. Their bytes are the engine tests'.
    EXPECT_EQ(small, (QStringList{"set.part0001/LibarchiveAddingTest.html 20111",
                                  "set.part0001/testdir/LibarchiveAddingTest.html 20111",
                                  "set.part0001/testdir/test.txt 20"}))
        << small.join('\n').toStdString();
    brambole::test::removeScratchTree(dest.toStdString());  // the big item's file is 240 MB
}
