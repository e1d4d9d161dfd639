#pragma once

// Files of the program's own handed to another program: a copy of an archive's entry shared (copied for
// a paste, attached to a mail, opened with an application) or opened. Such a copy lives in a folder that
// is emptied whenever the archive changes or room is needed, while the receiver reads it in its own
// time: a paste comes later, a mail program reads its attachment when the mail is sent. So what is handed
// out is a link to the copy, under the copy's name, in a drag folder of its own (see drag_folders.h),
// which nothing else empties.
//
// A held file stays until the run ends: the program it went to cannot be followed, as a launcher hands
// the file to an instance that already runs and ends at once. Only a copy of the program's own that
// needs its room takes it before, once the drag folders' grace has passed since it was handed out (the
// receiver has opened it by then; a file open stays readable to it). One put on the clipboard is let go
// once the clipboard holds something else, after that grace (a paste may still be copying). A later run
// removes what a run that ended untidily left. GUI thread only.

#include <QString>

namespace handed_out {

// The file to hand out for the file: a link to it in a new folder of its own. Empty when it cannot be
// held (not a plain file, no drag root, the link refused): the caller then hands out the file itself.
QString hold(const QString& strFile);

// The held file was not handed out after all (the program could not be started): it goes at once.
void drop(const QString& strHeld);

// The held file has just been put on the clipboard: it is let go once the clipboard holds anything else.
void letGoWithClipboard(const QString& strHeld);

}  // namespace handed_out
