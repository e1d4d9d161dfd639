/*
 * Tests the per-run scratch folder and the home, desktop and downloads getters. The scratch path
 * must end in a slash, give the same value on every call, lie under the cache location rather than
 * /tmp, and be a directory owned by the effective user with mode 0700.
 */
#include "services/standard_folders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>

TEST(StandardFolders, TemporaryPathIsAPrivateFolderUnderTheCache)
{
    const QString scratch = globalGetTemporaryPath();
    ASSERT_TRUE(scratch.endsWith(QLatin1Char('/')));
    EXPECT_EQ(globalGetTemporaryPath(), scratch);  // one per run
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    EXPECT_TRUE(scratch.startsWith(cache + QLatin1Char('/'))) << scratch.toStdString();
    EXPECT_FALSE(scratch.startsWith(QStringLiteral("/tmp/") + QFileInfo(scratch).dir().dirName()));

    struct stat st;
    // lstat rather than stat, so a symbolic link in place of the folder fails the S_ISDIR check.
    ASSERT_EQ(::lstat(QFile::encodeName(scratch).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());

    // Names appended directly land inside it.
    EXPECT_TRUE(QDir().mkdir(scratch + QStringLiteral("TempView")));
    EXPECT_TRUE(QFileInfo(scratch + QStringLiteral("TempView")).isDir());
}

TEST(StandardFolders, HomeDesktopAndDownloadsAreAbsolute)
{
    EXPECT_EQ(globalGetHomePath(), QDir::homePath());
    for (const QString& path : {globalGetDesktopPath(), globalGetDownloadsPath()}) {
        SCOPED_TRACE(path.toStdString());
        // Desktop or downloads may be empty. Any value that is not empty must be absolute, with no
        // unexpanded "~".
        EXPECT_TRUE(path.isEmpty() || QDir::isAbsolutePath(path));
        EXPECT_FALSE(path.contains(QLatin1Char('~')));
    }
}
