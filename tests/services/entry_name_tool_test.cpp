#include "support/test_env.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

struct ToolRun {
    int exitCode = -1;
    QString out;
    QByteArray err;
};

ToolRun runTool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(BRAMBOLE_BINARY_DIR "/tools/brambole-7z"), arguments);
    ToolRun run;
    if (!process.waitForFinished(60000))
        return run;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = process.readAllStandardError();
    return run;
}

// Every path below `root`, relative to it, sorted.
QStringList treeOf(const QString& root)
{
    QStringList paths;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths.append(QDir(root).relativeFilePath(it.next()));
    paths.sort();
    return paths;
}

QString makeLegacyArchives(QStringList* table = nullptr)
{
    const QString dir = QString::fromStdString(brambole::test::makeScratchDir("legacy"));
    QProcess fixture;
    fixture.start(QStringLiteral("python3"),
                  {QStringLiteral(BRAMBOLE_FIXTURE_SCRIPTS "/legacy_name_archives.py"), dir});
    EXPECT_TRUE(fixture.waitForFinished(60000));
    EXPECT_EQ(fixture.exitCode(), 0);
    if (table)
        *table = QString::fromUtf8(fixture.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return dir;
}

QStringList listedPaths(const ToolRun& list)
{
    QStringList listed;
    for (const QString& line : list.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        listed.append(line.section(QLatin1Char('\t'), 4));
    return listed;
}

// Lists and extracts `archive` with brambole-7z: it must list `names` (folder entries end in "/",
// listed without it) in order and write them, every folder level included, and print no error.
void expectListedAndWrittenAs(const QString& archive, const QStringList& names, const QString& out)
{
    QStringList expected;  // listed paths: folders without their slash
    QStringList tree;      // what extraction writes, every folder level included
    for (const QString& name : names) {
        QString path = name;
        if (path.endsWith(QLatin1Char('/')))
            path.chop(1);
        expected.append(path);
        for (qsizetype slash = path.indexOf(QLatin1Char('/')); slash > 0; slash = path.indexOf(QLatin1Char('/'), slash + 1))
            tree.append(path.left(slash));
        tree.append(path);
    }
    tree.removeDuplicates();
    tree.sort();

    const ToolRun list = runTool({QStringLiteral("l"), QStringLiteral("--"), archive});
    ASSERT_EQ(list.exitCode, 0);
    EXPECT_EQ(list.err, QByteArray());
    EXPECT_EQ(listedPaths(list), expected);

    const ToolRun extract = runTool({QStringLiteral("x"), QStringLiteral("-o") + out, QStringLiteral("--"), archive});
    ASSERT_EQ(extract.exitCode, 0);
    EXPECT_EQ(extract.err, QByteArray());
    EXPECT_EQ(treeOf(out), tree);
}

// brambole-7z installs the application's entry-name decoders: a zip or tar whose names are stored in
// one legacy code page lists and extracts under the names it was written with, a folder and the
// entries inside it alike, and detection prints nothing.
TEST(EntryNameTool, LegacyCodePagesListAndExtractAsWritten)
{
    if (!QFile::exists(QStringLiteral(BRAMBOLE_BINARY_DIR "/tools/brambole-7z")))
        GTEST_SKIP() << "brambole-7z is not built";
    QStringList table;
    const QString dir = makeLegacyArchives(&table);
    ASSERT_EQ(table.size(), 10);

    for (const QString& row : table) {
        QStringList names = row.split(QLatin1Char('\t'));
        const QString codePage = names.takeFirst();
        for (const QString& format : {QStringLiteral("zip"), QStringLiteral("tar")}) {
            SCOPED_TRACE((codePage + QLatin1Char('.') + format).toStdString());
            expectListedAndWrittenAs(dir + QLatin1Char('/') + codePage + QLatin1Char('.') + format, names,
                                     dir + QStringLiteral("/out-") + codePage + QLatin1Char('-') + format);
        }
    }
}

// Formats whose names are bytes that nothing marks (cpio, ar, lha, cab, the first tar format) list
// and extract as written, though no name shows a C1 control: KOI8-R names no longer read as
// Latin-1, while real Latin-1 and UTF-8 names keep their reading. CP932 names whose second byte 0x5C
// the lha and cab handlers turned into "/" read whole, with no false folder; a zip name taken from
// its Unicode Path field stands, and a field of other bytes leaves the stored name.
TEST(EntryNameTool, UnmarkedByteNamesListAndExtractAsWritten)
{
    if (!QFile::exists(QStringLiteral(BRAMBOLE_BINARY_DIR "/tools/brambole-7z")))
        GTEST_SKIP() << "brambole-7z is not built";
    const QString dir = QString::fromStdString(brambole::test::makeScratchDir("byte-names"));
    QProcess fixture;
    fixture.start(QStringLiteral("python3"), {QStringLiteral(BRAMBOLE_FIXTURE_SCRIPTS "/byte_name_archives.py"), dir});
    ASSERT_TRUE(fixture.waitForFinished(60000));
    ASSERT_EQ(fixture.exitCode(), 0);
    const QStringList table =
        QString::fromUtf8(fixture.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(table.size(), 13);
    for (const QString& row : table) {
        QStringList names = row.split(QLatin1Char('\t'));
        const QString file = names.takeFirst();
        SCOPED_TRACE(file.toStdString());
        expectListedAndWrittenAs(dir + QLatin1Char('/') + file, names, dir + QStringLiteral("/out-") + file);
    }
}

// A handler that hands legacy bytes over one unit each without marking them (cpio, like rar 4): one
// name shows it by a C1 control, and then all legacy names of the archive are decoded, not only that
// one; none keeps a Latin-1 reading.
TEST(EntryNameTool, UnmarkedByteNamesDecodeTogether)
{
    if (!QFile::exists(QStringLiteral(BRAMBOLE_BINARY_DIR "/tools/brambole-7z")))
        GTEST_SKIP() << "brambole-7z is not built";
    const QString dir = makeLegacyArchives();
    const ToolRun list = runTool({QStringLiteral("l"), QStringLiteral("--"), dir + QStringLiteral("/cp1251.cpio")});
    ASSERT_EQ(list.exitCode, 0);
    EXPECT_EQ(listedPaths(list), QStringList({QStringLiteral("Отчёт — копия.txt"), QStringLiteral("Привет.txt")}));
}

}  // namespace
