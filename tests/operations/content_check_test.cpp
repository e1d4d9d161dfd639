/*
 * Feeds CheckArchiveFile archive entry names one by one, then checks what it answers about the
 * archive's top level. The answers are whether the archive needs its own folder, the top folder
 * and first path, the count, whether there is a lone tar, and whether the listing stopped. Each
 * batch starts with clearUp. The engine cancel flag g_bCancelZipProcess is cleared after feeding,
 * because enough top-level items set it. Further tests cover the list callback that feeds the
 * shared g_sCheckArchiveFile, and confinedEntryPath, which joins an entry name to a folder without
 * leaving it.
 */
#include "operations/content_check.h"
#include "operations/entry_paths.h"

#include "engine/zip_engine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One entry as the engine would report it; folder and anti become flag bits in feed.
struct Entry {
    const char* path;  // nullptr: a null name from the engine
    bool folder;
    bool anti = false;  // a deleted entry of a 7z update
};

// What a case expects, in the order the checks below read it; fullPath is also the expected
// single-content path.
struct Answers {
    bool multilevel;
    const char* dirName;
    const char* fullPath;
    bool dir;
    int count;
    bool singleTar;
    bool stopped;
};

// Resets the check, then passes each entry with kZipListFolder or kZipListFile, plus kZipListAnti
// for a deleted entry.
void feed(CheckArchiveFile& check, const std::vector<Entry>& entries)
{
    // The same check object serves every case, so without this the previous case's entries would
    // still be counted.
    check.clearUp();
    for (const Entry& e : entries)
        check.checkExtractFileContent(e.path, (e.folder ? kZipListFolder : kZipListFile) | (e.anti ? kZipListAnti : 0));
}

}  // namespace

// The answers the destination rule reads, in the order it asks them (multilevel before the first item).
TEST(ContentCheck, TopLevelLayoutTable)
{
    struct Case {
        const char* name;
        std::vector<Entry> entries;
        Answers want;
    };
    const std::vector<Case> cases = {
        {"three top-level files stop the listing", {{"a.txt", false}, {"b.txt", false}, {"c.txt", false}},
         {true, "", "a.txt", false, 3, false, true}},
        {"one folder made by its own entry", {{"docs", true}, {"docs/a.txt", false}, {"docs/sub/b.txt", false}},
         {false, "docs", "docs", true, 3, false, false}},
        {"one folder first named by a file", {{"docs/a.txt", false}, {"docs", true}, {"docs/sub/b.txt", false}},
         {false, "docs", "docs/a.txt", true, 3, false, false}},
        // Linux names are case-sensitive: these are two folders on disk, so the archive gets its own folder.
        {"folder names compare exactly", {{"Docs/x", false}, {"docs/y", false}},
         {true, "Docs", "Docs/x", true, 2, false, false}},
        {"a hidden top-level file beside one folder is dropped", {{".DS_Store", false}, {"docs", true}},
         {false, "docs", "docs", true, 2, false, false}},
        {"of two hidden files the first is dropped", {{".a", false}, {".b", false}},
         {false, "", ".b", false, 2, false, false}},
        {"a hidden folder is never hidden", {{"a.txt", false}, {".hidden", true}},
         {true, "", "a.txt", false, 2, false, false}},
        {"single tar", {{"backup.tar", false}}, {false, "", "backup.tar", false, 1, true, false}},
        {"single tar, extension in capitals", {{"backup.TAR", false}}, {false, "", "backup.TAR", false, 1, true, false}},
        {"a lone tar inside a folder with its folder entry", {{"sub", true}, {"sub/x.tar", false}},
         {false, "sub", "sub", true, 2, false, false}},
        {"a lone tar inside a folder without folder entry", {{"sub/x.tar", false}},
         {false, "sub", "sub/x.tar", true, 1, true, false}},
        {"empty archive", {}, {false, "", "", false, 0, false, false}},
        {"leading ./ is dropped", {{"./a.txt", false}, {"./b.txt", false}, {"./c.txt", false}},
         {true, "", "a.txt", false, 3, false, true}},
        // Hostile names are read where the writer puts them: inside the destination.
        {"parent components are dropped", {{"../evil.txt", false}}, {false, "", "evil.txt", false, 1, false, false}},
        {"absolute paths become relative", {{"/etc/passwd", false}}, {false, "etc", "etc/passwd", true, 1, false, false}},
        {"a folder entry made of dots names nothing", {{"..", true}, {"./", true}, {"docs/a", false}},
         {false, "docs", "docs/a", true, 3, false, false}},
        {"null names are not counted", {{nullptr, false}, {"one.txt", false}},
         {false, "", "one.txt", false, 1, false, false}},
        {"switch-like names are names", {{"-rf", false}, {"--", true}}, {true, "", "-rf", false, 2, false, false}},
        // Extraction writes nothing for a deleted entry.
        {"deleted entries alone", {{"f", false, true}, {"g", false, true}}, {false, "", "", false, 0, false, false}},
        {"a deleted folder beside a tar", {{"d/x", false, true}, {"d", true, true}, {"backup.tar", false}},
         {false, "", "backup.tar", false, 1, true, false}},
    };
    CheckArchiveFile check;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        feed(check, c.entries);
        // Cleared after feeding because the three-file cases set it, and a set flag would carry
        // into later cases and tests.
        g_bCancelZipProcess.store(false);
        // Asked before getTopPathName, in the order the destination rule asks them.
        EXPECT_EQ(check.isMultilevelDirectory(), c.want.multilevel);
        QString dirName, fullPath;
        // Starts true so that the cases expecting false show getTopPathName writes it.
        bool dir = true;
        check.getTopPathName(dirName, fullPath, dir);
        EXPECT_EQ(dirName, QString::fromUtf8(c.want.dirName));
        EXPECT_EQ(fullPath, QString::fromUtf8(c.want.fullPath));
        EXPECT_EQ(dir, c.want.dir);
        // A dropped hidden file still counts: ".a" and ".b" give 2 though only ".b" is named, and
        // ".DS_Store" beside "docs" gives 2.
        EXPECT_EQ(check.getFileCount(), c.want.count);
        EXPECT_EQ(check.isSingleTarArchiveFileOfContent(), c.want.singleTar);
        EXPECT_EQ(check.getSingleContentFileFullPath(), QString::fromUtf8(c.want.fullPath));
        EXPECT_EQ(check.hasStoppedListing(), c.want.stopped);
    }
}

