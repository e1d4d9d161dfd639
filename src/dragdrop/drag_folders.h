#pragma once

// The private folders in which files dragged out of the application are made for the receiver (entries
// extracted from an archive, an archive made on the way). They live in the application's own drag root
// under the user's cache folder, one folder of mode 0700 per drag, named after the process that made it,
// so that a later run can tell its own folders from those of an earlier run that ended without tidying.
//
// A drag's folder is kept while the drag runs and for a while after it ended, because the receiver
// copies the files after the drop; it is removed at the next drag once that while has passed, by a
// timer after a longer while, when a copy of the program's own needs the room (scratch_room.h), at the
// end of the run, or at once when the drag never began. A folder lent to another program goes only
// with the run, or for a copy that needs its room. Nothing outside the drag root is ever removed.
// GUI thread only, but for sweep, which a copy short of room runs from the engine worker.

#include <QString>

namespace drag_folders {

// The drag root with a trailing "/" (made on first use, mode 0700); empty when it cannot be made or is
// not a plain folder of this user.
QString root();

// A new, empty folder for one drag; empty on failure.
QString create();

// Hard links in `folder` (a drag's) to `files`, the program's own whole copies of the dragged entries,
// each under its own name (a free one where two share it): the receiver gets those very bytes, and the
// room they take is not taken twice. Empty, with nothing left in the folder, when any of them cannot be
// linked (a copy on another file system).
QStringList linkCopies(const QString& folder, const QStringList& files);

// The drag no longer needs its folder: it is removed once `graceSeconds` have passed (see sweep).
void release(const QString& folder);

// The folder's files were handed to a program that may read them at any time (a paste to come, a mail
// program reading its attachment when the mail is sent): it stays until the run ends, but for a copy of
// the program's own that needs its room once the grace has passed (see sweepForRoom). Released later
// (the clipboard took other data), it goes as a drag's folder does.
void lend(const QString& folder);

// Removes a folder of this run at once (a drag that never began: its files were never handed over).
void discard(const QString& folder);

// Removes the released folders whose grace has passed, but for lent ones. Runs when a drag starts and on
// a timer.
void sweep();

// Removes the released and the lent folders whose grace has passed: a copy of the program's own would not
// fit without their room (any thread).
void sweepForRoom();

// Removes every folder of this run (the application ends).
void removeAll();

// Removes the folders that earlier runs left behind: those whose process no longer runs.
void removeStale();

// How long a released folder is kept, in seconds (tests shorten it).
void setGraceSeconds(int seconds);

}  // namespace drag_folders
