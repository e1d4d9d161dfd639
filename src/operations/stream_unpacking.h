#pragma once

#include "model/app_result_code.h"
#include "model/operation_requests.h"

#include <QString>

#include <functional>

// Unpacking the one stream of a compressed file (the tar inside a ".tar.gz") into a scratch folder, so
// that a pane can list what it holds. The scratch folder shares its file system with every other program
// of the user, and a few megabytes of gzip can hold gigabytes: the unpacking must never fill it.

// The free space an unpacking leaves to the others on a file system of `totalBytes`: a twentieth of it,
// at least 1 MiB and at most 256 MiB. 0 when the size is unknown (negative).
qint64 scratchSpaceMargin(qint64 totalBytes);

// Free bytes on the file system that holds a path; negative when unknown.
using FreeBytesQuery = std::function<qint64(const QString& strPath)>;

// Unpacks `request.strArchiveFilePath` into `request.strStorePath`, an empty folder that the caller made
// and removes again, on the engine worker. `recordedSize` is the size the archive records for its stream.
// It is checked first, never below the compressed file's own size; but gzip records it modulo 4 GiB and
// xz or bzip2 may record none, so the free space is also watched while the stream is written, and the
// unpacking stops while the margin is still free. Either way E_HDD_FULL, as when the disk filled all the
// same (another program wrote meanwhile): a sound archive is not called damaged for want of room.
// `freeBytes`, when given, answers the first check in place of the file system (tests); the watch
// while writing always asks the file system. `bLzipTool`: an lzip stream, which the lzip tool unpacks
// whatever its name.
AppResultCode unpackStreamWithinFreeSpace(const UncompressFileInfo& request, qint64 recordedSize,
                                          const FreeBytesQuery& freeBytes = {}, bool bLzipTool = false);
