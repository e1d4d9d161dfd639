// Where an extraction's items land: links judged in the folder they are published into, every archive
// staged and published whole, and failures told with the engine's reason.

#include "compress_fixtures.h"
#include "operations/zip_manager.h"
#include "ops_fixtures.h"
#include "ops_fixtures_jobs.h"
#include "support/test_env.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace {

// Writes a tar with python's tarfile: each entry "path", "path/" (a folder), "path -> target" (a
// link) or "path=content".
QString makeTar(const QString& path, const QStringList& entries)
{
    QString script = QStringLiteral(
        "import io, sys, tarfile\n"
        "with tarfile.open(sys.argv[1], 'w') as t:\n"
        "    for e in sys.argv[2:]:\n"
        "        if ' -> ' in e:\n"
        "            name, target = e.split(' -> ')\n"
        "            i = tarfile.TarInfo(name); i.type = tarfile.SYMTYPE; i.linkname = target; t.addfile(i)\n"
        "        elif e.endswith('/'):\n"
        "            i = tarfile.TarInfo(e[:-1]); i.type = tarfile.DIRTYPE; i.mode = 0o755; t.addfile(i)\n"
        "        else:\n"
        "            name, _, text = e.partition('=')\n"
        "            data = text.encode(); i = tarfile.TarInfo(name); i.size = len(data)\n"
        "            t.addfile(i, io.BytesIO(data))\n");
    const QString scriptPath = path + QStringLiteral(".py");
    opstest::writeFile(scriptPath, script.toUtf8());
    std::string command = "python3 '" + scriptPath.toStdString() + "' '" + path.toStdString() + "'";
    for (const QString& entry : entries)
        command += " '" + entry.toStdString() + "'";
    EXPECT_EQ(brambole::test::runCommand(command), 0);
    return path;
}

QString linkAt(const QString& path)
{
    return QFileInfo(path).isSymLink() ? QFile::symLinkTarget(path) : QString();
}

}  // namespace

