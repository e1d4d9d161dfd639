#include "preview/archive_preview_job.h"

#include "model/strings.h"
#include "operations/engine_callbacks.h"
#include "operations/inner_tar_listing.h"
#include "operations/password_store.h"
#include "operations/stream_unpacking.h"
#include "operations/zip_manager.h"
#include "services/dispatch.h"
#include "services/file_removal.h"
#include "services/folder_entries.h"
#include "services/path_strings.h"
#include "services/standard_folders.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// `refused`: the engine refused a password that the listing carried, rather than missing one.
ArchivePreviewStatus statusOfListing(AppResultCode code, bool refused)
{
    switch (code) {
    case AppResultCode::SUCCESS:
        return ArchivePreviewStatus::ok;
    case AppResultCode::E_USER_CANCEL:
        // The sheet's Cancel, or the password window dismissed.
        return ZipManager::share().isUserCancelWork() ? ArchivePreviewStatus::cancelled
                                                      : ArchivePreviewStatus::passwordDeclined;
    case AppResultCode::E_PASSWORD:
        // A password missing where no window was to be put up, or one refused twice the same way.
        return refused ? ArchivePreviewStatus::wrongPassword : ArchivePreviewStatus::passwordDeclined;
    case AppResultCode::E_HDD_FULL:
        return ArchivePreviewStatus::noSpace;
    case AppResultCode::E_NOT_ARCHIVE:
        return ArchivePreviewStatus::notArchive;
    default:
        return ArchivePreviewStatus::unreadable;
    }
}

// One listing into the tree of the listing in progress, asking for the password (when it may) as often as
// the engine refuses one (the window's Cancel ends it).
AppResultCode listForPreview(UncompressFileInfo& request, bool bAskPassword, bool& refused)
{
    globalSetArchiveFileCallback(ArchiveCallbackType::preview);
    bool rejected = false;
    const AppResultCode code = ZipManager::listArchiveFile(request, &rejected, bAskPassword);
    refused = rejected && code == AppResultCode::E_PASSWORD;
    return code;
}

// Unpacks the compressed file into the empty scratch folder: the one regular file it wrote.
AppResultCode unpackIntoScratch(const QString& strArchivePath, qint64 dwInnerSize, const ArchivePreviewScratch& scratch,
                                QString& strInnerPath)
{
    strInnerPath.clear();
    if (scratch.strFolder.isEmpty())
        return AppResultCode::E_FAILED;
    globalRemoveItem(scratch.strFolder);
    if (!globalCreateDirectory(scratch.strFolder))
        return AppResultCode::E_FAILED;
    UncompressFileInfo request;
    request.strArchiveFilePath = strArchivePath;
    request.strStorePath = scratch.strFolder;
    const AppResultCode code = unpackStreamWithinFreeSpace(request, dwInnerSize, scratch.freeBytes);
    if (code != AppResultCode::SUCCESS)
        // Nothing in a compressed stream asks for a password: a failure to unpack is a damage.
        return code == AppResultCode::E_PASSWORD ? AppResultCode::E_FAILED : code;
    strInnerPath = globalOnlyRegularFileInDirectory(scratch.strFolder);
    return strInnerPath.isEmpty() ? AppResultCode::E_FAILED : AppResultCode::SUCCESS;
}

}  // namespace

ZipTreePtr createNewTableTree(TreeType iTreeType)
{
    auto tree = std::make_shared<ZipTree>();
    tree->setTreeType(iTreeType);
    return tree;
}

ArchivePreviewScratch defaultArchivePreviewScratch()
{
    ArchivePreviewScratch scratch;
    const QString root = globalGetTemporaryPath();
    if (!root.isEmpty())
        scratch.strFolder = root + QStringLiteral("PreviewTar");
    return scratch;
}

