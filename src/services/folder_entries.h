#pragma once

// Reading the names of one folder level from disk, the one reader under every listing of a local
// folder: the panes' folder rows, the workspace's child folders and archives, and the scratch folders
// that a compressed file is unpacked into.

#include <QString>
#include <QStringList>

#include <functional>

enum class FolderListingOption { none = 0, skipsHiddenFiles = 1 };

// Calls `entry` with the name of every entry of the folder ("." and ".." left out), in the order the
// file system gives them, until it answers false. Empty when the folder was read to the end (or
// `entry` stopped it); the platform's description of the failure when it could not be opened or read.
QString globalForEachNameInDirectory(const QString& strDirPath, const std::function<bool(const QString& strName)>& entry);

// The path of an entry of the folder, cleaned ("/a/./b/../c" gives "/a/c").
QString globalChildPathInDirectory(const QString& strDirPath, const QString& strName);

// The paths of the items directly in the folder that are no folders (not sorted; a link counts as what
// it names); empty, after printing the reason, when the folder cannot be read.
void globalGetAllFilesInDirectory(const QString& strDirPath, QStringList& sFileArray,
                                  FolderListingOption sOptions = FolderListingOption::skipsHiddenFiles);

// The one file that unpacking a compressed file wrote into its own empty scratch folder: the folder's
// only entry, hidden names included, and a regular file rather than a link. Empty for anything else.
QString globalOnlyRegularFileInDirectory(const QString& strDirPath);

// The diagnostic line printed when a folder cannot be read: "get file path eror=" and the reason.
void printFolderListingError(const QString& strError);
