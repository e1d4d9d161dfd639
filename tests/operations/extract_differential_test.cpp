// A 7z update that records deleted entries, extracted by the window's job: what the update changed
// lands, and the deleted entries leave nothing behind, neither in the result nor beside it.

#include "ops_fixtures.h"
#include "ops_fixtures_jobs.h"
#include "support/test_env.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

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

}  // namespace

TEST(ExtractDifferential, DeletedEntriesLeaveNothing)
{
    const QString dir = opstest::scratchDir("differential");
    opstest::writeFile(dir + "/src/keep.txt", "first\n");
    opstest::writeFile(dir + "/src/gone.txt", "gone\n");
    opstest::writeFile(dir + "/src/olddir/x.txt", "x\n");
    const std::string cd = "cd '" + (dir + "/src").toStdString() + "' && " + BRAMBOLE_REFERENCE_7Z;
    ASSERT_EQ(brambole::test::runCommand(cd + " a -bso0 ../base.7z ."), 0);
    opstest::writeFile(dir + "/src/keep.txt", "second\n");
    QFile::remove(dir + "/src/gone.txt");
    QDir(dir + "/src/olddir").removeRecursively();
    ASSERT_EQ(brambole::test::runCommand(cd + " u -bso0 ../base.7z -u- '-up0q3r2x2y2z0w2!../diff.7z' ."), 0);

    // The user's own file of a deleted entry's name stands beside the result and stays as it is.
    const QString dest = opstest::scratchDir("differential-out");
    opstest::writeFile(dest + "/gone.txt", "the user's\n");
    opstest::JobTest job;
    const auto result = job.extract({opstest::extractRequest(dir + "/diff.7z", dest)});
    ASSERT_EQ(result->sFileStates.size(), 1u);
    const ArchiveFileInfo& entry = *result->sFileStates.front();
    EXPECT_EQ(entry.iResultCode, AppResultCode::SUCCESS);
    EXPECT_EQ(entry.strStorePath, dest + "/diff");
    EXPECT_EQ(treeOf(dest), (QStringList{"diff", "diff/keep.txt = second\n", "gone.txt = the user's\n"}));
}
