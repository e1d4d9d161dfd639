/*
 * Tests the pieces that extract rows chosen in the archive browser and place them. These are
 * turning rows into entry names, moving extracted items out of a staging root, copying or moving
 * local items, and the asynchronous uncompressChooseFileFromArchiveTable job, which calls back
 * with the paths it placed. A name already taken in the destination is never written over: the new
 * item takes the free name globalGetUsableNameInDirectory gives, such as "report 2.txt". Job tests
 * run through opstest::JobTest, whose host and notification records show what was revealed,
 * alerted and notified, while RecordedSounds shows what was played.
 */
#include "operations/extract_chosen_items.h"

#include "model/settings_records.h"
#include "model/strings.h"
#include "model/zip_tree.h"
#include "operations/zip_manager.h"
#include "ops_fixtures.h"
#include "ops_fixtures_jobs.h"
#include "services/app_sound.h"
#include "services/file_removal.h"
#include "services/free_names.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <atomic>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// A browser row for a path; folders get size 0 and files 10, so the chosen total of two files and
// a folder is 20.
FileInfoPtr row(const char* path, bool folder)
{
    auto info = std::make_shared<FileInfo>();
    info->m_strFilePath = QString::fromUtf8(path);
    info->m_iType = folder ? OperateFileType::ArchiveSubDir : OperateFileType::ArchiveSubFile;
    info->m_dwSize = folder ? 0 : 10;
    return info;
}

// Gives "<missing>" for a file that cannot be opened, so a missing file fails with a readable
// value instead of matching empty text.
QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
}

}  // namespace

// globalAnalyseExtractFileItem keeps rows in order but leaves out those inside the folder kept
// last. Any kept file ends that folder, so "A/f" after "x" is kept again. Inside means below the
// folder name plus "/", so "docs2" is not inside "docs".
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
        // Starts non-empty to show the result replaces the list rather than adding to it.
        QStringList out{QStringLiteral("stale")};
        globalAnalyseExtractFileItem(c.rows, out);
        EXPECT_EQ(out, c.want);
    }
    EXPECT_EQ(getChooseFileTotalSize({row("a", false), row("b", false), row("c", true)}), 20);
}

