#include "browser/operations_backend.h"

#include "model/operation_results.h"
#include "model/strings.h"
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
    bool isVolume = false;
    QString initial;
    ZipManager::analyseArchiveVolumeInfo(strFilePath, isVolume, initial);
    return initial;
}

namespace {

// A failed open posts the listing's failure notice and is told in the window with its reason. Giving
// up at the password window ends the open the same way; the window then says that no password was
// given, rather than that the archive is damaged, and a compressed tar whose tar found no room says so.
void tellOpenFailed(const QString& strArchivePath, AppResultCode code, const ItemProblems& problems,
                    const UnreadableVolume& volume)
{
    const bool gaveUp = code == AppResultCode::E_USER_CANCEL;
    ZipManager::analyseArchiveFileOverOperate(strArchivePath, AppResultCode::E_FAILED);
    OperationHost* host = ZipManager::share().host();
    if (!host)
        return;
    const QString name = globalGetNameOfFilePath(strArchivePath);
    if (gaveUp) {
        host->showMessage(localizedString(QStringLiteral("msg.openArchiveNoPassword")).arg(name));
        return;
    }
    // The tar inside a compressed tar did not fit in the scratch folder: the archive is sound.
    if (code == AppResultCode::E_HDD_FULL) {
        host->showMessage(localizedString(QStringLiteral("msg.previewArchiveNoSpace")).arg(name));
        return;
    }
    const QString text = archiveOpenFailureText(strArchivePath, code == AppResultCode::E_NOT_ARCHIVE, volume);
    // The engine's own reasons for a damaged one, where it gave any; a volume that cannot be read is
    // the whole reason, told in the text.
    if (code != AppResultCode::E_NOT_ARCHIVE && volume.isEmpty() && !problems.isEmpty())
        host->showItemProblems(name, text, problems.lines(), true);
    else
        host->showMessage(text);
}

}  // namespace

bool OperationsArchiveBackend::listArchive(const QString& strArchivePath, const QString& strSheetTitle,
                                           std::function<void(ArchiveListing)> done)
{
    UncompressFileInfo request;
    request.strArchiveFilePath = strArchivePath;
    return ZipManager::share().executeListOperate(
        request, ArchiveCallbackType::main, [strArchivePath, done](const ListOutcome& outcome) {
            ArchiveListing listing;
            listing.bSuccess = outcome.iResultCode == AppResultCode::SUCCESS;
            listing.strTempTarPath = outcome.strTempTarPath;
            listing.sIdentity = outcome.sIdentity;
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
