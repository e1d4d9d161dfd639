#include "operations/extract_chosen_items.h"

#include "model/zip_tree.h"
#include "operations/zip_manager.h"
#include "ops_fixtures.h"
#include "ops_fixtures_jobs.h"
#include "services/file_removal.h"
#include "support/test_env.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

FileInfoPtr row(const char* path, bool folder)
{
    auto info = std::make_shared<FileInfo>();
    info->m_strFilePath = QString::fromUtf8(path);
    info->m_iType = folder ? OperateFileType::ArchiveSubDir : OperateFileType::ArchiveSubFile;
    info->m_dwSize = folder ? 0 : 10;
    return info;
}

QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
}

}  // namespace

TEST(ChosenItems, EntryListFromRows)
{
    struct Case {
        const char* name;
        QList<FileInfoPtr> rows;
        QStringList want;
    };
    const QList<Case> cases = {
        {"one folder row is taken as it is", {row("A", true)}, {"A"}},
        {"rows inside the last kept folder are left out",
         {row("A", true), row("A/f", false), row("g", false), row("B", true), row("B/h", false)},
         {"A", "g", "B"}},
        {"a kept file clears the folder", {row("A", true), row("x", false), row("A/f", false)}, {"A", "x", "A/f"}},
        {"a sibling with the folder's name as prefix is not inside", {row("docs", true), row("docs2", false)},
         {"docs", "docs2"}},
        {"no rows", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList out{QStringLiteral("stale")};
        globalAnalyseExtractFileItem(c.rows, out);
        EXPECT_EQ(out, c.want);
    }
    EXPECT_EQ(getChooseFileTotalSize({row("a", false), row("b", false), row("c", true)}), 20);
}

// Moving chosen items out of the extraction root: free names, never outside the root, never over a file.
TEST(ChosenItems, MoveOutOfTheRoot)
{
    const QString dest = opstest::scratchDir("chosen");
    const QString root = dest + QStringLiteral("/.staging");
    opstest::writeFile(root + QStringLiteral("/docs/a.txt"), "archive a");
    opstest::writeFile(root + QStringLiteral("/docs/sub/b.txt"), "archive b");
    opstest::writeFile(root + QStringLiteral("/etc/passwd"), "archive passwd");
    opstest::writeFile(dest + QStringLiteral("/a.txt"), "user a");

    QStringList moved;
    MoveExtractChooseFileToStorePath(root, true,
                                     {QStringLiteral("docs/a.txt"), QStringLiteral("docs/sub"),
                                      QStringLiteral("../../etc/passwd")},
                                     dest, moved);
    EXPECT_EQ(moved, (QStringList{dest + QStringLiteral("/a 2.txt"), dest + QStringLiteral("/sub"),
                                  dest + QStringLiteral("/passwd")}));
    EXPECT_EQ(readAll(dest + QStringLiteral("/a.txt")), QStringLiteral("user a"));
    EXPECT_EQ(readAll(dest + QStringLiteral("/a 2.txt")), QStringLiteral("archive a"));
    EXPECT_EQ(readAll(dest + QStringLiteral("/sub/b.txt")), QStringLiteral("archive b"));
    EXPECT_EQ(readAll(dest + QStringLiteral("/passwd")), QStringLiteral("archive passwd"));

    // A root that is the archive's one top-level folder: entries lose their first level.
    const QString top = dest + QStringLiteral("/pack");
    opstest::writeFile(top + QStringLiteral("/in/deep.txt"), "deep");
    MoveExtractChooseFileToStorePath(top, false, {QStringLiteral("pack/in/deep.txt"), QStringLiteral("pack")}, dest,
                                     moved);
    EXPECT_EQ(moved, (QStringList{top, dest + QStringLiteral("/deep.txt")}));
}

TEST(ChosenItems, MoveOrCopyIntoAFolder)
{
    const QString src = opstest::scratchDir("src");
    const QString dest = opstest::scratchDir("dst");
    opstest::writeFile(src + QStringLiteral("/f.txt"), "f");
    opstest::writeFile(src + QStringLiteral("/dir/g.txt"), "g");
    ASSERT_TRUE(QFile::link(QStringLiteral("g.txt"), src + QStringLiteral("/dir/link")));
    opstest::writeFile(dest + QStringLiteral("/f.txt"), "mine");
    opstest::writeFile(dest + QStringLiteral("/here.txt"), "here");

    // Copies keep what a file manager keeps: permission bits and modification times, folders' too.
    const struct {
        const char* path;
        mode_t mode;
        time_t modified;
    } kept[] = {{"f.txt", 0640, 981173106}, {"dir/g.txt", 0604, 1000000000}, {"dir", 0750, 1012345678}};
    for (const auto& k : kept) {
        const QByteArray path = QFile::encodeName(src + u'/' + QString::fromLatin1(k.path));
        const timespec times[2] = {{k.modified, 0}, {k.modified, 0}};
        ASSERT_EQ(::chmod(path.constData(), k.mode), 0);
        ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), times, 0), 0);
    }

    QList<FileInfoPtr> records;
    globalMoveOrCopyFileToPath(false,
                               {src + QStringLiteral("/f.txt"), src + QStringLiteral("/dir"),
                                dest + QStringLiteral("/here.txt")},
                               dest, records);
    ASSERT_EQ(records.size(), 2);  // the item already in the folder is skipped
    EXPECT_EQ(records[0]->m_strFilePath, dest + QStringLiteral("/f 2.txt"));
    EXPECT_EQ(records[0]->m_iType, OperateFileType::LocalNormalFile);
    EXPECT_EQ(records[0]->m_dwSize, 1);
    EXPECT_EQ(records[1]->m_iType, OperateFileType::LocalDirectory);
    EXPECT_EQ(readAll(dest + QStringLiteral("/f.txt")), QStringLiteral("mine"));
    EXPECT_TRUE(QFileInfo(dest + QStringLiteral("/dir/link")).isSymLink());
    EXPECT_EQ(QFile::symLinkTarget(dest + QStringLiteral("/dir/link")), dest + QStringLiteral("/dir/g.txt"));
    EXPECT_TRUE(QFileInfo::exists(src + QStringLiteral("/f.txt")));  // copies leave the sources
    for (const auto& k : kept) {
        SCOPED_TRACE(k.path);
        const QString copy = dest + u'/' + QString::fromLatin1(k.path).replace(QStringLiteral("f.txt"), QStringLiteral("f 2.txt"));
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(copy).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, k.mode);
        EXPECT_EQ(st.st_mtim.tv_sec, k.modified);
    }
    // The rows tell what the disk has.
    EXPECT_EQ(records[0]->m_strModifyDateTime.toString(),
              QDateTime::fromSecsSinceEpoch(981173106).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));

    records.clear();
    globalMoveOrCopyFileToPath(true, {src + QStringLiteral("/f.txt")}, dest, records);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0]->m_strFilePath, dest + QStringLiteral("/f 3.txt"));
    EXPECT_FALSE(QFileInfo::exists(src + QStringLiteral("/f.txt")));

    records.clear();
    globalMoveOrCopyFileToPath(true, {}, dest, records);
    globalMoveOrCopyFileToPath(true, {src + QStringLiteral("/dir")}, QString(), records);
    EXPECT_TRUE(records.isEmpty());
}