// Moving chosen items out of the extraction root: free names, never outside the root, never over a file.
TEST(ChosenItems, MoveOutOfTheRoot)
{
    // The extraction root is a hidden folder inside the destination itself.
    const QString dest = opstest::scratchDir("chosen");
    const QString root = dest + QStringLiteral("/.staging");
    opstest::writeFile(root + QStringLiteral("/docs/a.txt"), "archive a");
    opstest::writeFile(root + QStringLiteral("/docs/sub/b.txt"), "archive b");
    opstest::writeFile(root + QStringLiteral("/etc/passwd"), "archive passwd");
    opstest::writeFile(dest + QStringLiteral("/a.txt"), "user a");

    QStringList moved;
    // With true the entries are paths below root, and each lands in dest under its last name.
    // "a.txt" lands as "a 2.txt" beside the user's file, the folder "docs/sub" moves whole as
    // "sub", and "../../etc/passwd" is taken as root's etc/passwd.
    MoveExtractChooseFileToStorePath(root, true,
                                     {QStringLiteral("docs/a.txt"), QStringLiteral("docs/sub"),
                                      QStringLiteral("../../etc/passwd")},
                                     dest, moved);
    // moved tells where each item ended up, in the order the entries were given.
    EXPECT_EQ(moved, (QStringList{dest + QStringLiteral("/a 2.txt"), dest + QStringLiteral("/sub"),
                                  dest + QStringLiteral("/passwd")}));
    EXPECT_EQ(readAll(dest + QStringLiteral("/a.txt")), QStringLiteral("user a"));
    EXPECT_EQ(readAll(dest + QStringLiteral("/a 2.txt")), QStringLiteral("archive a"));
    EXPECT_EQ(readAll(dest + QStringLiteral("/sub/b.txt")), QStringLiteral("archive b"));
    EXPECT_EQ(readAll(dest + QStringLiteral("/passwd")), QStringLiteral("archive passwd"));

    // A root that is the archive's one top-level folder: entries lose their first level.
    const QString top = dest + QStringLiteral("/pack");
    opstest::writeFile(top + QStringLiteral("/in/deep.txt"), "deep");
    // With false, root stands for the entries' first level: "pack/in/deep.txt" is top/in/deep.txt,
    // and "pack" is the root itself, reported at its own path. moved still held the first call's
    // three paths, so the result also shows the list is replaced.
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
    // A relative link; after the copy it resolves to g.txt inside the copied folder, not back in
    // the source.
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
    // false copies. here.txt already sits in dest, so it is skipped and only two records come
    // back.
    globalMoveOrCopyFileToPath(false,
                               {src + QStringLiteral("/f.txt"), src + QStringLiteral("/dir"),
                                dest + QStringLiteral("/here.txt")},
                               dest, records);
    ASSERT_EQ(records.size(), 2);  // the item already in the folder is skipped
    // dest already has f.txt, so the copy takes "f 2.txt" and the user's file keeps its content.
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
        // Swaps in the renamed copy's name; "dir" and "dir/g.txt" keep their paths.
        const QString copy = dest + u'/' + QString::fromLatin1(k.path).replace(QStringLiteral("f.txt"), QStringLiteral("f 2.txt"));
        struct stat st {};
        // lstat, so the copied item itself is checked rather than whatever a link points to.
        ASSERT_EQ(::lstat(QFile::encodeName(copy).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, k.mode);
        EXPECT_EQ(st.st_mtim.tv_sec, k.modified);
    }
    // The rows tell what the disk has.
    EXPECT_EQ(records[0]->m_strModifyDateTime.toString(),
              QDateTime::fromSecsSinceEpoch(981173106).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));

    records.clear();
    // true moves; "f 2.txt" is taken by now, so the item becomes "f 3.txt" and the source is gone.
    globalMoveOrCopyFileToPath(true, {src + QStringLiteral("/f.txt")}, dest, records);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0]->m_strFilePath, dest + QStringLiteral("/f 3.txt"));
    EXPECT_FALSE(QFileInfo::exists(src + QStringLiteral("/f.txt")));

    records.clear();
    // No sources, or no destination folder: nothing is done and no record is added.
    globalMoveOrCopyFileToPath(true, {}, dest, records);
    globalMoveOrCopyFileToPath(true, {src + QStringLiteral("/dir")}, QString(), records);
    EXPECT_TRUE(records.isEmpty());
}

