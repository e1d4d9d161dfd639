#include "browser/operations_backend.h"

#include "model/operation_results.h"
#include "operations/zip_manager.h"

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

bool OperationsArchiveBackend::listArchive(const QString& strArchivePath, std::function<void(ArchiveListing)> done)
{
    UncompressFileInfo request;
    request.strArchiveFilePath = strArchivePath;
    return ZipManager::share().executeListOperate(
        request, ArchiveCallbackType::main, [strArchivePath, done](const ListOutcome& outcome) {
            ArchiveListing listing;
            listing.bSuccess = outcome.iResultCode == AppResultCode::SUCCESS;
            listing.strTempTarPath = outcome.strTempTarPath;
            if (listing.bSuccess && outcome.sTree)
                listing.sTree = outcome.sTree;
            else if (outcome.iResultCode != AppResultCode::E_USER_CANCEL)  // the user's own cancel is no failure
                ZipManager::analyseArchiveFileOverOperate(strArchivePath, AppResultCode::E_FAILED);
            done(std::move(listing));
        });
}

bool OperationsArchiveBackend::extractEntries(const UncompressFileInfo& request,
                                              std::function<void(bool, const QString&)> done)
{
    return ZipManager::share().executeUncompressOperate(
        {request}, false, [done](const std::shared_ptr<UncompressResult>& result) {
            if (!result || result->sFileStates.empty() || !result->sFileStates.front()) {
                done(false, {});
                return;
            }
            const auto& state = *result->sFileStates.front();
            done(state.iResultCode == AppResultCode::SUCCESS, state.strStorePath);
        });
}