// A link the engine found inside its staging folder may lead out once it stands beside the user's own
// items: it is judged there. `abs` is the user's: a link to a folder outside the destination, or a
// folder of its own inside it. Chosen items are moved out of their staging folder one by one, each to
// the top of the destination, which is where their links are judged.
TEST(ExtractLanding, LinksAreJudgedWhereTheyLand)
{
    struct Case {
        const char* name;
        QStringList entries;
        bool userAbsIsLinkOut;
        QStringList placed;   // links that must be there, below the destination
        QStringList refused;  // entries reported as left out
        QStringList chosen;   // rows chosen in the archive browser ("path/" a folder); none: the whole archive
    };
    const Case cases[] = {
        {"one link beside the user's link", {"mylink -> abs/victim.txt"}, true, {}, {"mylink"}, {}},
        {"one link beside the user's folder", {"mylink -> abs/victim.txt"}, false, {"mylink"}, {}, {}},
        {"a link in the one folder climbs to the user's link",
         {"top/f=x", "top/in -> ../abs/victim.txt", "top/ok -> f"}, true, {"top/ok"}, {"top/in"}, {}},
        {"several items: a link may not climb out of the archive's folder",
         {"a/f=x", "b/f=y", "a/up -> ../../abs/victim.txt", "a/side -> ../b/f"}, false, {"two/a/side"}, {"a/up"},
         {}},
        {"the archive's one item chosen: a link beside the user's link",
         {"mylink -> abs/victim.txt"}, true, {}, {"mylink"}, {"mylink"}},
        {"a chosen link lands beside the user's link",
         {"pack/f=x", "pack/mylink -> abs/victim.txt"}, true, {}, {"pack/mylink"}, {"pack/mylink"}},
        {"a chosen link lands beside the user's folder",
         {"pack/f=x", "pack/mylink -> abs/victim.txt"}, false, {"mylink"}, {}, {"pack/mylink"}},
        {"a link in a chosen folder climbs to the user's link",
         {"pack/top/f=x", "pack/top/in -> ../abs/victim.txt", "pack/top/ok -> f"}, true, {"top/ok"},
         {"pack/top/in"}, {"pack/top/"}},
        {"a link in a chosen folder climbs to the user's folder",
         {"pack/top/f=x", "pack/top/in -> ../abs/victim.txt", "pack/top/ok -> f"}, false, {"top/in", "top/ok"}, {},
         {"pack/top/"}},
        {"several items chosen: each judged where it went",
         {"a/f=x", "b/l -> abs/victim.txt", "a/deep/up -> ../../abs/victim.txt", "a/deep/f -> ../f", "c=z"}, true,
         {"deep/f"}, {"a/deep/up", "b/l"}, {"a/deep/", "b/l", "c"}},
    };
    opstest::JobTest job;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = opstest::scratchDir("landing");
        const QString elsewhere = dir + "/elsewhere";
        opstest::writeFile(elsewhere + "/victim.txt", "secret\n");
        const QString dest = dir + "/dest";
        QDir().mkpath(dest);
        if (c.userAbsIsLinkOut)
            ASSERT_TRUE(QFile::link(elsewhere, dest + "/abs"));
        else
            opstest::writeFile(dest + "/abs/victim.txt", "the user's\n");
        const QString archive = makeTar(dir + "/two.tar", c.entries);

        // A refused link fails the extraction, as the engine's own refusal does.
        QStringList leftOut;
        if (c.chosen.isEmpty()) {
            const auto result = job.extract({opstest::extractRequest(archive, dest)});
            ASSERT_TRUE(result);
            ASSERT_EQ(result->sFileStates.size(), 1u);
            const ArchiveFileInfo& state = *result->sFileStates.front();
            EXPECT_EQ(state.iResultCode, c.refused.isEmpty() ? AppResultCode::SUCCESS : AppResultCode::E_FAILED);
            for (const ItemProblem& problem : state.sProblems.items())
                if (problem.bLeftOut)
                    leftOut << problem.strName;
            for (const QString& entry : c.refused)
                EXPECT_FALSE(QFileInfo(dest + "/" + entry).isSymLink());
        } else {
            QList<FileInfoPtr> rows;
            for (const QString& row : c.chosen)
                rows << opstest::chosenRow(row.endsWith('/') ? row.chopped(1) : row, row.endsWith('/'));
            job.host.problemAlerts.clear();
            const QStringList made = job.extractChosen(archive, rows, dest);
            // A failure is told in the window, with what was left out; a success hands the items over.
            EXPECT_EQ(made.isEmpty(), !c.refused.isEmpty()) << made.join(", ").toStdString();
            if (!c.refused.isEmpty()) {
                EXPECT_TRUE(opstest::waitUntil([&] { return !job.host.problemAlerts.isEmpty(); }));
            }
            for (const auto& alert : job.host.problemAlerts) {
                for (const QString& line : alert.lines)
                    if (line.startsWith("Left out: "))
                        leftOut << line.mid(10).section(": ", 0, 0);
            }
            for (const QString& link : c.placed) {
                if (!link.contains('/')) {
                    EXPECT_TRUE(made.contains(dest + "/" + link)) << link.toStdString();
                }
            }
        }
        for (const QString& link : c.placed)
            EXPECT_FALSE(linkAt(dest + "/" + link).isEmpty()) << link.toStdString();
        // Links are taken in the order the folders list them.
        QStringList refused = c.refused;
        refused.sort();
        leftOut.sort();
        EXPECT_EQ(leftOut, refused);
        // No link below the destination resolves outside it.
        QStringList stack{dest};
        while (!stack.isEmpty()) {
            const QString folder = stack.takeLast();
            for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                                    QDir::NoDotAndDotDot)) {
                if (info.isSymLink() && info.fileName() != "abs")
                    EXPECT_TRUE(info.canonicalFilePath().isEmpty() || info.canonicalFilePath().startsWith(dest + "/"))
                        << info.filePath().toStdString() << " -> " << info.canonicalFilePath().toStdString();
                else if (info.isDir() && !info.isSymLink())
                    stack << info.filePath();
            }
        }
        for (const QString& name : opstest::namesIn(dest))
            EXPECT_FALSE(name.startsWith('.')) << name.toStdString();
        EXPECT_EQ(opstest::namesIn(elsewhere), QStringList{"victim.txt"});
    }
}

// A FIFO or a device given as the archive would be read without end: the extraction fails and the
// window says why, as the engine said it.
TEST(ExtractLanding, AnArchiveThatIsNoFileIsToldWithTheReason)
{
    const QString dir = opstest::scratchDir("nofile");
    const QString fifo = dir + "/pipe.zip";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString dest = dir + "/dest";
    QDir().mkpath(dest);
    opstest::JobTest job;
    for (const QString& archive : {fifo, QStringLiteral("/dev/zero")}) {
        SCOPED_TRACE(archive.toStdString());
        job.host.problemAlerts.clear();
        UncompressFileInfo info = opstest::extractRequest(archive, dest);
        info.bEnableNotify = true;
        const auto result = job.extract({info});
        ASSERT_TRUE(result);
        ASSERT_EQ(result->sFileStates.size(), 1u);
        EXPECT_EQ(result->sFileStates.front()->iResultCode, AppResultCode::E_FAILED);
        ASSERT_TRUE(opstest::waitUntil([&] { return !job.host.problemAlerts.isEmpty(); }));
        EXPECT_EQ(job.host.problemAlerts.front().lines, QStringList{"Not a regular file"});
        EXPECT_TRUE(opstest::namesIn(dest).isEmpty());
    }
}

