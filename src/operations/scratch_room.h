#pragma once

#include "model/app_result_code.h"

#include <QString>

#include <functional>

// The room the program's own copies take on the disk of its scratch folders: an entry's copy for the
// preview, an open, Quick Look or Share, a dragged archive's staging, the tar inside a compressed tar.
// That disk is shared with every other program of the user, and a few hundred kilobytes of an archive
// can hold gigabytes: such a copy must never fill it. What the user extracts or compresses into a
// folder of their own is not such a copy and is not held to this.

// The free space a copy leaves to the others on a file system of `totalBytes`: a twentieth of it, at
// least 1 MiB and at most 256 MiB. 0 when the size is unknown (negative).
qint64 scratchSpaceMargin(qint64 totalBytes);

// Free bytes on the file system that holds a path; negative when unknown.
using FreeBytesQuery = std::function<qint64(const QString& strPath)>;

// The size an archive records for what is copied, as far as it can be believed before anything is
// unpacked: `recordedSize` when the file could hold that much, by the most that its format's usual
// methods unpack from its size (a zip's deflate, a 7z's LZMA; a tar stores as it is); never a gzip's
// (its size field is its last four bytes, garbage in a cut file); else 0 (unknown, and the watch alone
// bounds the copy). A damaged header or a cut file may record a terabyte over a few kilobytes: a
// copy refused for that would be told short of room where the entry is damaged. A format whose bound is
// not known here, and a volume of a set (whose other volumes hold the rest), keep their sizes.
qint64 believableRecordedSize(const QString& strArchivePath, qint64 recordedSize);

// What frees room in the scratch space that nobody needs any longer (the folders of drags whose
// receivers have had their time): asked, from any thread, before a copy is refused for want of room.
void addScratchRoomSweeper(std::function<void()> sweep);

// Whether a copy of `neededBytes` would be let into the folder now, as writeWithinScratchRoom judges it
// before it runs the command (a stat of the file system, and the sweepers when it would not fit; any
// thread). A caller that keeps copies of its own there lets go of those it can spare first when it
// would not.
bool fitsScratchRoom(const QString& strFolder, qint64 neededBytes);

// Runs `write`, an engine or lzip command on the engine worker that writes into `strFolder`, as a copy
// of the program's own. Refused up front (E_HDD_FULL, nothing run) when `neededBytes` (what the archive
// records for what is copied, as far as it is believable; 0 when unknown) does not fit beside the
// margin once the sweepers have run; then watched while it
// writes, so that it stops before any one write would leave less than the margin free. A command that
// was stopped so, or failed on a full disk all the same (another program wrote meanwhile), ends
// E_HDD_FULL: a sound archive is not called damaged for want of room. What it wrote is the caller's to
// remove. `freeBytes`, when given, answers the first check in place of the file system (tests); the
// watch always asks the file system.
AppResultCode writeWithinScratchRoom(const QString& strFolder, qint64 neededBytes,
                                     const std::function<AppResultCode()>& write, const FreeBytesQuery& freeBytes = {});
