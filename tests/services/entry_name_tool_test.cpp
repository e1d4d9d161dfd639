#include "support/test_env.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs `program` in `process`, set up by the caller, to its end.
ToolRun runProgram(QProcess& process, const QString& program, const QStringList& arguments)
{
    process.start(program, arguments);
    ToolRun run;
    if (!process.waitForFinished(60000))
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

ToolRun runTool(const QStringList& arguments)
{
    QProcess process;
    return runProgram(process, QStringLiteral(BRAMBOLE_BINARY_DIR "/tools/brambole-7z"), arguments);
}

// The reference command, in a UTF-8 locale: it reads and writes names in the locale's encoding.
ToolRun runReference(const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    return runProgram(process, QStringLiteral(BRAMBOLE_REFERENCE_7Z), arguments);
}

// Every path below `root`, relative to it, as the bytes of its name (which need not be UTF-8), sorted.
QList<QByteArray> treeOf(const QString& root)
{
    QList<QByteArray> paths;
    const std::filesystem::path base(QFile::encodeName(root).toStdString());
    for (const auto& entry : std::filesystem::recursive_directory_iterator(base))
        paths.append(QByteArray::fromStdString(entry.path().lexically_relative(base).native()));
    std::sort(paths.begin(), paths.end());
    return paths;
}

// One line of a fixture script's table: a file or code page, then the names it must list, each the
// bytes of its name (UTF-8 for every name that is text).
using Row = QList<QByteArray>;

// Runs a fixture script that writes its archives into a new scratch folder named `scratch` and
// prints its table; the folder is returned.
QString makeArchives(const char* scratch, const QString& script, QList<Row>* table = nullptr)
{
    const QString dir = QString::fromStdString(brambole::test::makeScratchDir(scratch));
    QProcess fixture;
    fixture.start(QStringLiteral("python3"), {QStringLiteral(BRAMBOLE_FIXTURE_SCRIPTS "/") + script, dir});
    EXPECT_TRUE(fixture.waitForFinished(60000));
    EXPECT_EQ(fixture.exitCode(), 0);
    if (table) {
        for (const QByteArray& line : fixture.readAllStandardOutput().split('\n')) {
            if (!line.isEmpty())
                table->append(line.split('\t'));
        }
    }
    return dir;
}

// The listed paths as their bytes.
QList<QByteArray> listedPaths(const ToolRun& list)
{
    QList<QByteArray> listed;
    for (const QByteArray& line : list.out.split('\n')) {
        qsizetype at = 0;
        for (int tab = 0; tab < 4 && at >= 0; ++tab)
            at = line.indexOf('\t', at) < 0 ? -1 : line.indexOf('\t', at) + 1;
        if (at > 0)
            listed.append(line.mid(at));
    }
    return listed;
}

// Lists and extracts `archive` with brambole-7z: it must list `names` (folder entries end in "/",
// listed without it) in order and write them, every folder level included, and print no error. A
// listed name is the very bytes of the name on disk.
void expectListedAndWrittenAs(const QString& archive, const QList<QByteArray>& names, const QString& out)
{
    QList<QByteArray> expected;  // listed paths: folders without their slash
    QList<QByteArray> tree;      // what extraction writes, every folder level included
    for (const QByteArray& name : names) {
        QByteArray path = name;
        if (path.endsWith('/'))
            path.chop(1);
        expected.append(path);
        for (qsizetype slash = path.indexOf('/'); slash > 0; slash = path.indexOf('/', slash + 1))
            tree.append(path.left(slash));
        tree.append(path);
    }
    std::sort(tree.begin(), tree.end());
    tree.erase(std::unique(tree.begin(), tree.end()), tree.end());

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
    QList<Row> table;
    const QString dir = makeArchives("legacy", QStringLiteral("legacy_name_archives.py"), &table);
    ASSERT_EQ(table.size(), 10);

    for (Row names : table) {
        const QString codePage = QString::fromUtf8(names.takeFirst());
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
// The names of one archive share the code page they decide, except a name stored as UTF-8 text
// beside them (a pax writer's); zip names without the UTF-8 flag take a Unicode Path field that only
// the local header carries, and read in code page 437 when no code page decides them; a name that no
// encoding reads is listed as the bytes it is written to disk as. Names a tar stores as UTF-8 text
// keep it though they hold C1 controls, and so do zip names stored as UTF-8 without the UTF-8 flag.
TEST(EntryNameTool, UnmarkedByteNamesListAndExtractAsWritten)
{
    if (!QFile::exists(QStringLiteral(BRAMBOLE_BINARY_DIR "/tools/brambole-7z")))
        GTEST_SKIP() << "brambole-7z is not built";
    QList<Row> table;
    const QString dir = makeArchives("byte-names", QStringLiteral("byte_name_archives.py"), &table);
    ASSERT_EQ(table.size(), 20);
    for (Row names : table) {
        const QString file = QString::fromUtf8(names.takeFirst());
        SCOPED_TRACE(file.toStdString());
        expectListedAndWrittenAs(dir + QLatin1Char('/') + file, names, dir + QStringLiteral("/out-") + file);
    }
}

// A zip that stores its names in UTF-8 without the UTF-8 flag, one of them holding a C1 control as
// text, lists and extracts as the reference command lists and extracts it (every name of it once read
// in code page 437).
TEST(EntryNameTool, FlaglessUtf8ZipReadsAsTheReferenceReadsIt)
{
    if (!QFile::exists(QStringLiteral(BRAMBOLE_BINARY_DIR "/tools/brambole-7z")))
        GTEST_SKIP() << "brambole-7z is not built";
    const QString dir = makeArchives("flagless-utf8", QStringLiteral("byte_name_archives.py"));
    const QString archive = dir + QStringLiteral("/utf-8-c1.zip");

    const ToolRun theirList = runReference({QStringLiteral("l"), QStringLiteral("-slt"), archive});
    ASSERT_EQ(theirList.exitCode, 0);
    QList<QByteArray> theirPaths;
    for (const QByteArray& line : theirList.out.split('\n')) {
        if (line.startsWith("Path = ") && line != "Path = " + QFile::encodeName(archive))
            theirPaths.append(line.mid(7));
    }
    EXPECT_EQ(theirPaths.size(), 5);
    EXPECT_EQ(listedPaths(runTool({QStringLiteral("l"), QStringLiteral("--"), archive})), theirPaths);

    const QString ours = dir + QStringLiteral("/out-ours");
    const QString theirs = dir + QStringLiteral("/out-reference");
    ASSERT_EQ(runTool({QStringLiteral("x"), QStringLiteral("-o") + ours, QStringLiteral("--"), archive}).exitCode, 0);
    ASSERT_EQ(runReference({QStringLiteral("x"), QStringLiteral("-o") + theirs, archive}).exitCode, 0);
    EXPECT_EQ(treeOf(ours), treeOf(theirs));
    EXPECT_TRUE(treeOf(ours).contains(QByteArray("a\xc2\x85" "b.txt")));
}

// A handler that hands legacy bytes over one unit each without marking them (cpio, like rar 4): one
// name shows it by a C1 control, and then all legacy names of the archive are decoded, not only that
// one; none keeps a Latin-1 reading.
TEST(EntryNameTool, UnmarkedByteNamesDecodeTogether)
{
    if (!QFile::exists(QStringLiteral(BRAMBOLE_BINARY_DIR "/tools/brambole-7z")))
        GTEST_SKIP() << "brambole-7z is not built";
    const QString dir = makeArchives("legacy", QStringLiteral("legacy_name_archives.py"));
    const ToolRun list = runTool({QStringLiteral("l"), QStringLiteral("--"), dir + QStringLiteral("/cp1251.cpio")});
    ASSERT_EQ(list.exitCode, 0);
    EXPECT_EQ(listedPaths(list), QList<QByteArray>({"Отчёт — копия.txt", "Привет.txt"}));
}

}  // namespace
