#pragma once

// The chosen-file list: files and folders the user picked (through the open panel or by dropping them on
// the pane) rather than a folder or an archive. Adding never lists a path twice, nor a path that a listed
// folder already holds; taking entries off the list never touches the user's files.

#include "model/file_info.h"

#include <QList>
#include <QStringList>

// True when strSubPath is the folder strDir itself or lies inside it. An existing file counts by the
// folder that holds it, so a file is never inside itself. An empty folder holds nothing; an empty path
// counts as inside. Paths compare exactly (no case folding), after cleaning.
bool globalIsSubpathOfDirectory(const QString& strDir, const QString& strSubPath);

// The records of sNewFileInfos that the list does not hold yet, in their order: a record is left out when
// a present entry has its path or is a folder that holds it, when an earlier new record has its path, or
// when another new record is a folder that holds it (a set with a folder and items below it brings the
// folder only). A present file inside a new folder does not keep the folder out. "/" and the system
// folders that no panel lets the user choose are always left out, whichever way they came.
QList<FileInfoPtr> globalNewUserSelectEntries(const QList<FileInfoPtr>& sPresent, const QList<FileInfoPtr>& sNewFileInfos);

// One record per path, in order, filled from the file (kind, size, dates, comment).
QList<FileInfoPtr> globalUserSelectRecords(const QStringList& sFilePaths);
