/*
 * Tests the free-name helpers against real scratch folders. A wanted name is used as given when
 * nothing holds it, and otherwise with the lowest free number from 2 upward. The tables pin where
 * that number goes for files, folders and multi-part or numeric extensions. The same rule drives
 * creating new files and folders, a move that retries when its name is taken mid-way, and names
 * for archive volume sets, where every numbered volume of a name counts as taking it.
 */
#include "services/free_names.h"
#include "services/renaming.h"

#include "fs_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

using brambole::test::ScratchFolder;

namespace {

// Wraps the out-parameter form; a false return is recorded as a failure, but whatever was written
// to out is still returned.
QString usableName(const QString& folder, const QString& name)
{
    QString out;
    EXPECT_TRUE(globalGetUsableNameInDirectory(folder, name, out));
    return out;
}

// The last path component: with no slash, lastIndexOf gives -1, so mid starts at 0 and the whole
// string comes back.
QString nameOf(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

}  // namespace

TEST(FreeNames, TableOfNamesInAFolder)
{
    struct Case {
        const char* wanted;
        std::vector<std::string> present;
        const char* usable;     // globalGetUsableNameInDirectory
        const char* forFile;    // globalGenerateOnlyOnePath
    };
    // The two columns differ only for "disk.001": as a usable name the number follows the whole
    // name, but as a file path it goes before the numeric extension. For "archive.7z.001" both
    // drop the volume number. ".profile" has an empty base, so the number starts with a space.
    const Case cases[] = {
        {"report.txt", {}, "report.txt", "report.txt"},
        {"report.txt", {"report.txt"}, "report 2.txt", "report 2.txt"},
        {"report.txt", {"report.txt", "report 2.txt"}, "report 3.txt", "report 3.txt"},
        {"report.txt", {"report.txt", "report 3.txt"}, "report 2.txt", "report 2.txt"},
        {"backup.tar.gz", {"backup.tar.gz"}, "backup 2.tar.gz", "backup 2.tar.gz"},
        {"notes", {"notes"}, "notes 2", "notes 2"},
        {"disk.001", {"disk.001"}, "disk.001 2", "disk 2.001"},
        {"archive.7z.001", {"archive.7z.001"}, "archive 2.7z", "archive 2.7z"},
        {".profile", {".profile"}, " 2.profile", " 2.profile"},
        {".profile", {".profile", " 2.profile"}, " 3.profile", " 3.profile"},
    };
    // Each row gets a fresh folder. The row holding "report.txt" and "report 3.txt" shows the
    // lowest free number, 2, is taken rather than one past the highest.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanted);
        ScratchFolder dir;
        for (const auto& p : c.present)
            dir.file(p);
        EXPECT_EQ(usableName(dir.at(), c.wanted), c.usable);
        EXPECT_EQ(globalGenerateOnlyOnePath(dir.at(), c.wanted), dir.at(c.forFile));
    }
}

TEST(FreeNames, ADanglingLinkTakesItsName)
{
    ScratchFolder dir;
    dir.link(dir.path("nowhere"), "report.txt");
    // A link to nothing still occupies its name, so numbering starts at 2.
    EXPECT_EQ(usableName(dir.at(), "report.txt"), "report 2.txt");
    EXPECT_EQ(globalGenerateOnlyOnePath(dir.at(), "report.txt"), dir.at("report 2.txt"));
    // The folder form puts the number after the whole name, so ".txt" stays inside it.
    EXPECT_EQ(globalGenerateOnlyOneDirectory(dir.at(), "report.txt"), dir.at("report.txt 2"));
}

