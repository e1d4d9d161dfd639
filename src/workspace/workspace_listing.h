#pragma once

#include "model/settings_enums.h"
#include "model/tree_item.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

// Reading one workspace folder from disk: its subfolders and archives, nothing else. Safe on any
// thread: the rows come back without a parent, and only the caller's thread puts them in a tree.

struct WorkspaceListing {
    // Folders (links to folders included, under the link's own path) and archives, in display order.
    std::vector<TreeItemPtr> sItems;
    // Empty when the folder was read; the platform's description of the failure otherwise.
    QString strError;
    bool ok() const { return strError.isEmpty(); }
};

// The visible (not hidden) subfolders and archives of the folder, each row's attributes filled (the
// date added is the birth time, see below), ordered by the key and direction. A folder is tested before
// an archive, so a folder named "x.zip" is a folder row; dangling links and plain files are left out.
WorkspaceListing global_GetAllChildDirectoryAndArchiveFile(const QString& strDirPath, SortBy iSortBy, SortWay iSortWay);

// Fills the row's kind, size, dates and comment from disk, with the date added.
void fillWorkspaceRow(FileInfo& sFileInfo);

// True when the folder holds at least one subfolder or archive, hidden entries included. Stops at the
// first; decides by the directory entry's type where the file system gives it, so that a folder of
// many plain files is one pass over its names with a status call only for candidate archives and links.
// False, after printing the reason, when the folder cannot be read.
bool globalHasSubDirectoryOrArchiveFileInDirPath(const QString& strDirPath);

// Sorts the rows as a workspace folder is ordered (dates compared as dates, rows without one last).
void sortWorkspaceRows(std::vector<TreeItemPtr>& sItems, SortBy iSortBy, SortWay iSortWay);
