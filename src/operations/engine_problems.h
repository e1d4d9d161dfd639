#pragma once

#include "model/item_problems.h"

#include <QString>
#include <QStringList>

// The items the last engine command could not handle or left out, as the engine recorded them
// (engine worker, right after the command and before the next one starts). A command that failed as
// a whole without naming an item (a destination that cannot be written, a path that is no file) gives
// its reason as a problem of the archive itself.
ItemProblems engineItemProblems();

// The warnings the archives of the last engine command opened with ("Headers Error"), as the engine
// recorded them; items may be missing when there are any (engine worker, like engineItemProblems).
QStringList engineWarnings();

// A volume of an archive's set that is there but could not be opened, or read again, with the reason in
// the system's words ("Permission denied"): such a set is neither damaged nor missing a volume, and the
// window says which volume and why.
struct UnreadableVolume {
    QString strPath;
    QString strReason;
    bool isEmpty() const { return strPath.isEmpty(); }
};
// The last engine command's, if any (engine worker, like engineItemProblems).
UnreadableVolume engineUnreadableVolume();

// Why the last engine command failed, in one line: its final error report, or else the first
// problem it recorded; empty when it said nothing (engine worker, like engineItemProblems).
QString engineFailureReason();

// Forgets what the last engine command counted, so that the progress sheet shows nothing done until
// the next command counts (engine worker, between commands).
void clearEngineProgress();

// Refuses a path where something other than a regular file is (a pipe, a socket, a device), as the
// engine's listing refuses it: opening one can wait for a writer without end, or read without end. The
// refusal stands in the record of a command that ran no further ("Not a regular file", a problem of
// the archive itself), so the callers tell it as any failure the engine told. False, and nothing done,
// for a regular file or a path where nothing is (the command says what is missing).
bool refuseNotRegularFile(const QString& strPath);

// Refuses a regular file the user may not read, with the reason the engine gives when its open is denied
// ("Permission denied", a problem of the archive itself), before anything tries to read it: what cannot
// be read is neither damaged nor "no archive". False, and nothing done, for any other path.
bool refuseUnreadableFile(const QString& strPath);
