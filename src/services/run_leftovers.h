#pragma once

// What a run leaves behind when it ends without cleaning up (killed, crashed, the machine went down):
// its scratch folder in the cache and the hidden staging folders that extractions and new archives are
// written into beside their destinations. Each run marks what it makes with its process id; the next
// start removes what runs that no longer exist left, and never touches the folders of a run that still
// goes on.

#include <QString>

namespace run_leftovers {

// The mkdtemp template of this run's scratch folder in the cache folder: "CACHE/scratch-PID-XXXXXX".
QByteArray scratchFolderTemplate(const QString& cacheFolder);

// What a staging folder receives: an extraction's items, or a new archive that the engine writes
// (with its partial file) before it is moved to its name.
enum class StagingKind { extract, compress };

// Makes a new private staging folder ".brambole-extract-XXXXXX" (".brambole-compress-XXXXXX") in
// `parent` (any thread) and returns its path, or an empty text with errno set. The folder is noted
// before it exists, so that a later start removes it however soon this run ends; a name that was
// taken already is never noted.
QString makeStagingFolder(const QString& parent, StagingKind kind = StagingKind::extract);

// A staging folder that becomes the user's own folder (an archive's folder, or one that keeps what
// could not be moved out) gets the mode any new folder gets, 0777 less the process's umask, in place
// of the private 0700 it was written under. 0 or an errno; a link at the path is never followed.
int giveStagingFolderUsualMode(const QString& path);

// This run ends cleanly and removed its staging folders itself: its notes go.
void forgetOwnNotes();

// Removes the scratch folders and the noted staging folders of runs whose process is gone. Only
// plain folders of this user with the application's own names are removed; links are never followed.
void sweepEndedRuns();

}  // namespace run_leftovers
