#pragma once

#include <QString>

// The user's own folders, as the folder-access pane names them.
struct UserFolders {
    QString strHome;
    QString strDesktop;
    QString strDownloads;
    QString strDocuments;

    // The folders of the user of this run.
    static UserFolders current();
};

// How a granted folder is listed: the root and the user's four folders by their names, a folder
// inside the home folder as "~/…", anything else as its path. Paths are compared exactly.
QString getShowName(const QString& strPath, const UserFolders& folders);
