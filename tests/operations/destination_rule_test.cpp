// The destination rule on its own: what it creates, moves and chooses before anything is extracted.

#include "model/operation_requests.h"
#include "operations/content_check.h"
#include "operations/destination_rule.h"
#include "operations/zip_manager.h"
#include "ops_fixtures.h"
#include "support/test_env.h"
#include "support/unprivileged_child.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString makeFixtures()
{
    const QString out = opstest::scratchDir("rule-fixtures");
    const std::string script = std::string(BRAMBOLE_FIXTURE_SCRIPTS) + "/extract_archives.py";
    EXPECT_EQ(brambole::test::runCommand("python3 '" + script + "' '" + out.toStdString() + "'"), 0);
    return out;
}

UncompressFileInfo request(const QString& archive, const QString& destination, bool fixStoreName = false)
{
    UncompressFileInfo info;
    info.strArchiveFilePath = archive;
    info.strStorePath = destination;
    info.bFixStoreName = fixStoreName;
    return info;
}

}  // namespace

TEST(DestinationRule, FixedStoreNameCreatesAndMovesNothing)
{
    const QString fixtures = makeFixtures();
    const QString dest = opstest::scratchDir("rule-fixed");
    opstest::writeFile(dest + "/docs/old.txt", "old\n");

    UncompressFileInfo multi = request(fixtures + "/multi.zip", dest, true);
    DestinationPlan plan;
    ASSERT_EQ(checkArchiveFileContent(g_sCheckArchiveFile, multi, plan), AppResultCode::SUCCESS);
    EXPECT_EQ(multi.strStorePath, dest + "/multi");
    EXPECT_EQ(plan.strExtractInto, dest + "/multi");
    EXPECT_TRUE(plan.createdPaths.isEmpty());

    UncompressFileInfo docs = request(fixtures + "/docs.zip", dest, true);
    ASSERT_EQ(checkArchiveFileContent(g_sCheckArchiveFile, docs, plan), AppResultCode::SUCCESS);
    EXPECT_EQ(plan.strRootPath, dest);
    EXPECT_EQ(plan.strExtractInto, dest);
    EXPECT_EQ(opstest::namesIn(dest), QStringList{"docs"});

    // A file that is no archive at all is told as such, and nothing is made for it.
    UncompressFileInfo broken = request(opstest::writeFile(dest + "/broken.zip", "no archive"), dest);
    EXPECT_EQ(checkArchiveFileContent(g_sCheckArchiveFile, broken, plan), AppResultCode::E_NOT_ARCHIVE);
    EXPECT_EQ(opstest::namesIn(dest), (QStringList{"broken.zip", "docs"}));
}

namespace {

// Extracts the archive into dest, where the user's item of its top-level name cannot be moved aside; 0 when
// the archive stopped with an error instead of writing into that item and kept what it extracted, visible,
// in the folder `kept` beside it; else the step that went wrong.
int stopsBesideTheNamesake(const QString& archive, const QString& dest, const QString& top, const QString& kept)
{
    UncompressFileInfo info = request(archive, dest);
    DestinationPlan plan;
    if (checkArchiveFileContent(g_sCheckArchiveFile, info, plan) != AppResultCode::SUCCESS)
        return 1;
    // The engine writes into the job's staging folder, never into the user's item.
    UncompressFileInfo run = info;
    run.strStorePath = plan.strExtractInto;
    if (plan.strExtractInto == dest + "/" + top || ZipManager::uncompressArchiveFile(run) != AppResultCode::SUCCESS)
        return 2;
    QStringList published;
    if (publishStagedItems(plan, published) || !published.isEmpty())
        return 3;
    if (plan.strKeptPath != kept || plan.iKeptError == 0 || plan.strRootPath != kept + "/" + top
        || plan.createdPaths.contains(kept) || !plan.strStaging.isEmpty())
        return 4;
    return 0;
}

}  // namespace

// In a sticky folder another user's item cannot be renamed.
TEST(DestinationRule, ANamesakeThatCannotBeMovedAsideStopsTheArchive)
{
    // Only root can give the item to one user and run the extraction as another.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to extract as another user than the namesake's owner";
    const QString fixtures = makeFixtures();
    brambole::test::ReachableDir reach;
    const QString base = QString::fromStdString(reach.path());
    const QString dest = base + "/dest";
    QDir().mkpath(dest + "/docs");
    opstest::writeFile(dest + "/docs/mine.txt", "mine\n");
    ASSERT_EQ(::chmod(QFile::encodeName(dest).constData(), 01777), 0);
    ASSERT_TRUE(QFile::copy(fixtures + "/docs.zip", base + "/docs.zip"));
    ASSERT_EQ(::chmod(QFile::encodeName(base + "/docs.zip").constData(), 0644), 0);

    const QString kept = dest + "/docs (not moved)";
    EXPECT_EQ(brambole::test::runUnprivileged([&] { return stopsBesideTheNamesake(base + "/docs.zip", dest, "docs", kept); }), 0);
    EXPECT_EQ(opstest::namesIn(dest), (QStringList{"docs", "docs (not moved)"}));
    EXPECT_EQ(opstest::namesIn(dest + "/docs"), QStringList{"mine.txt"});
    EXPECT_EQ(opstest::namesIn(kept), QStringList{"docs"});
    EXPECT_TRUE(QFileInfo::exists(kept + "/docs/sub/b.txt"));
}

// A name of the longest length a file system allows has no numbered free name ("NAME 2" is too long), so
// even the user's own item cannot be moved aside.
TEST(DestinationRule, ANamesakeWithNoNumberedNameStopsTheArchive)
{
    const QString base = opstest::scratchDir("rule-long-name");
    const QString top = QString(NAME_MAX, u'n');
    opstest::writeFile(base + "/source/" + top + "/sub/b.txt", "theirs\n");
    ASSERT_EQ(opstest::reference7z({"a", "-tzip", base + "/long.zip", base + "/source/" + top}), 0);
    const QString dest = base + "/dest";
    opstest::writeFile(dest + "/" + top + "/mine.txt", "mine\n");

    const QString kept = dest + "/long (not moved)";
    EXPECT_EQ(stopsBesideTheNamesake(base + "/long.zip", dest, top, kept), 0);
    EXPECT_EQ(opstest::namesIn(dest), (QStringList{"long (not moved)", top}));
    EXPECT_EQ(opstest::namesIn(dest + "/" + top), QStringList{"mine.txt"});
    EXPECT_EQ(opstest::namesIn(kept), QStringList{top});
    EXPECT_TRUE(QFileInfo::exists(kept + "/" + top + "/sub/b.txt"));
}