// Chosen rows of archives the browser lists in its own ways: a compressed tar shows the entries of the
// inner tar it unpacked, a compressed single file (gzip, lzip) shows the one file inside.
TEST(ChosenItems, ExtractedFromCompressedFiles)
{
    opstest::JobTest job;
    const QString dir = opstest::scratchDir("chosen-compressed");
    opstest::writeFile(dir + "/src/notes.txt", "notes\n");
    opstest::writeFile(dir + "/src/a", "lzip payload\n");
    ASSERT_EQ(opstest::reference7z({"a", "-bd", "-tgzip", dir + "/notes.txt.gz", dir + "/src/notes.txt"}), 0);
    ASSERT_EQ(opstest::reference7z({"a", "-bd", "-ttar", dir + "/pack.tar", dir + "/src/notes.txt"}), 0);
    ASSERT_EQ(opstest::reference7z({"a", "-bd", "-tgzip", dir + "/pack.tar.gz", dir + "/pack.tar"}), 0);
    ASSERT_EQ(brambole::test::runCommand("lzip -k '" + (dir + "/src/a").toStdString() + "'"), 0);
    ASSERT_TRUE(QFile::rename(dir + "/src/a.lz", dir + "/a.lz"));
    // Named like a compressed tar, holding a text: its one row is extracted from the compressed file.
    ASSERT_EQ(brambole::test::runCommand("xz -c '" + (dir + "/src/notes.txt").toStdString() + "' > '"
                                         + (dir + "/text.tar.xz").toStdString() + "'"),
              0);

    struct Case {
        const char* archive;
        const char* entry;
        const char* content;
    };
    const Case cases[] = {
        {"notes.txt.gz", "notes.txt", "notes\n"},
        {"a.lz", "a", "lzip payload\n"},
        {"pack.tar.gz", "notes.txt", "notes\n"},
        {"text.tar.xz", "text.tar", "notes\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        const QString archive = dir + "/" + c.archive;
        const ListOutcome listed = job.list(archive);
        ASSERT_EQ(listed.iResultCode, AppResultCode::SUCCESS);
        ASSERT_EQ(listed.sTree->getRootItem()->getChildItemCount(), 1);
        EXPECT_EQ(listed.sTree->getRootItem()->m_sChildItems.begin()[0]->getItemData()->m_strFilePath, c.entry);

        const QString dest = opstest::scratchDir("dest");
        QStringList placed{QStringLiteral("<not called>")};
        ASSERT_TRUE(uncompressChooseFileFromArchiveTable({row(c.entry, false)}, dest, archive, listed.strTempTarPath,
                                                         [&](const QStringList& paths) { placed = paths; }));
        ASSERT_TRUE(opstest::waitUntil(
            [&] { return placed != QStringList{"<not called>"} && !ZipManager::share().isWork(); }));
        EXPECT_EQ(placed, QStringList{dest + "/" + c.entry});
        EXPECT_EQ(opstest::namesIn(dest), QStringList{c.entry});
        EXPECT_EQ(readAll(dest + "/" + c.entry), c.content);
        if (!listed.strTempTarPath.isEmpty())
            globalRemoveItem(QFileInfo(listed.strTempTarPath).path());
    }
}

// Chosen entries land directly in the destination, whatever the archive holds around them; a folder of
// the same name that is already there is left as it is and the entry takes a free name beside it.
TEST(ChosenItems, EntriesOfZip7zWithPasswordAndTarGzLandInTheDestination)
{
    opstest::JobTest job;
    const QString dir = opstest::scratchDir("chosen-formats");
    opstest::writeFile(dir + "/src/docs/a.txt", "a\n");
    opstest::writeFile(dir + "/src/docs/deep/b.txt", "b\n");
    opstest::writeFile(dir + "/src/top.txt", "top\n");
    opstest::writeFile(dir + "/src/other.txt", "other\n");
    const QStringList sources{dir + "/src/docs", dir + "/src/top.txt", dir + "/src/other.txt"};
    ASSERT_EQ(opstest::reference7z(QStringList{"a", "-bd", "-tzip", dir + "/set.zip"} + sources), 0);
    ASSERT_EQ(opstest::reference7z(QStringList{"a", "-bd", "-t7z", "-psecret", "-mhe=on", dir + "/set.7z"} + sources), 0);
    ASSERT_EQ(opstest::reference7z(QStringList{"a", "-bd", "-ttar", dir + "/set.tar"} + sources), 0);
    ASSERT_EQ(opstest::reference7z({"a", "-bd", "-tgzip", dir + "/set.tar.gz", dir + "/set.tar"}), 0);

    for (const char* name : {"set.zip", "set.7z", "set.tar.gz"}) {
        SCOPED_TRACE(name);
        const QString archive = dir + "/" + name;
        const bool encrypted = QString::fromLatin1(name).endsWith(".7z");
        if (encrypted)
            job.prompt.script({{true, "secret"}, {true, "secret"}});
        const ListOutcome listed = job.list(archive, encrypted ? QStringLiteral("secret") : QString());
        ASSERT_EQ(listed.iResultCode, AppResultCode::SUCCESS);

        const QString dest = opstest::scratchDir("dest");
        opstest::writeFile(dest + "/docs/mine.txt", "mine\n");
        QStringList placed{QStringLiteral("<not called>")};
        // The folder and an entry inside it come as one item: the folder.
        ASSERT_TRUE(uncompressChooseFileFromArchiveTable({row("docs", true), row("docs/a.txt", false), row("top.txt", false)},
                                                         dest, archive, listed.strTempTarPath,
                                                         [&](const QStringList& paths) { placed = paths; }));
        ASSERT_TRUE(opstest::waitUntil(
            [&] { return placed != QStringList{"<not called>"} && !ZipManager::share().isWork(); }));
        EXPECT_EQ(opstest::namesIn(dest), (QStringList{"docs", "docs 2", "top.txt"}));
        EXPECT_EQ(opstest::namesIn(dest + "/docs"), QStringList{"mine.txt"});
        EXPECT_EQ(readAll(dest + "/docs 2/deep/b.txt"), "b\n");
        EXPECT_EQ(readAll(dest + "/top.txt"), "top\n");
        if (!listed.strTempTarPath.isEmpty())
            globalRemoveItem(QFileInfo(listed.strTempTarPath).path());
    }
}
