#pragma once

// Filling a file row from the file system: its kind, size, dates and comment.

#include "model/file_info.h"

#include <QString>

// Whether a local file counts as an archive. The operations layer owns that rule and installs
// its test at start-up (ZipManager::isArchiveFilePackage); until then no file is an archive.
using ArchiveFileTest = bool (*)(const QString& strFilePath);
void globalSetArchiveFileTest(ArchiveFileTest test);

// The kind of a local path: Unknow for an empty path, LocalDirectory for a folder (or a link to one),
// LocalArchiveFile for a file the archive test takes, else LocalNormalFile, also where nothing exists.
OperateFileType globalGetLocalFilePathType(const QString& strFilePath);

// Fills the row whose m_strFilePath names a local item: m_iType (LocalDirectory for a folder or
// a link to one, else LocalArchiveFile or LocalNormalFile), m_dwSize (0 for folders), the
// modification and creation date texts (empty where the file system keeps no birth time; the
// date added to the folder is not kept here and stays empty) and m_strComment. When the item
// cannot be looked at (the reason is printed), size and dates keep their values while kind and
// comment are still set. A row with an empty path is left as it is.
void globalGetLocalFileAttribute(FileInfo& sFileInfo);
