// A 7z update that records deleted entries, extracted by the window's job: what the update changed
// lands, and the deleted entries leave nothing behind, neither in the result nor beside it.

#include "model/settings_records.h"
#include "model/zip_tree.h"
#include "model/strings.h"
#include "ops_fixtures.h"
#include "ops_fixtures_jobs.h"
#include "support/test_env.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <functional>

namespace {

QStringList treeOf(const QString& folder)
{
    QStringList paths;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        paths << QDir(folder).relativeFilePath(path) +
                     (file.open(QIODevice::ReadOnly) ? " = " + QString::fromUtf8(file.readAll()) : QString());
    }
    paths.sort();
    return paths;
}

// The reference's differential update of the tree in dir/src: an archive of it (base.7z), then
// `change` on the tree, then dir/diff.7z with what changed, a deleted entry for each item gone. The
// path of diff.7z, or empty when the reference failed.
QString differentialUpdate(const QString& dir, const std::function<void()>& change)
{
    const std::string cd = "cd '" + (dir + "/src").toStdString() + "' && " + BRAMBOLE_REFERENCE_7Z;
    if (brambole::test::runCommand(cd + " a -bso0 ../base.7z .") != 0)
        return QString();
    change();
    if (brambole::test::runCommand(cd + " u -bso0 ../base.7z -u- '-up0q3r2x2y2z0w2!../diff.7z' .") != 0)
        return QString();
    return dir + "/diff.7z";
}

}  // namespace

TEST(ExtractDifferential, DeletedEntriesLeaveNothing)
{
    const QString dir = opstest::scratchDir("differential");
    opstest::writeFile(dir + "/src/keep.txt", "first\n");
    opstest::writeFile(dir + "/src/gone.txt", "gone\n");
    opstest::writeFile(dir + "/src/olddir/x.txt", "x\n");
    const QString diff = differentialUpdate(dir, [&] {
        opstest::writeFile(dir + "/src/keep.txt", "second\n");
        QFile::remove(dir + "/src/gone.txt");
        QDir(dir + "/src/olddir").removeRecursively();
    });
    ASSERT_FALSE(diff.isEmpty());

    // The user's own file of a deleted entry's name stands beside the result and stays as it is.
    const QString dest = opstest::scratchDir("differential-out");
    opstest::writeFile(dest + "/gone.txt", "the user's\n");
    opstest::JobTest job;
    const auto result = job.extract({opstest::extractRequest(diff, dest)});
    ASSERT_EQ(result->sFileStates.size(), 1u);
    const ArchiveFileInfo& entry = *result->sFileStates.front();
    EXPECT_EQ(entry.iResultCode, AppResultCode::SUCCESS);
    // Deleted entries are no items of the result: what is left is one top-level file, which needs no
    // folder of its own.
    EXPECT_EQ(entry.strStorePath, dest + "/keep.txt");
    EXPECT_EQ(treeOf(dest), (QStringList{"gone.txt = the user's\n", "keep.txt = second\n"}));

    // Listed in a pane, the archive shows what extracting it writes: no row for a deleted entry.
    const ListOutcome listed = job.list(diff);
    ASSERT_EQ(listed.iResultCode, AppResultCode::SUCCESS);
    QStringList rows;
    for (const TreeItemPtr& row : listed.sTree->getRootItem()->m_sChildItems)
        rows << row->getItemData()->m_strFilePath;
    EXPECT_EQ(rows, QStringList{"keep.txt"});
}

// An update of a tree whose top-level items were all deleted holds nothing but their deleted entries,
// and an empty archive nothing at all: its extraction writes nothing, so it has no result to show, select or reveal (not the user's own
// item of such a name, not a folder named after the archive), and its notice is a plain success.
TEST(ExtractDifferential, DeletedEntriesAloneMakeNoResult)
{
    const GlobalConfig saved = _G_;
    _G_.sGeneralConfig.bSuccessNotify = true;
    _G_.sUncompressConfig.bShowInFinder = true;
    struct Case {
        const char* name;
        QStringList deleted;  // top-level items of the base taken away before the update
    };
    const Case cases[] = {
        {"one file", {"f"}},
        {"two files", {"f", "g"}},
        {"a folder and its file", {"d"}},
        {"an empty tar, which holds nothing at all", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = opstest::scratchDir("deleted-only");
        opstest::writeFile(dir + "/src/f", "f\n");
        opstest::writeFile(dir + "/src/g", "g\n");
        opstest::writeFile(dir + "/src/d/x", "x\n");
        const QString empty = dir + "/empty.tar";
        const QString diff =
            c.deleted.isEmpty()
                ? (brambole::test::runCommand("tar -cf '" + empty.toStdString() + "' -T /dev/null") == 0 ? empty
                                                                                                       : QString())
                : differentialUpdate(dir, [&] {
                      for (const QString& name : c.deleted)
                          EXPECT_TRUE(QFileInfo(dir + "/src/" + name).isDir()
                                          ? QDir(dir + "/src/" + name).removeRecursively()
                                          : QFile::remove(dir + "/src/" + name));
                  });
        ASSERT_FALSE(diff.isEmpty());

        const QString dest = opstest::scratchDir("deleted-only-out");
        opstest::writeFile(dest + "/f", "the user's f\n");
        opstest::writeFile(dest + "/d/x", "the user's x\n");
        const QStringList before = treeOf(dest);
        opstest::JobTest job;
        UncompressFileInfo request = opstest::extractRequest(diff, dest);
        request.bEnableNotify = true;
        const auto result = job.extract({request});
        ASSERT_EQ(result->sFileStates.size(), 1u);
        const ArchiveFileInfo& entry = *result->sFileStates.front();
        EXPECT_EQ(entry.iResultCode, AppResultCode::SUCCESS);
        EXPECT_EQ(entry.strStorePath, QString());
        EXPECT_EQ(treeOf(dest), before);
        EXPECT_TRUE(opstest::waitUntil([&] { return !job.notifications.shown.isEmpty(); }, 10000));
        EXPECT_EQ(job.notifications.shown,
                  QStringList{QFileInfo(diff).fileName() + ": " + localizedString("msg.extractSuccess")});
        EXPECT_TRUE(job.host.reveals.isEmpty());
        EXPECT_TRUE(job.host.problemAlerts.isEmpty());
    }
    _G_ = saved;
}
