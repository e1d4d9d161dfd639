// Zips whose names carry no declared encoding, listed into the browser's tree and extracted by the
// application's jobs with the real engine and the application's name decoders installed.

#include "model/zip_tree.h"
#include "operations/zip_manager.h"
#include "ops_fixtures.h"
#include "ops_fixtures_jobs.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Runs a fixture script that writes its archives into `dir` and prints one line per archive: a
// name, then the entry names it must list (UTF-8, a folder ending in "/"), joined by tabs.
QList<QStringList> makeArchives(const QString& script, const QString& dir)
{
    QProcess fixture;
    fixture.start(QStringLiteral("python3"), {QStringLiteral(BRAMBOLE_FIXTURE_SCRIPTS "/") + script, dir});
    EXPECT_TRUE(fixture.waitForFinished(60000));
    EXPECT_EQ(fixture.exitCode(), 0);
    QList<QStringList> table;
    for (const QByteArray& line : fixture.readAllStandardOutput().split('\n')) {
        if (!line.isEmpty())
            table.append(QString::fromUtf8(line).split(QLatin1Char('\t')));
    }
    return table;
}

void collectPaths(const TreeItemPtr& item, QStringList& paths)
{
    for (const TreeItemPtr& child : item->m_sChildItems) {
        paths << child->getItemData()->m_strFilePath;
        collectPaths(child, paths);
    }
}

// Every path of the listing's tree, sorted.
QStringList listedPaths(const ListOutcome& outcome)
{
    QStringList paths;
    if (outcome.sTree)
        collectPaths(outcome.sTree->getRootItem(), paths);
    paths.sort();
    return paths;
}

// Every path below `root`, relative to it, sorted.
QStringList writtenPaths(const QString& root)
{
    QStringList paths;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << QDir(root).relativeFilePath(it.next());
    paths.sort();
    return paths;
}

// The paths a list of entry names makes, every folder level included, sorted.
QStringList pathsOfNames(const QStringList& names)
{
    QStringList paths;
    for (QString name : names) {
        if (name.endsWith(QLatin1Char('/')))
            name.chop(1);
        for (qsizetype slash = name.indexOf(QLatin1Char('/')); slash > 0; slash = name.indexOf(QLatin1Char('/'), slash + 1))
            paths << name.left(slash);
        paths << name;
    }
    paths.sort();
    paths.removeDuplicates();
    return paths;
}

}  // namespace

// A zip whose names are UTF-8 without the UTF-8 flag lists and extracts as that text, though one name
// holds a C1 control (every name once read in code page 437, in the window and on disk); zips whose
// names are in one legacy code page (GBK, GB 18030, Big5, Shift_JIS, EUC-JP, EUC-KR, Windows-1251,
// KOI8-R, DOS Cyrillic, Windows-1252, and code page 437 decided or left to the format) still list and
// extract under the names they were written with.
TEST(EntryNamesEndToEnd, ZipNamesWithoutTheUtf8FlagListAndExtractAsWritten)
{
    opstest::JobTest job;
    const QString dir = opstest::scratchDir("zip-names");
    QList<QStringList> rows;
    for (QStringList row : makeArchives(QStringLiteral("legacy_name_archives.py"), dir)) {
        row[0] += QStringLiteral(".zip");
        rows << row;
    }
    ASSERT_EQ(rows.size(), 10);
    for (const QStringList& row : makeArchives(QStringLiteral("byte_name_archives.py"), dir)) {
        if (row[0] == QLatin1String("utf-8-c1.zip") || row[0] == QLatin1String("cp437.zip") ||
            row[0] == QLatin1String("unicode-path.zip"))
            rows << row;
    }
    ASSERT_EQ(rows.size(), 13);
    for (QStringList names : rows) {
        const QString file = names.takeFirst();
        SCOPED_TRACE(file.toStdString());
        const QString archive = dir + QLatin1Char('/') + file;
        const ListOutcome outcome = job.list(archive);
        EXPECT_EQ(outcome.iResultCode, AppResultCode::SUCCESS);
        const QStringList expected = pathsOfNames(names);
        EXPECT_EQ(listedPaths(outcome), expected);

        const QString destination = opstest::scratchDir("zip-names-out");
        const auto result = job.extract({opstest::extractRequest(archive, destination)});
        ASSERT_TRUE(result);
        ASSERT_EQ(result->sFileStates.size(), 1u);
        EXPECT_EQ(result->sFileStates.front()->iResultCode, AppResultCode::SUCCESS);
        // One item at the top lands as it is; more land in a new folder named after the archive.
        const bool oneTopItem = expected.filter(QStringLiteral("/")).size() == expected.size() - 1;
        const QStringList landed = opstest::namesIn(destination);
        ASSERT_EQ(landed.size(), 1);
        EXPECT_EQ(writtenPaths(oneTopItem ? destination : destination + QLatin1Char('/') + landed[0]), expected);
    }
}