TEST(FreeNames, EdgesOfTheInputs)
{
    ScratchFolder dir;
    QString out = QStringLiteral("stale");
    // On failure, out is still overwritten with the wanted name; the stale value does not survive.
    EXPECT_FALSE(globalGetUsableNameInDirectory(QString(), QStringLiteral("a.txt"), out));
    EXPECT_EQ(out, "a.txt");
    EXPECT_EQ(globalGenerateOnlyOnePath(QString(), QStringLiteral("a")), QString());
    EXPECT_EQ(globalGenerateOnlyOneDirectory(dir.at(), QString()), QString());
    EXPECT_EQ(globalGenerateOnlyOneDirectory(QString(), QStringLiteral("a")), QString());
    EXPECT_EQ(globalCreateOnlyOneDirectory(dir.at(), QString()), QString());

    // An empty wanted name: the folder itself, else a numbered sibling of it.
    EXPECT_EQ(globalGenerateOnlyOnePath(dir.at("free") + "/", QString()), dir.at("free"));
    dir.folder("taken");
    EXPECT_EQ(globalGenerateOnlyOnePath(dir.at("taken") + "/", QString()), dir.at("taken 2"));

    // Results are cleaned.
    dir.folder("sub");
    // "..", "." and the trailing slash are cleaned out of the returned path.
    EXPECT_EQ(globalGenerateOnlyOnePath(dir.at("sub/../sub/./"), "x.txt"), dir.at("sub/x.txt"));
    EXPECT_EQ(globalGenerateOnlyOneDirectory(dir.at("sub/.."), "photos.2019"), dir.at("photos.2019"));
}

TEST(FreeNames, NewItemsAreCreatedUnderFreeNames)
{
    ScratchFolder dir;
    dir.file("new file.txt", "mine");
    dir.file("new file 2.txt", "mine too");
    QString path;
    // "new file.txt" and "new file 2.txt" are taken, so the new empty file is number 3, and the
    // existing files keep their contents.
    ASSERT_TRUE(globalCreateNewTextFile(dir.at(), path));
    EXPECT_EQ(path, dir.at("new file 3.txt"));
    EXPECT_EQ(std::filesystem::file_size(dir.path("new file 3.txt")), 0u);
    EXPECT_EQ(dir.read("new file.txt"), "mine");

    ASSERT_TRUE(globalCreateNewDirectory(dir.at(), path));
    EXPECT_EQ(path, dir.at("new folder"));
    ASSERT_TRUE(globalCreateNewDirectory(dir.at(), path));
    EXPECT_EQ(path, dir.at("new folder 2"));
    // An empty name falls back to the "new folder" sequence, already at 2, so this one is 3.
    ASSERT_TRUE(globalCreateDirectory(dir.at(), QString(), path));
    EXPECT_EQ(path, dir.at("new folder 3"));
    ASSERT_TRUE(globalCreateDirectory(dir.at(), QStringLiteral("photos.2019"), path));
    ASSERT_TRUE(globalCreateDirectory(dir.at(), QStringLiteral("photos.2019"), path));
    EXPECT_EQ(path, dir.at("photos.2019 2"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.path("photos.2019 2")));

    // A dangling link is never written through: the new file takes the next name.
    ScratchFolder other("other");
    dir.link(other.path("victim.txt"), "new file 4.txt");
    // The link holds "new file 4.txt", so creation moves to 5, and nothing appears at the link's
    // target.
    ASSERT_TRUE(globalCreateNewTextFile(dir.at(), path));
    EXPECT_EQ(path, dir.at("new file 5.txt"));
    EXPECT_FALSE(other.has("victim.txt"));

    // No intermediate folders for new items; the failure leaves the out path empty.
    path = QStringLiteral("stale");
    // A missing parent is not created; failure clears out instead of leaving "stale".
    EXPECT_FALSE(globalCreateNewDirectory(dir.at("missing/deeper"), path));
    EXPECT_TRUE(path.isEmpty());
    path = QStringLiteral("stale");
    EXPECT_FALSE(globalCreateNewTextFile(dir.at("missing"), path));
    EXPECT_TRUE(path.isEmpty());
    EXPECT_FALSE(globalCreateNewTextFile(QString(), path));

    // The one-only folder makes missing parents.
    EXPECT_EQ(globalCreateOnlyOneDirectory(dir.at("made/on/the/way"), "out"), dir.at("made/on/the/way/out"));
    EXPECT_EQ(globalCreateOnlyOneDirectory(dir.at("made/on/the/way"), "out"), dir.at("made/on/the/way/out 2"));
    // "made" now holds only "on", so "out" is free there.
    EXPECT_EQ(nameOf(globalCreateOnlyOneDirectory(dir.at("made"), "out")), "out");
}

