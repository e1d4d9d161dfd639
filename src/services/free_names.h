#pragma once

// Free names for new items: the wanted name when nothing is there, else stem + " " + N +
// extension with N = 2, 3, ... A name is taken when anything is there, a dangling link
// included. New files and folders are created exclusively, so an item that appears between
// the test and the creation is never replaced: the search simply goes on to the next number.
// Paths that come back are cleaned ("." and ".." resolved, no trailing "/").

#include <QString>

#include <functional>

// The first free name for `strName` in the folder (a bare name, nothing is created). A
// numeric extension ("disk.001") is not split off: "disk.001 2". False only for an empty
// folder path, with strNewName = strName.
bool globalGetUsableNameInDirectory(const QString& strDirPath, const QString& strName, QString& strNewName);

// The first free path for a file name in the folder ("disk.001" -> "disk 2.001"). With an
// empty name the folder path itself, else the folder path + " N" (a sibling). Empty for an
// empty folder path.
QString globalGenerateOnlyOnePath(const QString& strSavePath, const QString& strFileName);

// The first free path for a folder name in the folder; folder names are never split at a dot.
// Empty when either input is empty.
QString globalGenerateOnlyOneDirectory(const QString& strSavePath, const QString& strSubDirName);

// Creates a folder under the first free folder name (and the missing parents of the folder
// path). The created path, or empty on any failure.
QString globalCreateOnlyOneDirectory(const QString& strSavePath, const QString& strSubDirName);

// Creates an empty "new file.txt" (or "new file N.txt") in the folder. strNewFilePath gets
// its path, or stays empty when the folder path is empty or the creation failed.
bool globalCreateNewTextFile(const QString& strDirPath, QString& strNewFilePath);

// Creates "new folder" (or "new folder N") in an existing folder; the error is printed on failure.
bool globalCreateNewDirectory(const QString& strDirPath, QString& strNewDirPath);

// Creates a folder named strNewDirName ("new folder" when empty) under its first free name in
// an existing folder; the error is printed on failure.
bool globalCreateDirectory(const QString& strDirPath, const QString& strNewDirName, QString& strNewDirPath);

namespace services {

// candidate(1) is the wanted path, candidate(N) for N >= 2 its numbered forms.
using CandidatePath = std::function<QString(qint64 counter)>;

// The first candidate where nothing is, cleaned.
QString firstFreePath(const CandidatePath& candidate);

// The first free path in the folder for a volume set of that name: the engine writes the set as
// name.001, name.002, ... (three digits or more), so a candidate is taken when the name itself or any
// numbered volume of it is there. Numbered like globalGenerateOnlyOnePath. Empty for an empty folder.
QString firstFreeVolumeSetPath(const QString& folder, const QString& name);

// The names globalGetUsableNameInDirectory tries, for counter 1, 2, 3, ...: the name itself, then
// stem + " " + N + extension, where a numeric extension stays in the stem ("disk.001 2") and a folder's
// name is split like a file's ("my.docs" -> "my 2.docs").
QString usableNameCandidate(const QString& name, qint64 counter);

// Creates the first free candidate with `create`, which returns 0 or an errno; EEXIST (an item
// that appeared meanwhile) moves on to the next candidate. The created path, or empty with
// *error set.
QString createAtFirstFreePath(const CandidatePath& candidate, const std::function<int(const QString&)>& create,
                              int* error);

}  // namespace services
