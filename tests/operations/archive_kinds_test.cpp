/*
 * Checks the suffix lists that name archive kinds, and the ZipManager predicates built on them.
 * Each name is tested on a real file, because the last test shows that only an existing file,
 * never a folder or a missing path, counts as an archive. The extension-only check is tried on
 * bare strings.
 */
#include "operations/archive_kinds.h"
#include "operations/zip_manager.h"
#include "ops_fixtures.h"

#include <QDir>
#include <gtest/gtest.h>

TEST(ArchiveKinds, ListsHaveTheirEntriesInOrder)
{
    // The tar-compress list is the tail of the archive list from index 9: 27 − 9 = 18 entries,
    // starting at ".tgz". The order of both lists is therefore part of what is checked, not only
    // their contents.
    EXPECT_EQ(g_sArchiveSuffixes().size(), 27);
    EXPECT_EQ(g_sTarCompressSuffixes().size(), 18);
    EXPECT_EQ(g_sTarCompressSuffixes().first(), ".tgz");
    EXPECT_EQ(g_sTarCompressSuffixes(), g_sArchiveSuffixes().mid(9));
    // The lzip suffixes must come in this exact order, with the compound ".tar.lz" ahead of the
    // short forms.
    EXPECT_EQ(g_sLzipSuffixes(), (QStringList{".tar.lz", ".tlz", ".lz", ".lzip"}));
}

TEST(ArchiveKinds, TestsByName)
{
    const QString dir = opstest::scratchDir("kinds");
    // Each row holds a file name and the expected answer of the five predicates, in the order they
    // are called in the loop.
    struct Case {
        const char* name;
        bool archive, tarCompress, tar, lzip, lzma;
    };
    // Case is ignored for ".zip", and ".Z" counts as tar-compress. A ".tar" in front of zip, 7z or
    // lzma gives no kind at all, while ".tar.gz" and ".tar.lz" do. A numbered volume counts only
    // after ".7z". A name with no dot, or one ending in a dot, has no kind.
    const Case cases[] = {
        {"Photos.ZIP", true, false, false, false, false},
        {"photos.Zip", true, false, false, false, false},
        {"report.tar.gz", true, true, false, false, false},
        {"report.tgz", true, true, false, false, false},
        {"report.tar", true, false, true, false, false},
        {"notes.tar.zip", false, false, false, false, false},
        {"notes.tar.7z", false, false, false, false, false},
        {"notes.tar.lzma", false, false, false, false, false},
        {"Backup.7z.001", true, false, false, false, false},
        {"Backup.7z.002", true, false, false, false, false},
        {"Backup.001", false, false, false, false, false},
        {"data.lzma", true, true, false, false, true},
        {"data.tlz", true, true, false, true, false},
        {"data.tar.lz", true, true, false, true, false},
        {"old.Z", true, true, false, false, false},
        {"nodot", false, false, false, false, false},
        {"enddot.", false, false, false, false, false},
    };
    for (const Case& c : cases) {
        // Names the failing row in gtest's output, since every row runs through the same checks.
        SCOPED_TRACE(c.name);
        // The file is created before it is tested, because a missing path is never reported as an
        // archive.
        const QString path = opstest::writeFile(dir + "/" + c.name);
        EXPECT_EQ(ZipManager::isArchiveFilePackage(path), c.archive);
        EXPECT_EQ(ZipManager::isTarCompressFilePackage(path), c.tarCompress);
        EXPECT_EQ(ZipManager::isTarFilePackage(path), c.tar);
        EXPECT_EQ(ZipManager::isLZipFilePackage(path), c.lzip);
        EXPECT_EQ(ZipManager::isLzmaFilePackage(path), c.lzma);
    }
}

TEST(ArchiveKinds, AnArchiveMustBeAnExistingFile)
{
    const QString dir = opstest::scratchDir("kinds");
    EXPECT_FALSE(ZipManager::isArchiveFilePackage(dir + "/missing.zip"));
    // A folder whose name ends in ".zip" is still not an archive; only files qualify.
    QDir().mkpath(dir + "/folder.zip");
    EXPECT_FALSE(ZipManager::isArchiveFilePackage(dir + "/folder.zip"));
    // An empty path is rejected rather than treated as a name with no suffix.
    EXPECT_FALSE(ZipManager::isArchiveFilePackage(QString()));
    // A dot in a folder name and none in the file's: the extension runs to the end of the path.
    const QString readme = opstest::writeFile(dir + "/files.zip/readme");
    EXPECT_FALSE(ZipManager::isArchiveFilePackage(readme));
    EXPECT_FALSE(ZipManager::isTarCompressFilePackage(readme));
    EXPECT_FALSE(ZipManager::isLZipFilePackage(readme));

    // The extension form takes the suffix with its leading dot and ignores case; ".RAR" matches.
    EXPECT_TRUE(ZipManager::isArchiveFilePackageAnalyseExtension(".RAR"));
    EXPECT_FALSE(ZipManager::isArchiveFilePackageAnalyseExtension(""));
    // Without the dot the same letters are not an extension, and the empty string is none either.
    EXPECT_FALSE(ZipManager::isArchiveFilePackageAnalyseExtension("zip"));
}