// A copy and a move beside a namesake take one and the same free name, the one
// globalGetUsableNameInDirectory gives; so does a chosen item moved out of the extraction root.
TEST(ChosenItems, MovedAndCopiedNamesakesTakeTheSameFreeName)
{
    struct Case {
        const char* name;
        bool folder;
        std::vector<const char*> present;  // in the destination besides the namesake
        const char* freeName;
    };
    // As these cases show, the number goes before the last extension, before ".tar.gz" as a whole,
    // and after a last extension that is a number, such as ".001" or ".2019". ".profile" gets its
    // number before the dot. A name already present pushes the number on, so "report 2.txt" being
    // taken gives "report 3.txt". Folders follow the same rules.
    const Case cases[] = {
        {"report.txt", false, {}, "report 2.txt"},
        {"report.txt", false, {"report 2.txt"}, "report 3.txt"},
        {"backup.tar.gz", false, {}, "backup 2.tar.gz"},
        {"disk.001", false, {}, "disk.001 2"},
        {"my.docs", true, {}, "my 2.docs"},
        {"photos.2019", true, {}, "photos.2019 2"},
        {"notes", true, {}, "notes 2"},
        {".profile", false, {}, " 2.profile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        const QString src = opstest::scratchDir("namesake-src");
        const QString dest = opstest::scratchDir("namesake-dst");
        const QString item = src + u'/' + name;
        if (c.folder)
            opstest::writeFile(item + QStringLiteral("/inside.txt"), "moved");
        else
            opstest::writeFile(item, "moved");
        opstest::writeFile(dest + u'/' + name, "mine");
        for (const char* other : c.present)
            opstest::writeFile(dest + u'/' + QString::fromUtf8(other), "mine too");
        QString usable;
        // Only the free name comes back, not a path; it is the name each of the three roads below
        // must take.
        ASSERT_TRUE(globalGetUsableNameInDirectory(dest, name, usable));
        EXPECT_EQ(usable, c.freeName);
        const QString want = dest + u'/' + QString::fromUtf8(c.freeName);
        const QString wantContent = want + (c.folder ? QStringLiteral("/inside.txt") : QString());

        QList<FileInfoPtr> records;
        // First road: a copy beside the namesake.
        globalMoveOrCopyFileToPath(false, {item}, dest, records);
        ASSERT_EQ(records.size(), 1);
        EXPECT_EQ(records[0]->m_strFilePath, want);
        EXPECT_EQ(readAll(wantContent), QStringLiteral("moved"));
        // Removed so that the move below finds the same name free.
        ASSERT_TRUE(globalRemoveItem(want));

        records.clear();
        globalMoveOrCopyFileToPath(true, {item}, dest, records);
        ASSERT_EQ(records.size(), 1);
        EXPECT_EQ(records[0]->m_strFilePath, want);
        EXPECT_EQ(readAll(wantContent), QStringLiteral("moved"));
        EXPECT_FALSE(QFileInfo::exists(item));
        // Put back at its source for the third road.
        ASSERT_TRUE(QFile::rename(want, item));

        // Out of an extraction root that holds the item at its full path.
        const QString root = src + QStringLiteral("/.root");
        // Third road: the item sits at its full path "in/<name>" inside an extraction root and is
        // moved out with the root flag true.
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/in")));
        ASSERT_TRUE(QFile::rename(item, root + QStringLiteral("/in/") + name));
        QStringList moved;
        MoveExtractChooseFileToStorePath(root, true, {QStringLiteral("in/") + name}, dest, moved);
        EXPECT_EQ(moved, QStringList{want});
        EXPECT_EQ(readAll(wantContent), QStringLiteral("moved"));
        // The user's namesake keeps its own content after every road.
        EXPECT_EQ(readAll(dest + u'/' + name), QStringLiteral("mine"));
    }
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
    // lzip -k keeps the source and writes a.lz beside it, which is then moved next to the other
    // archives.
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
    // The one row each listing shows and the content it must extract to. "text.tar.xz" holds only
    // xz-compressed text, no tar, so its row is "text.tar" and extracting it gives the text
    // itself.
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
        // Each of these archives lists exactly one item at the top.
        ASSERT_EQ(listed.sTree->getRootItem()->getChildItemCount(), 1);
        EXPECT_EQ(listed.sTree->getRootItem()->m_sChildItems.begin()[0]->getItemData()->m_strFilePath, c.entry);

        const QString dest = opstest::scratchDir("dest");
        // A sentinel the callback replaces, so the wait below can tell it ran.
        QStringList placed{QStringLiteral("<not called>")};
        // The temporary tar path the listing made, if any, is passed on with the chosen row.
        ASSERT_TRUE(uncompressChooseFileFromArchiveTable({row(c.entry, false)}, dest, archive, listed.strTempTarPath,
                                                         [&](const QStringList& paths) { placed = paths; }));
        // Waits for both the callback and an idle manager, so the next case does not start a job
        // while one still runs.
        ASSERT_TRUE(opstest::waitUntil(
            [&] { return placed != QStringList{"<not called>"} && !ZipManager::share().isWork(); }));
        EXPECT_EQ(placed, QStringList{dest + "/" + c.entry});
        EXPECT_EQ(opstest::namesIn(dest), QStringList{c.entry});
        EXPECT_EQ(readAll(dest + "/" + c.entry), c.content);
        // Removes the folder that holds the listing's temporary tar.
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
    // -mhe=on encrypts the headers, so even listing the 7z needs the password.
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
        // A user's "docs" folder already in the destination, which the chosen folder must not
        // enter.
        opstest::writeFile(dest + "/docs/mine.txt", "mine\n");
        QStringList placed{QStringLiteral("<not called>")};
        // The folder and an entry inside it come as one item: the folder.
        ASSERT_TRUE(uncompressChooseFileFromArchiveTable({row("docs", true), row("docs/a.txt", false), row("top.txt", false)},
                                                         dest, archive, listed.strTempTarPath,
                                                         [&](const QStringList& paths) { placed = paths; }));
        ASSERT_TRUE(opstest::waitUntil(
            [&] { return placed != QStringList{"<not called>"} && !ZipManager::share().isWork(); }));
        // The user's docs stays as it was, and the archive's folder lands beside it as "docs 2".
        EXPECT_EQ(opstest::namesIn(dest), (QStringList{"docs", "docs 2", "top.txt"}));
        EXPECT_EQ(opstest::namesIn(dest + "/docs"), QStringList{"mine.txt"});
        EXPECT_EQ(readAll(dest + "/docs 2/deep/b.txt"), "b\n");
        EXPECT_EQ(readAll(dest + "/top.txt"), "top\n");
        if (!listed.strTempTarPath.isEmpty())
            globalRemoveItem(QFileInfo(listed.strTempTarPath).path());
    }
}

