/*
 * Tests how the Downloads and home folders are found. Downloads comes from the user-dirs.dirs file
 * under the generic config location, or from home plus /Downloads when that file is absent. Home
 * comes from $HOME when it is an absolute path, or else from the password database. Each test
 * changes the file or variable it depends on and removes or restores it afterwards.
 */
#include "services/standard_folders.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <gtest/gtest.h>

TEST(StandardFolders, DownloadsFollowsTheUserFoldersFileElseHomeDownloads)
{
    const QString userDirs = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                             QStringLiteral("/user-dirs.dirs");
    // Removing the file first makes the fallback case certain, whatever the machine had.
    QFile::remove(userDirs);
    EXPECT_EQ(globalGetUserDownloadsPath(), QDir::homePath() + QStringLiteral("/Downloads"));

    {
        // The braces close the QFile, so the line is on disk before the lookup reads it.
        QFile f(userDirs);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("XDG_DOWNLOAD_DIR=\"$HOME/Fetched\"\n");
    }
    // $HOME inside the value is expanded to the home path.
    EXPECT_EQ(globalGetUserDownloadsPath(), QDir::homePath() + QStringLiteral("/Fetched"));
    QFile::remove(userDirs);
}

TEST(StandardFolders, HomeComesFromHomeThenFromThePasswordDatabase)
{
    const QByteArray saved = qgetenv("HOME");
    struct Case {
        const char* name;
        const char* home;  // nullptr: unset
        bool fromDatabase;
    };
    // Unset, empty and relative values all fall back to the database. For a set value the trailing
    // slash is dropped, as "/srv/someone" shows.
    const Case cases[] = {
        {"set", "/srv/someone/", false},
        {"unset", nullptr, true},
        {"empty", "", true},
        {"relative", "someone", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.home)
            qputenv("HOME", c.home);
        else
            qunsetenv("HOME");
        if (c.fromDatabase) {
            // The database's entry for this user: an absolute path, whatever $HOME said.
            EXPECT_TRUE(QDir::isAbsolutePath(globalGetUserHomePath()));
            // Shows the answer is not the rejected value, even after cleaning it.
            EXPECT_NE(globalGetUserHomePath(), QDir::cleanPath(QString::fromLocal8Bit(c.home)));
        } else {
            EXPECT_EQ(globalGetUserHomePath(), QStringLiteral("/srv/someone"));
        }
    }
    // Puts back the caller's HOME so that later tests see it unchanged.
    qputenv("HOME", saved);
}