ArchivePreviewOutcome listArchiveForPreview(const QString& strFilePath, const ArchivePreviewScratch& scratch,
                                            bool bAskPassword)
{
    ArchivePreviewOutcome outcome;
    if (strFilePath.isEmpty())
        return outcome;
    ListingTreeScope scope(outcome.sTree.get());
    // Taken before the archive is read: a change while it is read shows as a change afterwards.
    outcome.sIdentity = ArchiveIdentity::of(strFilePath);
    InnerTarListing how;
    bool refused = false;
    how.list = [bAskPassword, &strFilePath, &outcome, &refused](UncompressFileInfo& request) {
        const AppResultCode code = listForPreview(request, bAskPassword, refused);
        if (request.strArchiveFilePath == strFilePath)
            coverFilesOpenedByLastCommand(outcome.sIdentity);
        return code;
    };
    bool unpacked = false;
    how.unpack = [&strFilePath, &scratch, &unpacked](const FileInfo& entry, QString& strInnerPath) {
        unpacked = true;
        return unpackIntoScratch(strFilePath, entry.m_dwSize, scratch, strInnerPath);
    };
    UncompressFileInfo request;
    request.strArchiveFilePath = strFilePath;
    QString innerTar;
    const AppResultCode code = listArchiveOrInnerTar(request, how, innerTar);
    wipeString(request.strPassword);
    // The unpacked tar never stays: the table holds all the preview shows of it.
    if (unpacked && !scratch.strFolder.isEmpty())
        globalRemoveItem(scratch.strFolder);
    outcome.iStatus = statusOfListing(code, refused);
    if (outcome.iStatus == ArchivePreviewStatus::unreadable) {
        outcome.sUnreadableVolume = engineUnreadableVolume();
        outcome.sProblems = engineItemProblems();
    }
    return outcome;
}

namespace {

// The preview listing that holds the engine, if any, and who waits for it to end (GUI thread only).
struct RunningPreviewJob {
    bool bRunning = false;
    std::vector<std::function<void()>> sWaiting;
};

RunningPreviewJob& runningPreviewJob()
{
    static RunningPreviewJob job;
    return job;
}

}  // namespace

bool isArchivePreviewJobRunning()
{
    return runningPreviewJob().bRunning;
}

bool stopArchivePreviewJob(std::function<void()> whenFree)
{
    RunningPreviewJob& job = runningPreviewJob();
    if (!job.bRunning)
        return false;
    ZipManager::share().userCancelWork();
    if (whenFree)
        job.sWaiting.push_back(std::move(whenFree));
    return true;
}

bool startArchivePreviewJob(const QString& strChosenPath, const ArchivePreviewScratch& scratch, bool bAskPassword,
                            std::function<void(ArchivePreviewOutcome)> done)
{
    ZipManager& manager = ZipManager::share();
    // Checked first: a refused job would put up the "operation running" message, and the preview
    // only steps aside.
    if (manager.isWork())
        return false;
    bool isVolume = false;
    QString first;
    ZipManager::analyseArchiveVolumeInfo(strChosenPath, isVolume, first);

    ZipManager::JobFrame frame;
    frame.iOperate = ZipOperate::list;
    frame.strTitle = globalGetNameOfFilePath(strChosenPath);
    frame.strMessage = localizedString(QStringLiteral("msg.loading"));
    // Unpacking the tar inside a compressed file can take long; a listing itself is quick.
    frame.bSupportCancel = ZipManager::isTarCompressFilePackage(first);
    frame.bAskBeforeQuit = false;
    auto outcome = std::make_shared<ArchivePreviewOutcome>();
    const bool started = manager.runJob(
        frame,
        [outcome, first, scratch, bAskPassword] { *outcome = listArchiveForPreview(first, scratch, bAskPassword); },
        [outcome, done] {
            RunningPreviewJob& job = runningPreviewJob();
            job.bRunning = false;
            // The manager turns idle right after this completion: those waiting start after that.
            for (auto& waiting : std::exchange(job.sWaiting, {}))
                mainTaskAsync(std::move(waiting));
            if (outcome->iStatus != ArchivePreviewStatus::ok)
                outcome->sTree = createNewTableTree(TreeType::LocalArchiveFile);
            if (done)
                done(std::move(*outcome));
        });
    if (started)
        runningPreviewJob().bRunning = true;
    return started;
}
