/*
 * Checks FileInfo, one row of a listing: a new row has no path, no size, no dates and the Unknow
 * kind. Whether a row is a directory or an archive follows from m_iType alone. A row is a volume
 * only when it is a LocalArchiveFile and its path ends in a dot followed only by three or more
 * characters that each carry a numeric value, in any script.
 */
#include "model/file_info.h"

#include <gtest/gtest.h>

TEST(FileInfo, NewRowIsEmptyAndOfNoKind)
{
    const FileInfo row;
    EXPECT_TRUE(row.m_strFilePath.isEmpty());
    EXPECT_EQ(row.m_iType, OperateFileType::Unknow);
    EXPECT_EQ(row.m_dwSize, 0);
    EXPECT_TRUE(row.m_strAddDateTime.isEmpty() && row.m_strCreateDateTime.isEmpty() &&
                row.m_strModifyDateTime.isEmpty() && row.m_strComment.isEmpty());
    EXPECT_FALSE(row.isDirectory());
    EXPECT_FALSE(row.isArchiveFile());
    EXPECT_FALSE(row.isArchiveVolumeFile());
}

// Only LocalArchiveFile counts as an archive, and only LocalDirectory and ArchiveSubDir count as
// directories. ArchiveSubFile is neither, even under a .zip path.
TEST(FileInfo, KindDecidesDirectoryAndArchive)
{
    struct Case {
        OperateFileType type;
        bool directory;
        bool archive;
    };
    const Case cases[] = {
        {OperateFileType::Unknow, false, false},         {OperateFileType::LocalArchiveFile, false, true},
        {OperateFileType::LocalNormalFile, false, false}, {OperateFileType::LocalDirectory, true, false},
        {OperateFileType::ArchiveSubFile, false, false},  {OperateFileType::ArchiveSubDir, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.type));
        FileInfo row;
        row.m_strFilePath = QStringLiteral("/data/inner.zip");  // the name never decides
        row.m_iType = c.type;
        EXPECT_EQ(row.isDirectory(), c.directory);
        EXPECT_EQ(row.isArchiveFile(), c.archive);
    }
}

// The two "/b/data.001" rows show that the kind is checked as well as the name. "old.234/readme"
// fails because the characters after the last dot must end the whole path, not a directory name.
// "backup." fails because nothing follows its dot.
TEST(FileInfo, ArchiveVolumeNeedsThreeNumericCharacters)
{
    struct Case {
        const char* path;
        OperateFileType type;
        bool volume;
    };
    // Counting is by characters, not by UTF-16 units. Each astral digit takes two units, so two of
    // them make four units yet still fail, while three pass.
    const Case cases[] = {
        {"/b/backup.7z.001", OperateFileType::LocalArchiveFile, true},
        {"/b/backup.7z.0001", OperateFileType::LocalArchiveFile, true},
        {"/b/backup.7z.01", OperateFileType::LocalArchiveFile, false},
        {"/b/backup.7z", OperateFileType::LocalArchiveFile, false},
        {"/b/backup", OperateFileType::LocalArchiveFile, false},
        {"/b/backup.", OperateFileType::LocalArchiveFile, false},
        {"/b/data.001", OperateFileType::LocalNormalFile, false},
        {"/b/data.001", OperateFileType::ArchiveSubFile, false},
        {"/b/old.2/readme", OperateFileType::LocalArchiveFile, false},
        {"/b/old.234/readme", OperateFileType::LocalArchiveFile, false},
        {"/b/a.0a1", OperateFileType::LocalArchiveFile, false},
        // Digits of other scripts count; each counts once however it is encoded.
        {"/b/a.\u0661\u0662\u0663", OperateFileType::LocalArchiveFile, true},  // Arabic-Indic 123
        {"/b/a.\u2160\u2161\u2162", OperateFileType::LocalArchiveFile, true},  // Roman numerals
        // CJK numerals carry a numeric value, as the name rules count them.
        {"/b/x.7z.\u4E09\u56DB\u4E94", OperateFileType::LocalArchiveFile, true},
        {"/b/x.7z.\u4E09\u56DB", OperateFileType::LocalArchiveFile, false},
        {"/b/x.7z.\u4E09\u56DBa", OperateFileType::LocalArchiveFile, false},
        {"/b/a.\U0001D7CE\U0001D7CF", OperateFileType::LocalArchiveFile, false},  // two astral digits
        {"/b/a.\U0001D7CE\U0001D7CF\U0001D7D0", OperateFileType::LocalArchiveFile, true},
        // A dot carrying a combining mark is not a dot.
        {"/b/a.zip.\u0301123", OperateFileType::LocalArchiveFile, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        FileInfo row;
        // fromUtf8 turns each escape into one character, which for an astral digit is a surrogate
        // pair inside the QString.
        row.m_strFilePath = QString::fromUtf8(c.path);
        row.m_iType = c.type;
        // The extension "0a1" fails because a single non-numeric character is enough.
        EXPECT_EQ(row.isArchiveVolumeFile(), c.volume);
    }
}
