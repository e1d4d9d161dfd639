#pragma once

// Questions about local paths. Existence tests follow a final symbolic link: a link to a
// folder counts as a folder, a dangling link as nothing. Access answers come from the
// platform's access query for the effective user.

#include <QString>
#include <QStringList>

// True when the path names an existing folder.
bool globalDirectoryIsExist(const QString& strDirPath);
bool globalIsLocalDirectoryPath(const QString& strPath);

// True when the path names an existing item that is not a folder.
bool globalIsLocalFilePath(const QString& strPath);

// True when the path names a regular file (a link to one included). A pipe, a socket or a device is
// none: opening one for reading can wait for a writer, or read without end.
bool globalIsRegularFile(const QString& strPath);

// True when the path names a regular file that the user may not read (opening it for reading is
// refused, as its mode or an access list denies it): no archive in it can be opened, whatever it holds.
bool globalIsUnreadableFile(const QString& strPath);

// True when anything exists at the path.
bool globalIsLocalPath(const QString& strPath);
bool globalIsFileExists(const QString& strPath);
bool globalIsPathExist(const QString& strPath);

// The size in bytes of the item at the path, as its own entry gives it (a link's own size, a folder's
// entry size); 0 when nothing is there.
qint64 globalGetFileSize(const QString& strFilePath);

// True when the item may be removed: its folder may be written and searched (and, in a sticky
// folder, the user owns the item or the folder). An empty path or one where nothing exists is
// deletable: there is nothing to stop a removal.
bool globalIsDeletablePath(const QString& strPath);

// True when every path of the list is deletable; stops at the first that is not.
bool globalIsAllFilesDeletable(const QStringList& sAllFiles);

// True when the existing file or folder at the path may be written.
bool globalIsWritableDirPath(const QString& strDirPath);

// True when both paths name the same place: the same cleaned absolute path, compared exactly
// (file names are case-sensitive). False when either is empty.
bool globalIsTheSamePath(const QString& strSrcPath, const QString& strDstPath);

// True when both folder paths name the same folder: a trailing "/" is ignored on each, and the rest is
// the same-path test above (exact, not a collator's ordering). False when either is empty.
bool globalIsSameDirectory(const QString& strSrcPath, const QString& strDstPath);

// The room on the file system that holds a path, in bytes: what an unprivileged program may still
// write, and the size of the whole file system. Both -1 when the file system cannot be asked.
struct DiskSpace {
    qint64 available = -1;
    qint64 total = -1;
};
DiskSpace globalGetDiskSpace(const QString& strPath);