// A free name is taken by the act that fills it, never replacing: an item that appears under the name
// between the test and the rename sends the move on to the next name of the same rule.
TEST(FreeNames, ANameTakenBeforeTheRenameSendsTheMoveOn)
{
    ScratchFolder dir;
    dir.file("src/disk.001", "moved");
    dir.file("dst/disk.001", "mine");
    int renames = 0;
    int error = 0;
    // The candidate builder maps a number to a name; the attempt creates "dst/disk.001 2" during
    // its first call. The first attempt aims at "disk.001 2", because "disk.001" already exists,
    // and is refused by the appearing file. The second lands at "disk.001 3", so there are two
    // renames and nothing is overwritten.
    const QString moved = services::createAtFirstFreePath(
        [&](qint64 n) { return dir.at("dst/" + services::usableNameCandidate("disk.001", n).toStdString()); },
        [&](const QString& candidate) {
            if (++renames == 1)
                dir.file("dst/disk.001 2", "another program's");
            return services::renameNoReplace(dir.at("src/disk.001"), candidate);
        },
        &error);
    EXPECT_EQ(moved, dir.at("dst/disk.001 3"));
    EXPECT_EQ(renames, 2);
    EXPECT_EQ(dir.read("dst/disk.001"), "mine");
    EXPECT_EQ(dir.read("dst/disk.001 2"), "another program's");
    EXPECT_EQ(dir.read("dst/disk.001 3"), "moved");
    EXPECT_FALSE(dir.has("src/disk.001"));
}

// A volume set is written as name.001, name.002, ...: its name is free only when the name and every
// numbered volume of it are free, whichever numbers a stray older set left.
TEST(FreeNames, VolumeSetNames)
{
    struct Case {
        const char* name;
        std::vector<std::string> present;
        const char* free;
    };
    const Case cases[] = {
        {"nothing there", {}, "Archive.7z"},
        {"the name itself", {"Archive.7z"}, "Archive 2.7z"},
        {"a first volume", {"Archive.7z.001"}, "Archive 2.7z"},
        {"a stray later volume", {"Archive.7z.002"}, "Archive 2.7z"},
        {"a volume past 999", {"Archive.7z.1000"}, "Archive 2.7z"},
        {"volumes of the next name too", {"Archive.7z.003", "Archive 2.7z.001"}, "Archive 3.7z"},
        {"no volume: two digits, letters, a longer name",
         {"Archive.7z.01", "Archive.7z.00a", "Archive.7z.001.txt", "Archive.7z1.001"},
         "Archive.7z"},
        {"a set of another name", {"Other.7z.002"}, "Archive.7z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder dir;
        for (const auto& p : c.present)
            dir.file(p);
        // "Archive.7z.1000" blocks the name, while two digits, letters, a trailing extension or a
        // longer stem do not. Volumes of "Archive 2.7z" push the answer on to 3.
        EXPECT_EQ(services::firstFreeVolumeSetPath(dir.at(), QStringLiteral("Archive.7z")), dir.at(c.free));
    }
    ScratchFolder dir;
    // A dangling link named like a later volume still takes the name.
    dir.link(dir.path("nowhere"), "Archive.7z.004");
    EXPECT_EQ(services::firstFreeVolumeSetPath(dir.at(), QStringLiteral("Archive.7z")), dir.at("Archive 2.7z"));
    // An empty folder path gives an empty result.
    EXPECT_EQ(services::firstFreeVolumeSetPath(QString(), QStringLiteral("Archive.7z")), QString());
}
