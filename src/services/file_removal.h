#pragma once

// Creating folders and removing items. Removal never follows a link: a link is removed as
// itself, and a link inside a removed or emptied folder never leads the removal elsewhere.
// The removal functions count a path where nothing is as done; none of them throws.

#include <QString>

// Creates the folder with all missing parent folders. True when it was created or something
// already exists at the path (a file too); false for an empty path, or with the error printed.
bool globalCreateDirectory(const QString& strDirPath);

// Removes the item (a folder with its contents). True for an empty path; false when nothing
// is at the path or the removal failed.
bool globalDeleteFileOrDirectory(const QString& strPath);

// As globalDeleteFileOrDirectory, but true when nothing is at the path.
bool globalRemoveItem(const QString& strPath);

// Moves the item (a link as itself) to the user's Trash. True for an empty path or when nothing
// is there (a dangling link counts as nothing); false
// with the error printed when the Trash refuses (the item then stays; it is never deleted instead),
// and strReason (when given) set to why, for the window to tell.
bool globalMoveToTrash(const QString& strPath, QString* strReason);
bool globalMoveToTrash(const QString& strPath);

// Removes everything inside the folder and keeps the folder. True when no removal failed, and
// when there is no folder to empty (nothing there, not a folder, a link to a folder).
bool globalDeleteAllInDirectory(const QString& strPath);

// Empties and removes the folder; when that fails, moves the folder to the Trash. Always true.
bool globalDeleteDirectory(const QString& strPath);
