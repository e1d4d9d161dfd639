#include "services/standard_folders.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <gtest/gtest.h>

TEST(StandardFolders, DownloadsFollowsTheUserFoldersFileElseHomeDownloads)
{
    const QString userDirs = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                             QStringLiteral("/user-dirs.dirs");
    QFile::remove(userDirs);
    EXPECT_EQ(globalGetUserDownloadsPath(), QDir::homePath() + QStringLiteral("/Downloads"));

    {
        QFile f(userDirs);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("XDG_DOWNLOAD_DIR=\"$HOME/Fetched\"\n");
    }
    EXPECT_EQ(globalGetUserDownloadsPath(), QDir::homePath() + QStringLiteral("/Fetched"));
    QFile::remove(userDirs);
}
