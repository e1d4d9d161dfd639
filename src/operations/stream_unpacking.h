#pragma once

#include "model/app_result_code.h"
#include "model/operation_requests.h"
#include "operations/scratch_room.h"

#include <QString>

// Unpacking the one stream of a compressed file (the tar inside a ".tar.gz") into a scratch folder, so
// that a pane can list what it holds. The scratch folder shares its file system with every other program
// of the user, and a few megabytes of gzip can hold gigabytes: the unpacking must never fill it.

// Unpacks `request.strArchiveFilePath` into `request.strStorePath`, an empty folder that the caller made
// and removes again, on the engine worker, as a copy of the program's own (scratch_room.h).
// `recordedSize` is the size the archive records for its stream. It is checked first, never below the
// compressed file's own size, when it is believable (believableRecordedSize: never a gzip's, whose field
// a cut turns to garbage); xz or bzip2 may record none, so the free space is also watched
// while the stream is written. E_HDD_FULL when it did not fit; a stream that ended in damage before the
// room ran out is damaged. `freeBytes` as in writeWithinScratchRoom. `bLzipTool`: an lzip stream, which
// the lzip tool unpacks whatever its name.
AppResultCode unpackStreamWithinFreeSpace(const UncompressFileInfo& request, qint64 recordedSize,
                                          const FreeBytesQuery& freeBytes = {}, bool bLzipTool = false);
