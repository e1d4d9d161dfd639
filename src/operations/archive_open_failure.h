#pragma once

#include "model/app_result_code.h"
#include "model/item_problems.h"
#include "operations/engine_problems.h"

#include <QString>

// Why an archive, or an entry of one, could not be read, decided once for every road that reads one
// (the archive pane's open, the preview's table, Test, Extract, the copies of entries made for
// viewing), so that the same failure is told with the same cause wherever it shows.
enum class ReadFailure {
    missing,            // nothing is at the path
    folder,
    notRegular,         // a pipe, a socket or a device: never read as an archive
    noPermission,       // the user may not read it
    volumeUnreadable,   // a volume of its set is there but cannot be opened
    notArchive,         // the engine found no archive in it
    noPassword,         // the password window was dismissed
    wrongPassword,      // the same password was refused the same way twice
    methodUnavailable,  // what failed is stored with a method that no codec here decodes
    noSpace,            // the tar inside found no room to be unpacked
    damaged,
};

// The cause of a failed read of the archive at strArchivePath, from the read's result, the items the
// engine named with their reasons, and a volume of its set that could not be opened. The file itself is
// looked at: what is no longer there, or no file to read, says nothing of its content.
// E_USER_CANCEL stands for a dismissed password window (a Cancel in the sheet is told by no one).
ReadFailure archiveReadFailure(const QString& strArchivePath, AppResultCode iResultCode,
                               const ItemProblems& sProblems = {}, const UnreadableVolume& sVolume = {});

// Whether the items that failed are all stored with a method not decoded here: such an archive may be
// sound, and nothing was found wrong in it.
bool onlyUnavailableMethods(const ItemProblems& sProblems);

// The archive pane's alert and the preview's line, with the file's name ("“a.7z” could not be opened:
// it is damaged."). sVolume names the volume of a `volumeUnreadable`.
QString archiveOpenFailureText(const QString& strArchivePath, ReadFailure why, const UnreadableVolume& sVolume = {});
QString archiveOpenFailureText(const QString& strArchivePath, AppResultCode iResultCode,
                               const ItemProblems& sProblems = {}, const UnreadableVolume& sVolume = {});

// Test's report of a test that did not pass. bSplit: the engine opened the archive as a set of volumes,
// whose damage may be a volume missing or cut short.
QString archiveTestFailureText(const QString& strArchivePath, ReadFailure why, bool bSplit,
                               const UnreadableVolume& sVolume = {});

// The line an extraction's failure adds to "Extraction failed." where the items it names do not say
// why on their own; empty for the other causes.
QString extractFailureNote(ReadFailure why);

// Why the copy of one entry could not be made, with the entry's own name: the engine's reason for that
// entry, else the first it gave, else the job's note; a method not decoded here in words of its own.
QString entryReadFailureText(const QString& strEntryPath, const ItemProblems& sProblems, const QString& strNote);
