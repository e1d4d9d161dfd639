/*
 * Implements the archive pane's backend by handing every call to ZipManager. Kind checks and the
 * first-volume lookup are static ZipManager queries. Listing and extraction are ZipManager jobs
 * whose callbacks turn the job's result into an ArchiveListing or EntryExtraction for the caller's
 * done callback. A listing without a tree also goes through tellOpenFailed, which marks the
 * archive failed and tells the user through the operation host. archiveLeft releases the archive
 * that ZipManager keeps.
 */
#include "browser/operations_backend.h"

#include "model/operation_results.h"
#include "operations/archive_open_failure.h"
#include "operations/operation_host.h"
#include "operations/zip_manager.h"
#include "services/path_strings.h"

bool OperationsArchiveBackend::isArchiveFilePackage(const QString& strFilePath) const
{
    return ZipManager::isArchiveFilePackage(strFilePath);
}

bool OperationsArchiveBackend::isTarCompressFilePackage(const QString& strFilePath) const
{
    return ZipManager::isTarCompressFilePackage(strFilePath);
}

QString OperationsArchiveBackend::initialVolumeFile(const QString& strFilePath) const
{
    // The volume flag is filled but never read: the caller gets only the path written to initial,
    // which stays empty if the call writes none.
    bool isVolume = false;
    QString initial;
    ZipManager::analyseArchiveVolumeInfo(strFilePath, isVolume, initial);
    return initial;
}

namespace {

// A failed open posts the listing's failure notice and is told in the window with its cause (see
// archive_open_failure.h): giving up at the password window, a password refused twice, a compressed tar
// whose tar found no room are no damage.
void tellOpenFailed(const QString& strArchivePath, AppResultCode code, const ItemProblems& problems,
                    const UnreadableVolume& volume)
{
    // The archive is marked failed first, so the mark holds even when there is no host to show a
    // message.
    ZipManager::analyseArchiveFileOverOperate(strArchivePath, AppResultCode::E_FAILED);
    OperationHost* host = ZipManager::share().host();
    if (!host)
        return;
    const ReadFailure why = archiveReadFailure(strArchivePath, code, problems, volume);
    const QString text = archiveOpenFailureText(strArchivePath, why, volume);
    // The engine's own reasons, where they add to the cause: what it found damaged, which items are
    // stored with a method not decoded here.
    const bool itemsTell = why == ReadFailure::damaged || why == ReadFailure::methodUnavailable;
    // The problem list is shown only for damage or an undecoded method, and only when the engine
    // gave lines; every other cause is a plain message.
    if (itemsTell && !problems.isEmpty())
        host->showItemProblems(globalGetNameOfFilePath(strArchivePath), text, problems.lines(), true);
    else
        host->showMessage(text);
}

}  // namespace

bool OperationsArchiveBackend::listArchive(const QString& strArchivePath, const QString& strSheetTitle,
                                           std::function<void(ArchiveListing)> done)
{
    UncompressFileInfo request;
    request.strArchiveFilePath = strArchivePath;
    // Returns whether the list job was started; the listing reaches done only through the
    // callback.
    return ZipManager::share().executeListOperate(
        request, ArchiveCallbackType::main, [strArchivePath, done](const ListOutcome& outcome) {
            ArchiveListing listing;
            listing.bSuccess = outcome.iResultCode == AppResultCode::SUCCESS;
            listing.strTempTarPath = outcome.strTempTarPath;
            listing.sIdentity = outcome.sIdentity;
            // The tree is kept only when the job reports success and actually built one; otherwise
            // the failure is reported, but the temporary tar path and identity are still passed
            // on.
            if (listing.bSuccess && outcome.sTree)
                listing.sTree = outcome.sTree;
            else
                tellOpenFailed(strArchivePath, outcome.iResultCode, outcome.sProblems, outcome.sUnreadableVolume);
            done(std::move(listing));
        },
        strSheetTitle);
}

bool OperationsArchiveBackend::extractEntries(const UncompressFileInfo& request,
                                              std::function<void(const EntryExtraction&)> done)
{
    return ZipManager::share().executeUncompressOperate(
        {request}, false, [done](const std::shared_ptr<UncompressResult>& result) {
            EntryExtraction outcome;
            // Only the first file state is read; with no result or no state, done gets a default
            // EntryExtraction.
            if (result && !result->sFileStates.empty() && result->sFileStates.front()) {
                const auto& state = *result->sFileStates.front();
                outcome.iResultCode = state.iResultCode;
                outcome.strStorePath = state.strStorePath;
                outcome.sProblems = state.sProblems;
                outcome.strNote = state.strNote;
            }
            done(outcome);
        });
}

void OperationsArchiveBackend::archiveLeft()
{
    ZipManager::share().releaseKeptArchive();
}