// The first two items leave the flag alone; the third sets it, and each later item sets it again
// after it has been cleared.
TEST(ContentCheck, ThirdItemSetsTheEngineCancelFlagAndEveryLaterOneAgain)
{
    CheckArchiveFile check;
    // Starts clear so the result does not depend on what an earlier test left.
    g_bCancelZipProcess.store(false);
    feed(check, {{"a", false}, {"b", false}});
    EXPECT_FALSE(g_bCancelZipProcess.load());
    check.checkExtractFileContent("c", 1);
    EXPECT_TRUE(g_bCancelZipProcess.load());
    g_bCancelZipProcess.store(false);
    check.checkExtractFileContent("d", 1);
    EXPECT_TRUE(g_bCancelZipProcess.load());
    // Leaves the flag clear for the tests that follow.
    g_bCancelZipProcess.store(false);
}

// After the question only one item is left, so the hidden file was dropped, and asking a second
// time gives the same answer.
TEST(ContentCheck, DroppingTheHiddenFileIsRememberedAndClearUpKeepsTheRoot)
{
    CheckArchiveFile check;
    feed(check, {{"docs/a", false}, {".hidden", false}});
    EXPECT_FALSE(check.isMultilevelDirectory());
    EXPECT_FALSE(check.isMultilevelDirectory());
    EXPECT_EQ(check.items().size(), 1);

    // clearUp empties the count and the items but keeps the uncompress root path set here.
    check.setUncompressFileRootPath(QStringLiteral("/D/docs"));
    check.clearUp();
    EXPECT_EQ(check.getFileCount(), 0);
    EXPECT_TRUE(check.items().isEmpty());
    EXPECT_EQ(check.getUncompressFileRootPath(), QStringLiteral("/D/docs"));
}

// globalCheckExtractFileContentCallback passes each listed name into g_sCheckArchiveFile; the call
// with a null name adds nothing, so the count stays 1.
TEST(ContentCheck, ListHandlerFeedsTheSharedCheck)
{
    g_sCheckArchiveFile.clearUp();
    globalCheckExtractFileContentCallback("x/y.txt", "2024-01-01 00:00:00", "....A", 1, 5, 0);
    globalCheckExtractFileContentCallback(nullptr, nullptr, nullptr, 1, 0, 0);
    EXPECT_EQ(g_sCheckArchiveFile.getFileCount(), 1);
    EXPECT_EQ(g_sCheckArchiveFile.getSingleContentFileFullPath(), QStringLiteral("x/y.txt"));
    // Leaves the shared check empty for the other users of g_sCheckArchiveFile.
    g_sCheckArchiveFile.clearUp();
}

// confinedEntryPath drops ".", "..", empty components and leading slashes instead of resolving
// them. For example "a/../../b" keeps a and b and gives "/D/a/b", and a name with nothing left,
// such as "..", gives an empty path.
TEST(EntryPaths, JoinsStayInsideTheFolder)
{
    struct Case {
        const char* entry;
        const char* joined;
    };
    const Case cases[] = {
        {"a/b.txt", "/D/a/b.txt"},  {"../../etc/passwd", "/D/etc/passwd"}, {"/abs/x", "/D/abs/x"},
        {"./a//b/", "/D/a/b"},      {"..", ""},                             {"", ""},
        {"a/../../b", "/D/a/b"},    {"-r", "/D/-r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(confinedEntryPath(QStringLiteral("/D"), QString::fromUtf8(c.entry)), QString::fromUtf8(c.joined));
    }
    // An empty folder gives an empty path whatever the entry.
    EXPECT_EQ(confinedEntryPath(QString(), QStringLiteral("a")), QString());
}
