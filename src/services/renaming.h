#pragma once

// Renames that never replace. An existing destination, file or folder (an empty one too), makes
// the rename fail; every failure is reported to the caller.

#include <QString>

// Renames or moves the item at atPath to toPath, files and folders alike; to another file
// system by copying, checking the copy, then removing the original. True on success; false
// when anything is at toPath or the move failed. Nothing is printed.
bool globalRenamePath(const QString& atPath, const QString& toPath);
// As above; on failure *error (when given) is the errno that says why (EEXIST when the name is taken).
bool globalRenamePath(const QString& atPath, const QString& toPath, int* error);

// Makes the name free in the folder by moving whatever is there to its first free numbered
// name (a file keeps its extension: "a.txt" -> "a 2.txt"; a folder is never split at a dot).
// True when the name is free afterwards: nothing was there, or it was moved aside. False for
// an empty folder path or name, or when the move failed (printed); a caller then must not
// write to the name, since the user's item is still there. `movedTo` (when given) gets the path the
// user's item was moved to, or an empty text when nothing was moved.
bool globalRenameIfPathIsExist(const QString& strStorePath, const QString& strName, QString* movedTo = nullptr);

namespace services {

// rename(2) without replacing, also where the file system refuses RENAME_NOREPLACE
// (posix::renameNoReplace): 0 or an errno (EEXIST when the destination is taken).
int renameNoReplace(const QString& from, const QString& to);

}  // namespace services