// Chosen items beside their namesakes take the free names that a copy takes; the user's items keep
// theirs. The new items are revealed and the extract sound of the settings plays once.
TEST(ChosenItems, NamesakesInTheDestinationAndTheExtractSound)
{
    // Records the sounds the job would play instead of playing them.
    opstest::RecordedSounds sounds;
    // The sound setting is changed per case and restored after the loop.
    const qint64 savedIndex = _G_.sUncompressConfig.iAudioIndex;
    opstest::JobTest job;
    const QString dir = opstest::scratchDir("chosen-namesakes");
    // A zip holding "set/disk.001", "set/my.docs/a.txt" and "other.txt"; only the first two are
    // chosen, as rows under their full paths.
    const std::string script = "import zipfile,sys; z=zipfile.ZipFile(sys.argv[1],'w'); "
                               "z.writestr('set/disk.001', 'archive disk'); z.writestr('set/my.docs/a.txt', 'archive a'); "
                               "z.writestr('other.txt', 'o'); z.close()";
    ASSERT_EQ(brambole::test::runCommand("python3 -c \"" + script + "\" '" + dir.toStdString() + "/set.zip'"), 0);
    const QString dest = dir + "/dest";
    opstest::writeFile(dest + "/disk.001", "my disk");
    opstest::writeFile(dest + "/my.docs/mine.txt", "mine");

    struct Case {
        qint64 audioIndex;
        QStringList placed;
        int sounds;
    };
    // The first case leaves its items in place, so the second finds the "2" names taken and gets
    // "3"; the mute index plays nothing.
    const Case cases[] = {
        {APPSound::defaultSoundIndex, {dest + "/disk.001 2", dest + "/my 2.docs"}, 1},
        {APPSound::muteSoundIndex, {dest + "/disk.001 3", dest + "/my 3.docs"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.audioIndex);
        _G_.sUncompressConfig.iAudioIndex = c.audioIndex;
        sounds.played.clear();
        job.host.reveals.clear();
        // extractChosen gives back the paths the job placed; each item lands under its own last
        // name, not inside "set".
        EXPECT_EQ(job.extractChosen(dir + "/set.zip", {row("set/disk.001", false), row("set/my.docs", true)}, dest),
                  c.placed);
        // All placed paths are revealed together, in one reveal.
        EXPECT_EQ(job.host.reveals, QList<QStringList>{c.placed});
        ASSERT_EQ(sounds.played.size(), c.sounds);
        if (c.sounds) {
            EXPECT_EQ(sounds.played.front(), APPSound::soundFilePath(QStringLiteral("mycomplete.aif")).value_or("none"));
        }
    }
    _G_.sUncompressConfig.iAudioIndex = savedIndex;
    EXPECT_EQ(readAll(dest + "/disk.001"), "my disk");
    EXPECT_EQ(readAll(dest + "/disk.001 2"), "archive disk");
    EXPECT_EQ(readAll(dest + "/my 2.docs/a.txt"), "archive a");
    EXPECT_EQ(opstest::namesIn(dest + "/my.docs"), QStringList{"mine.txt"});
    // Both runs' items stand beside the user's items, and none replaced them.
    EXPECT_EQ(opstest::namesIn(dest),
              (QStringList{"disk.001", "disk.001 2", "disk.001 3", "my 2.docs", "my 3.docs", "my.docs"}));
}

// The one chosen entry that is the archive's one real top-level item is extracted in place, under its
// own name; the user's item of that name is moved aside, and that is told as a whole extraction tells
// it: by the notification, which carries the extract sound, or by the sound and the window where no
// notification reached the user. Where nothing was in the way, only the sound plays.
TEST(ChosenItems, TheUsersNamesakeMovedAsideIsToldAsAWholeExtractionTellsIt)
{
    opstest::RecordedSounds sounds;
    const GlobalConfig saved = _G_;
    _G_.sUncompressConfig.iAudioIndex = APPSound::defaultSoundIndex;
    opstest::JobTest job;
    const QString dir = opstest::scratchDir("chosen-in-place");
    opstest::writeFile(dir + "/src/real.txt", "archive real\n");
    // A hidden second file, so real.txt is the archive's one real top-level item.
    opstest::writeFile(dir + "/src/.meta", "hidden\n");
    ASSERT_EQ(opstest::reference7z({"a", "-bd", "-t7z", dir + "/mixed.7z", dir + "/src/real.txt", dir + "/src/.meta"}),
              0);
    // The text the user should get: the success line, then the line naming the kept namesake and
    // the name it was moved to.
    const QString told = localizedString("msg.extractSuccess") + u'\n' +
                         localizedString("msg.extractNamesakeKept").arg("real.txt", "real 2.txt");

    struct Case {
        const char* name;
        bool namesake;
        bool successNotify;
        bool serviceAnswers;
        bool notified;
        bool alert;
        int sounds;
    };
    // Per case: whether the user's real.txt is present, the success-notification setting and
    // whether the service answers. Then what is expected: a notification, a window alert, and how
    // many sounds are recorded.
    const Case cases[] = {
        {"a notification shown", true, true, true, true, false, 0},
        {"no notification service answered", true, true, false, true, true, 0},
        {"success notifications off", true, false, true, false, true, 1},
        {"nothing in the way", false, true, true, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dest = opstest::scratchDir("chosen-in-place-out");
        if (c.namesake)
            opstest::writeFile(dest + "/real.txt", "mine\n");
        // Set per case; the whole configuration is restored after the loop.
        _G_.sGeneralConfig.bSuccessNotify = c.successNotify;
        job.notifications.serviceAnswers = c.serviceAnswers;
        job.notifications.shown.clear();
        job.host.problemAlerts.clear();
        job.host.reveals.clear();
        sounds.played.clear();
        // The entry lands at its own name even where the user's file stood.
        EXPECT_EQ(job.extractChosen(dir + "/mixed.7z", {row("real.txt", false)}, dest), QStringList{dest + "/real.txt"});
        // The notice is queued on the GUI thread after the reveal.
        opstest::waitUntil([&] { return !job.notifications.shown.isEmpty() || !sounds.played.isEmpty(); }, 5000);
        // The wait just before runs up to 5000 ms and its result is not checked; processing events
        // then delivers anything still queued before the checks.
        QCoreApplication::processEvents();
        EXPECT_EQ(readAll(dest + "/real.txt"), "archive real\n");
        const QStringList names = c.namesake ? QStringList{"real 2.txt", "real.txt"} : QStringList{"real.txt"};
        EXPECT_EQ(opstest::namesIn(dest), names);
        if (c.namesake) {
            EXPECT_EQ(readAll(dest + "/real 2.txt"), "mine\n");
        }
        // real.txt is revealed in every case, whether or not a namesake was moved.
        EXPECT_EQ(job.host.reveals, QList<QStringList>{{dest + "/real.txt"}});
        EXPECT_EQ(job.notifications.shown, c.notified ? QStringList{"mixed.7z: " + told} : QStringList{});
        ASSERT_EQ(job.host.problemAlerts.size(), c.alert ? 1 : 0);
        if (c.alert) {
            EXPECT_EQ(job.host.problemAlerts[0].title, "mixed.7z");
            EXPECT_EQ(job.host.problemAlerts[0].message, told);
            // The alert reports a success with a note, not a failure.
            EXPECT_FALSE(job.host.problemAlerts[0].failed);
        }
        EXPECT_EQ(sounds.played.size(), c.sounds);
    }
    // Restores the configuration saved at the start of the test.
    _G_ = saved;
}

// The user cancels the job while the password window is up, after a plain item before the encrypted one
// may already be written: the chosen extraction is told as a cancel, with no failure and nothing
// revealed, and the destination keeps nothing of it.
TEST(ChosenItems, ACancelledExtractionIsToldAsACancelAndLeavesNothing)
{
    // A prompt that cancels the job from inside the password window and then still answers with
    // the right password, so only the cancel ends the job.
    struct CancellingPrompt : platform::PasswordPrompt {
        bool askPassword(QString& password, const QString&) override
        {
            ++asked;
            ZipManager::share().userCancelWork();
            password = QStringLiteral("pw");
            return true;
        }
        // How often the prompt was opened; exactly one opening is expected.
        std::atomic<int> asked{0};
    } prompt;
    opstest::JobTest job;
    platform::setPasswordPrompt(&prompt);
    const QString dir = opstest::scratchDir("chosen-cancel");
    opstest::writeFile(dir + "/src/plain.txt", "plain\n");
    opstest::writeFile(dir + "/src/locked.txt", "locked\n");
    ASSERT_EQ(opstest::reference7z({"a", "-bd", "-tzip", dir + "/mixed.zip", dir + "/src/plain.txt"}), 0);
    // The same zip gets a second entry with a password, so only locked.txt asks for one, and
    // plain.txt comes before it.
    ASSERT_EQ(opstest::reference7z({"a", "-bd", "-tzip", "-ppw", dir + "/mixed.zip", dir + "/src/locked.txt"}), 0);
    const QString dest = dir + "/dest";
    opstest::writeFile(dest + "/mine.txt", "mine\n");

    // A cancelled chosen extraction places nothing.
    EXPECT_EQ(job.extractChosen(dir + "/mixed.zip", {row("plain.txt", false), row("locked.txt", false)}, dest),
              QStringList{});
    EXPECT_EQ(prompt.asked.load(), 1);
    ASSERT_TRUE(opstest::waitUntil([&] { return !job.notifications.shown.isEmpty(); }, 5000));
    // The notice carries the cancel message, and the next checks show there is no failure alert,
    // message or reveal.
    EXPECT_EQ(job.notifications.shown, QStringList{"mixed.zip: " + localizedString("msg.userCancelOperate")});
    EXPECT_TRUE(job.host.problemAlerts.isEmpty());
    EXPECT_TRUE(job.host.messages.isEmpty());
    EXPECT_TRUE(job.host.reveals.isEmpty());
    // Only the user's file is left; nothing written before the cancel stays.
    EXPECT_EQ(opstest::namesIn(dest), QStringList{"mine.txt"});
    EXPECT_EQ(readAll(dest + "/mine.txt"), "mine\n");
}

// Rows still shown of entries the archive no longer holds (deleted, renamed): the job writes none of
// them. Nothing is left in the destination, no alert says items are kept anywhere, and the alert names
// each entry that was not extracted; what did arrive is revealed. A drag's (the archive changed during
// the drag) is said as the browser says it of an archive it finds changed, and hands nothing over.
TEST(ShownArchiveRoads, ChosenEntriesTheArchiveNoLongerHoldsLeaveNothingAndAreNamed)
{
    opstest::JobTest job;
    const QString dir = opstest::scratchDir("chosen-gone");
    for (const char* name : {"alpha.txt", "bravo.txt", "charlie.txt"})
        opstest::writeFile(dir + "/src/" + name, QByteArray(name) + "\n");
    const auto src = [&](const char* name) { return dir + "/src/" + name; };
    ASSERT_EQ(opstest::reference7z({"a", "-bd", "-tzip", dir + "/k.zip", src("alpha.txt"), src("bravo.txt"),
                                    src("charlie.txt")}),
              0);
    // bravo.txt is deleted from the zip while rows may still show it.
    ASSERT_EQ(opstest::reference7z({"d", "-bd", dir + "/k.zip", "bravo.txt"}), 0);
    ASSERT_EQ(opstest::reference7z({"a", "-bd", "-t7z", dir + "/k.7z", src("alpha.txt"), src("bravo.txt"),
                                    src("charlie.txt")}),
              0);
    // alpha.txt is renamed inside the 7z, so a row named alpha.txt no longer matches any entry.
    ASSERT_EQ(opstest::reference7z({"rn", "-bd", dir + "/k.7z", "alpha.txt", "zulu.txt"}), 0);
    ASSERT_EQ(opstest::reference7z({"a", "-bd", "-t7z", dir + "/one.7z", src("alpha.txt")}), 0);
    // one.7z's only item is renamed as well.
    ASSERT_EQ(opstest::reference7z({"rn", "-bd", dir + "/one.7z", "alpha.txt", "zulu.txt"}), 0);
    // The text expected beside each entry that was not extracted.
    const QString notHeld = localizedString("msg.entryNotInArchive");

    struct Case {
        const char* name;
        const char* archive;
        QList<FileInfoPtr> rows;
        bool announce;  // false: the drag's road, into a folder the user never sees
        QStringList arrived;
        QStringList named;
    };
    const QList<Case> cases = {
        {"a deleted zip entry", "k.zip", {row("bravo.txt", false)}, true, {}, {"bravo.txt"}},
        {"a deleted zip entry dragged", "k.zip", {row("bravo.txt", false)}, false, {}, {"bravo.txt"}},
        {"a renamed 7z entry", "k.7z", {row("alpha.txt", false)}, true, {}, {"alpha.txt"}},
        {"a renamed 7z entry dragged", "k.7z", {row("alpha.txt", false)}, false, {}, {"alpha.txt"}},
        {"the archive's one item renamed", "one.7z", {row("alpha.txt", false)}, true, {}, {"alpha.txt"}},
        {"one entry still held, one deleted", "k.zip", {row("alpha.txt", false), row("bravo.txt", false)}, true,
         {"alpha.txt"}, {"bravo.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dest = opstest::scratchDir("chosen-gone-out");
        opstest::writeFile(dest + "/mine.txt", "mine\n");
        job.host.problemAlerts.clear();
        job.host.reveals.clear();
        job.notifications.shown.clear();
        bool done = false;
        ASSERT_TRUE(uncompressChooseFileFromArchiveTable(
            c.rows, dest, dir + "/" + c.archive, QString(), [&](const QStringList&) { done = true; }, c.announce));
        ASSERT_TRUE(opstest::waitUntil([&] { return done && !ZipManager::share().isWork(); }));
        // Drag road: nothing is written, one message names the archive and the entries joined with
        // quotes, and there is no alert. The message list is cleared for the next case.
        if (!c.announce) {
            QCoreApplication::processEvents();
            EXPECT_EQ(opstest::namesIn(dest), QStringList{"mine.txt"});
            EXPECT_EQ(job.host.messages, QStringList{localizedString("msg.entriesGoneFromArchive")
                                                         .arg(c.archive, c.named.join(QStringLiteral("”, “")))});
            EXPECT_TRUE(job.host.problemAlerts.isEmpty());
            job.host.messages.clear();
            continue;
        }
        // Waits for the alert, then runs what is still queued before checking.
        ASSERT_TRUE(opstest::waitUntil([&] { return !job.host.problemAlerts.isEmpty(); }, 5000));
        QCoreApplication::processEvents();

        // The user's file plus whatever did arrive, sorted as namesIn returns them.
        QStringList names = QStringList{"mine.txt"} + c.arrived;
        names.sort();
        EXPECT_EQ(opstest::namesIn(dest), names);
        ASSERT_EQ(job.host.problemAlerts.size(), 1);
        const auto& alert = job.host.problemAlerts[0];
        EXPECT_EQ(alert.title, c.archive);
        EXPECT_TRUE(alert.failed);
        QStringList lines;
        for (const QString& entry : c.named)
            lines << entry + ": " + notHeld;
        // One line for each entry not extracted: the entry, then the not-held text.
        EXPECT_EQ(alert.lines, lines);
        // arg(QString()) with trimmed leaves the fixed words of the kept-folder message; those
        // words must not appear.
        EXPECT_FALSE(alert.message.contains(localizedString("msg.extractKeptFolder").arg(QString()).trimmed()));
        // The destination path is not mentioned in the message either.
        EXPECT_FALSE(alert.message.contains(dest));
        QList<QStringList> revealed;
        for (const QString& name : c.arrived)
            revealed << QStringList{dest + "/" + name};
        // One reveal for each arrived item, and none when nothing arrived.
        EXPECT_EQ(job.host.reveals, revealed);
    }
}
