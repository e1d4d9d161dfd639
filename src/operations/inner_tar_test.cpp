#include "operations/inner_tar_test.h"

#include "engine/zip_engine.h"
#include "operations/archive_kinds.h"
#include "operations/content_check.h"
#include "operations/engine_commands.h"
#include "operations/engine_problems.h"
#include "operations/inner_tar_listing.h"
#include "operations/stream_unpacking.h"
#include "services/file_removal.h"
#include "services/folder_entries.h"
#include "services/free_names.h"
#include "services/path_strings.h"
#include "services/standard_folders.h"

namespace {

// The formats that hold one stream, as the engine and the lzip tool name them: their one entry is
// what the extraction unpacks a second time when it is a tar.
bool isStreamFormat(const QString& type)
{
    static const QStringList kStreams{QStringLiteral("gzip"), QStringLiteral("bzip2"), QStringLiteral("xz"),
                                      QStringLiteral("zstd"), QStringLiteral("lz"),    QStringLiteral("lzip"),
                                      QStringLiteral("lzma"), QStringLiteral("Z")};
    return kStreams.contains(type, Qt::CaseInsensitive);
}

void takeFailure(TestOutcome& outcome, AppResultCode code)
{
    outcome.iResultCode = code;
    outcome.sWarnings.clear();
    outcome.sProblems = code == AppResultCode::E_USER_CANCEL || code == AppResultCode::E_HDD_FULL
                            ? ItemProblems()
                            : engineItemProblems();
}

}  // namespace

void testInnerTar(const UncompressFileInfo& sFileInfo, TestOutcome& outcome)
{
    // Only a file named as a compressed tar is unpacked to look inside: a test writes nothing else, and a
    // plain stream (a ".gz" of a disk image) may unpack to far more than the scratch folder can hold.
    if (outcome.iResultCode != AppResultCode::SUCCESS || !isStreamFormat(outcome.strArchiveType)
        || !compressedFileHoldsTar(sFileInfo.strArchiveFilePath, QString()))
        return;
    const QString scratch = globalGetTemporaryPath();
    const QString folder = scratch.isEmpty() ? QString()
                                             : globalCreateOnlyOneDirectory(scratch + QStringLiteral("TestTar"),
                                                                            globalGetNameOfFilePath(sFileInfo.strArchiveFilePath));
    if (folder.isEmpty()) {
        takeFailure(outcome, AppResultCode::E_FAILED);
        return;
    }
    UncompressFileInfo stream;
    stream.strArchiveFilePath = sFileInfo.strArchiveFilePath;
    stream.strStorePath = folder;
    // An lzip stream that the lzip tool read whatever its name ("payload.bin") is unpacked by the tool.
    const bool lzipTool = outcome.strArchiveType == QLatin1String("lz");
    // Within the free space, as a pane unpacks it: a sound archive is not failed for want of room. The
    // size the stream records for its tar is read from a listing, as the pane's is.
    CheckArchiveFile& check = g_sCheckArchiveFile;
    check.listWhole(true);
    UncompressFileInfo listed = stream;
    const qint64 recorded = check.checkArchiveFile(listed) == AppResultCode::SUCCESS ? check.recordedBytes() : 0;
    check.listWhole(false);
    check.clearUp();
    const AppResultCode unpacked = unpackStreamWithinFreeSpace(stream, recorded, {}, lzipTool);
    const QString found = unpacked == AppResultCode::SUCCESS ? globalOnlyRegularFileInDirectory(folder) : QString();
    if (unpacked != AppResultCode::SUCCESS) {
        takeFailure(outcome, unpacked);
    } else if (!found.isEmpty() && ZipManager::isTarFilePackage(globalGetNameOfFilePath(found))) {
        UncompressFileInfo tar;
        tar.strArchiveFilePath = found;
        const AppResultCode code = ZipManager::share().executeCommand(buildTestCommand(tar));
        const bool opened = g_sZipResult.szArchiveType[0] != '\0';
        if (code == AppResultCode::SUCCESS)
            outcome.sWarnings << engineWarnings();
        else if (code == AppResultCode::E_USER_CANCEL || opened || hasArchiveSignature(tar.strArchiveFilePath))
            takeFailure(outcome, code);
    }
    globalRemoveItem(folder);
}
