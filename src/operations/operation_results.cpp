/*
 * Turns the states of finished compress, package and extract jobs into ResultInfo rows and hands
 * them to the installed ResultPane, which shows the rows and, when the settings ask, sends the
 * sources to the Trash. The conversions keep only successful states. The extraction path also
 * shows failed extractions that left something on disk, and shows first the user's items that were
 * moved aside for namesakes. With no pane set, the process functions stop once the conversion is
 * done.
 */
#include "operations/operation_results.h"

#include "model/settings_records.h"
#include "services/file_queries.h"
#include "services/path_strings.h"

#include <QFileInfo>

namespace {

// Set from outside and not owned here; every show and trash call goes through it.
ResultPane* g_pane = nullptr;

// Nothing is shown or trashed for an empty list or without a pane; the trash comes after the rows
// are added.
void process(const QList<ResultInfo>& results, bool deleteSources)
{
    if (results.isEmpty() || !g_pane)
        return;
    g_pane->globalShowResultInArchiveViewTable(results);
    if (deleteSources)
        g_pane->moveSourceFilesToTrash(results);
}

}  // namespace

ResultPane* resultPane()
{
    return g_pane;
}

void setResultPane(ResultPane* pane)
{
    g_pane = pane;
}

QStringList globalVolumesOfSet(const QString& strArchivePath)
{
    // Example: for "x.7z.003", number is "003" and setName "x.7z", so the probes are "x.7z.001",
    // "x.7z.002", and so on, each zero-padded to three digits.
    const QString number = lastExtensionNoDot(strArchivePath);
    if (!isVolumeNumber(number))
        return {strArchivePath};
    const QString setName = nameNoLastExtension(strArchivePath);
    QStringList volumes;
    // Stops at the first number that is not a local file, so volumes after a gap are not found.
    for (int i = 1;; ++i) {
        const QString volume = setName + QStringLiteral(".%1").arg(i, number.size(), 10, QLatin1Char('0'));
        if (!globalIsLocalFilePath(volume))
            break;
        volumes.append(volume);
    }
    // The given path is always in the list, even when the probe missed it (for example, when
    // ".001" is absent).
    if (!volumes.contains(strArchivePath))
        volumes.append(strArchivePath);
    return volumes;
}

void globalConvertCompressResult(const CompressResult& sCompressResult, QList<ResultInfo>& sResultInfo)
{
    sResultInfo.clear();
    // Failed and cancelled states give no row, so their sources are never trashed.
    for (const CompressFileState& state : sCompressResult.sFileStates)
        if (state.iResultCode == AppResultCode::SUCCESS)
            sResultInfo.append({state.sSrcPaths, state.strDstPath});
}

void globalConvertUncompressResult(const UncompressResult& sUncompressResult, QList<ResultInfo>& sResultInfo)
{
    sResultInfo.clear();
    for (const auto& state : sUncompressResult.sFileStates)
        if (state && state->iResultCode == AppResultCode::SUCCESS)
            sResultInfo.append({globalVolumesOfSet(state->strArchivePath), state->strStorePath});
}

void globalProcessCompressResult(const std::shared_ptr<CompressResult>& sCompressResult, bool bIsCompress)
{
    if (!sCompressResult)
        return;
    QList<ResultInfo> results;
    globalConvertCompressResult(*sCompressResult, results);
    process(results, bIsCompress ? _G_.sCompressConfig.bDeleteSource : _G_.sPackageConfig.bDeleteSource);
}

void globalProcessUncompressResultInTable(const std::shared_ptr<UncompressResult>& sUncompressResult)
{
    if (!sUncompressResult)
        return;
    QList<ResultInfo> results;
    globalConvertUncompressResult(*sUncompressResult, results);
    // A failed extraction keeps what it could read: that folder or file shows in the list too, but
    // its archive is never moved to the Trash.
    QList<ResultInfo> shown = results;
    for (const auto& state : sUncompressResult->sFileStates)
        if (state && state->iResultCode == AppResultCode::E_FAILED && !state->strStorePath.isEmpty() &&
            QFileInfo::exists(state->strStorePath))
            shown.append({globalVolumesOfSet(state->strArchivePath), state->strStorePath});
    if (!g_pane || shown.isEmpty())
        return;
    // The user's items moved aside to make way show under their new names, beside the items that took
    // their names; those rows come first, so that the results' rows end up selected.
    QList<ResultInfo> movedAside;
    for (const auto& state : sUncompressResult->sFileStates)
        if (state && !state->strNamesakeMovedTo.isEmpty() && !state->strStorePath.isEmpty())
            movedAside.append({{state->strStorePath}, state->strNamesakeMovedTo});
    if (!movedAside.isEmpty())
        g_pane->globalShowResultInArchiveViewTable(movedAside);
    g_pane->globalShowResultInArchiveViewTable(shown);
    // Only successful extractions reach the Trash; `shown` may also hold failed ones.
    if (_G_.sUncompressConfig.bDeleteSource && !results.isEmpty())
        g_pane->moveSourceFilesToTrash(results);
}
