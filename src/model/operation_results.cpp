/*
 * Appends outcome records to the compress and extract results in call order. Each extract record
 * is made shared, so that a handler can hold the same object the list holds.
 */
#include "model/operation_results.h"

void CompressResult::add(const QStringList& sSrcPaths, const QString& strDstPath, AppResultCode iResultCode)
{
    CompressFileState state;
    state.sSrcPaths = sSrcPaths;
    state.strDstPath = strDstPath;
    state.iResultCode = iResultCode;
    sFileStates.push_back(std::move(state));
}

void UncompressResult::add(const QString& sSrcPaths, bool bArchiveHasMultilevelDir, const QString& strDstPath,
                           const QString& strTempFile, AppResultCode iResultCode)
{
    auto info = std::make_shared<ArchiveFileInfo>();
    info->strArchivePath = sSrcPaths;
    info->bArchiveHasMultilevelDirectory = bArchiveHasMultilevelDir;
    info->strStorePath = strDstPath;
    info->iResultCode = iResultCode;
    info->strTempTarPath = strTempFile;
    sFileStates.push_back(std::move(info));
}

// Stores the given pointer itself, so later changes made through it show in the result.
void UncompressResult::add(const std::shared_ptr<ArchiveFileInfo>& sArchiveFileInfo)
{
    sFileStates.push_back(sArchiveFileInfo);
}