// A full disk during compression: the window says so, and nothing is left in the folder. The small
// file system is a tmpfs; where this process may not mount one, the case is skipped.
TEST(ExtractLanding, AFullDiskDuringCompressionIsToldWithTheReason)
{
    const QString dir = opstest::scratchDir("fulldisk");
    const QString small = dir + "/small";
    QDir().mkpath(small);
    if (brambole::test::runCommand("mount -t tmpfs -o size=256k tmpfs '" + small.toStdString() + "' 2>/dev/null") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const QString big = opstest::bigIncompressibleFile(opstest::scratchDir("fullsrc"));
    {
        opstest::JobTest job;
        const auto result = job.compress(opstest::compressRequest({big}, CompressFormat::zip, small));
        ASSERT_TRUE(result);
        ASSERT_EQ(result->sFileStates.size(), 1u);
        EXPECT_EQ(result->sFileStates[0].iResultCode, AppResultCode::E_FAILED);
        ASSERT_TRUE(opstest::waitUntil([&] { return !job.host.problemAlerts.isEmpty(); }));
        const QStringList lines = job.host.problemAlerts.front().lines;
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines.first().contains("No space left on device")) << lines.first().toStdString();
        EXPECT_FALSE(lines.first().contains(".brambole-")) << lines.first().toStdString();
        EXPECT_TRUE(opstest::namesIn(small).isEmpty()) << opstest::namesIn(small).join(", ").toStdString();
    }
    brambole::test::runCommand("umount '" + small.toStdString() + "'");
}

// The one item of an archive whose name no encoding reads is written under its bytes; no text name can
// move it out of the staging folder, so it must stay in sight and the extraction say it failed, never be
// removed with the folder behind a success.
TEST(ExtractLanding, AnItemNoTextNameReachesIsKeptAndTheFailureTold)
{
    const QString dir = opstest::scratchDir("bytename");
    const QString archive = dir + QStringLiteral("/one.tar");
    ASSERT_EQ(brambole::test::runCommand(
                  "python3 -c 'import io, sys, tarfile\n"
                  "t = tarfile.open(sys.argv[1], \"w\", format=tarfile.GNU_FORMAT, errors=\"surrogateescape\")\n"
                  "i = tarfile.TarInfo(b\"ab\\xffcd.txt\".decode(\"utf-8\", \"surrogateescape\")); i.size = 6\n"
                  "t.addfile(i, io.BytesIO(b\"hello\\n\")); t.close()' '" +
                  archive.toStdString() + "'"),
              0);
    const QString dest = dir + QStringLiteral("/dest");
    QDir().mkpath(dest);
    opstest::JobTest job;
    const auto result = job.extract({opstest::extractRequest(archive, dest)});
    ASSERT_TRUE(result);
    ASSERT_EQ(result->sFileStates.size(), 1u);
    EXPECT_NE(result->sFileStates.front()->iResultCode, AppResultCode::SUCCESS);
    // The item, found by its bytes somewhere below the destination.
    EXPECT_EQ(brambole::test::runCommand(
                  "python3 -c 'import os, sys\n"
                  "sys.exit(0 if any(b\"ab\\xffcd.txt\" in f for _, _, fs in os.walk(sys.argv[1].encode()) for f in fs) "
                  "else 1)' '" +
                  dest.toStdString() + "'"),
              0);
}

// A 7z item stored as a Windows reparse point is a link, judged as any other: one that leads out fails
// the extraction and is named as left out, and one whose buffer is no sound link keeps its bytes as a
// file but fails the extraction, named; never a file of a buffer's bytes told as a success.
TEST(ExtractLanding, AReparsePointIsALinkOrAFailure)
{
    const QString dir = opstest::scratchDir("reparse");
    ASSERT_EQ(brambole::test::runCommand(std::string(BRAMBOLE_FIXTURE_SCRIPTS) + "/reparse_link_archives.py '" +
                                         dir.toStdString() + "'"),
              0);
    const struct {
        const char* archive;
        AppResultCode result;
        QStringList written;  // what "rp" is below the destination: "-> target" or "file"
        QStringList leftOut;  // the items named as refused on purpose
        QStringList failed;   // the items named as failed
    } cases[] = {
        {"rel.7z", AppResultCode::SUCCESS, {"-> f_plain"}, {}, {}},
        {"up.7z", AppResultCode::E_FAILED, {}, {"rp"}, {}},
        {"text.7z", AppResultCode::E_FAILED, {"file"}, {}, {"rp"}},
    };
    opstest::JobTest job;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        const QString dest = dir + "/dest-" + c.archive;
        QDir().mkpath(dest);
        const auto result = job.extract({opstest::extractRequest(dir + "/" + c.archive, dest)});
        ASSERT_TRUE(result);
        ASSERT_EQ(result->sFileStates.size(), 1u);
        const ArchiveFileInfo& state = *result->sFileStates.front();
        EXPECT_EQ(state.iResultCode, c.result);
        QStringList leftOut, failed;
        for (const ItemProblem& problem : state.sProblems.items())
            (problem.bLeftOut ? leftOut : failed) << QFileInfo(problem.strName).fileName();
        EXPECT_EQ(leftOut, c.leftOut);
        EXPECT_EQ(failed, c.failed);
        // Wherever the extraction put its items.
        QStringList written;
        for (QDirIterator it(dest, QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
             it.hasNext();) {
            const QFileInfo info(it.next());
            if (info.fileName() == QStringLiteral("rp"))
                written << (info.isSymLink() ? QStringLiteral("-> ") + QString::fromStdString(
                                                   std::filesystem::read_symlink(info.filePath().toStdString()))
                                             : QStringLiteral("file"));
        }
        EXPECT_EQ(written, c.written);
    }
}
