#include "preview/archive_preview_job.h"

#include "model/strings.h"
#include "operations/engine_callbacks.h"
#include "operations/password_store.h"
#include "operations/zip_manager.h"
#include "services/dispatch.h"
#include "services/file_queries.h"
#include "services/file_removal.h"
#include "services/path_strings.h"
#include "services/standard_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

ArchivePreviewStatus statusOfListing(AppResultCode code)
{
    switch (code) {
    case AppResultCode::SUCCESS:
        return ArchivePreviewStatus::ok;
    case AppResultCode::E_USER_CANCEL:
        // The sheet's Cancel, or the password window dismissed.
        return ZipManager::share().isUserCancelWork() ? ArchivePreviewStatus::cancelled
                                                      : ArchivePreviewStatus::passwordDeclined;
    case AppResultCode::E_PASSWORD:
        return ArchivePreviewStatus::passwordDeclined;
    case AppResultCode::E_HDD_FULL:
        return ArchivePreviewStatus::noSpace;
    case AppResultCode::E_NOT_ARCHIVE:
        return ArchivePreviewStatus::notArchive;
    default:
        return ArchivePreviewStatus::unreadable;
    }
}

// One listing into the tree, asking for the password as often as the engine refuses one.
ArchivePreviewStatus listInto(ZipTree& tree, const QString& strArchivePath)
{
    ListingTreeScope scope(&tree);
    globalSetArchiveFileCallback(ArchiveCallbackType::preview);
    UncompressFileInfo request;
    request.strArchiveFilePath = strArchivePath;
    const AppResultCode code = ZipManager::listArchiveFile(request);
    wipeString(request.strPassword);
    return statusOfListing(code);
}

// The one file entry of a compressed single file's listing; null when it has another shape.
FileInfoPtr singleFileEntry(const ZipTree& tree)
{
    const auto& rows = tree.getRootItem()->m_sChildItems;
    if (rows.size() != 1 || !rows[0]->getItemData() || rows[0]->getItemData()->isDirectory())
        return nullptr;
    return rows[0]->getItemData();
}

// Unpacks the compressed file into the empty scratch folder and lists the one regular file it wrote.
ArchivePreviewOutcome listInnerTar(const QString& strArchivePath, qint64 dwInnerSize,
                                   const ArchivePreviewScratch& scratch)
{
    ArchivePreviewOutcome outcome;
    if (scratch.strFolder.isEmpty())
        return outcome;
    globalRemoveItem(scratch.strFolder);
    if (!globalCreateDirectory(scratch.strFolder))
        return outcome;
    // The recorded size may be missing or, for gzip, taken modulo 4 GiB: never trust it below the
    // compressed size.
    const qint64 needed = std::max(dwInnerSize, globalGetFileSize(strArchivePath));
    const qint64 available = scratch.freeBytes ? scratch.freeBytes(scratch.strFolder) : -1;
    if (available >= 0 && available < needed) {
        globalRemoveItem(scratch.strFolder);
        outcome.iStatus = ArchivePreviewStatus::noSpace;
        return outcome;
    }

    UncompressFileInfo request;
    request.strArchiveFilePath = strArchivePath;
    request.strStorePath = scratch.strFolder;
    // A gzip or bzip2 stream names no total: the sheet measures it against the compressed size.
    ZipManager::share().setProgressFallbackTotal(uint64_t(globalGetFileSize(strArchivePath)));
    const AppResultCode code = ZipManager::uncompressArchiveFile(request);
    ZipManager::share().setProgressFallbackTotal(0);
    const QFileInfoList found = QDir(scratch.strFolder)
                                    .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (code != AppResultCode::SUCCESS) {
        outcome.iStatus = statusOfListing(code);
    } else if (found.size() == 1 && found.first().isFile() && !found.first().isSymLink()) {
        outcome.iStatus = listInto(*outcome.sTree, found.first().filePath());
    }
    globalRemoveItem(scratch.strFolder);
    return outcome;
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
    scratch.freeBytes = [](const QString& strPath) -> qint64 {
        const QStorageInfo storage(strPath);
        return storage.isValid() ? storage.bytesAvailable() : -1;
    };
    return scratch;
}

bool compressedFileHoldsTar(const QString& strArchivePath, const QString& strInnerName)
{
    static const QStringList tarOnly{QStringLiteral(".tgz"), QStringLiteral(".tbz"), QStringLiteral(".tbz2"),
                                     QStringLiteral(".txz"), QStringLiteral(".tlz"), QStringLiteral(".taz")};
    const QString extension = fileExtension(strArchivePath);
    if (tarOnly.contains(extension, Qt::CaseInsensitive)
        || extension.startsWith(QLatin1String(".tar."), Qt::CaseInsensitive))
        return true;
    return lastExtension(strInnerName).compare(QLatin1String(".tar"), Qt::CaseInsensitive) == 0;
}

ArchivePreviewOutcome listArchiveForPreview(const QString& strFilePath, const ArchivePreviewScratch& scratch)
{
    ArchivePreviewOutcome outcome;
    if (strFilePath.isEmpty())
        return outcome;
    outcome.iStatus = listInto(*outcome.sTree, strFilePath);
    if (outcome.iStatus != ArchivePreviewStatus::ok || !ZipManager::isTarCompressFilePackage(strFilePath))
        return outcome;
    // A compressed single file lists as its one entry; only a tar in it is worth unpacking.
    const FileInfoPtr entry = singleFileEntry(*outcome.sTree);
    if (!entry || !compressedFileHoldsTar(strFilePath, entry->m_strFilePath))
        return outcome;
    return listInnerTar(strFilePath, entry->m_dwSize, scratch);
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

bool startArchivePreviewJob(const QString& strChosenPath, const ArchivePreviewScratch& scratch,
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
    auto outcome = std::make_shared<ArchivePreviewOutcome>();
    const bool started = manager.runJob(
        frame, [outcome, first, scratch] { *outcome = listArchiveForPreview(first, scratch); },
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
