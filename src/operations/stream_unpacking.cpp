/*
 * Picks the room the unpacked stream is allowed to need, then runs the ZipManager unpacking that
 * fits the stream inside writeWithinScratchRoom, together with the caller's free-space query.
 */
#include "operations/stream_unpacking.h"

#include "operations/zip_manager.h"

#include <QFileInfo>

#include <algorithm>

AppResultCode unpackStreamWithinFreeSpace(const UncompressFileInfo& request, qint64 recordedSize,
                                          const FreeBytesQuery& freeBytes, bool bLzipTool)
{
    // Never below the compressed file's size: if believableRecordedSize gives 1 MB for a 3 MB
    // file, 3 MB is needed.
    const qint64 needed = std::max(believableRecordedSize(request.strArchiveFilePath, recordedSize),
                                   QFileInfo(request.strArchiveFilePath).size());
    return writeWithinScratchRoom(
        request.strStorePath, needed,
        [&request, bLzipTool] {
            return bLzipTool ? ZipManager::uncompressLZipArchiveFile(request) : ZipManager::uncompressArchiveFile(request);
        },
        freeBytes);
}
