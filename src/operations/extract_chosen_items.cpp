#include "operations/extract_chosen_items.h"

#include "model/operation_requests.h"
#include "model/operation_results.h"
#include "model/settings_records.h"
#include "operations/destination_rule.h"
#include "operations/entry_paths.h"
#include "operations/item_transfer.h"
#include "operations/operation_host.h"
#include "operations/zip_manager.h"
#include "services/app_sound.h"
#include "services/file_queries.h"
#include "services/file_removal.h"
#include "services/free_names.h"
#include "services/path_strings.h"
#include "services/standard_folders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <unistd.h>

namespace {

// Scratch folder of this extraction under the private temporary folder; kept empty.
const QString kChooseFileFolder = QStringLiteral("ChooseFileDir");

QString chooseFileScratchPath()
{
    const QString temporary = globalGetTemporaryPath();
    return temporary.isEmpty() ? QString() : temporary + kChooseFileFolder;
}

// Archive paths: 'docs/a' lies inside 'docs', 'docs2' does not.
bool isSameOrInside(const QString& folder, const QString& path)
{
    if (folder.isEmpty())
        return false;
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

void playExtractSound()
{
    APPSound::share().playSound(APPSound::share().getSoundName(_G_.sUncompressConfig.iAudioIndex));
}

void revealPaths(const QStringList& paths)
{
    OperationHost* host = ZipManager::share().host();
    if (host && !paths.isEmpty())
        host->revealFiles(paths);
}

// The root may be removed only when it lies strictly inside the destination: never the destination
// itself or a folder above it.
bool isRemovableRoot(const QString& root, const QString& destination)
{
    if (root.isEmpty() || destination.isEmpty() || globalIsTheSamePath(root, destination))
        return false;
    return globalIsTheSamePath(globalGetParentDirectoryPath(QDir::cleanPath(root)), destination);
}

// The extraction root of chosen items that could not all be moved out: renamed from its hidden
// staging name to a visible free one beside the destination, and the user told where it is.
void keepRoot(const QString& root, const QString& destination, const QString& archive, int error)
{
    tellKeptItems(destination, error, isRemovableRoot(root, destination) ? keepInSight(root, destination, archive) : root);
}

}  // namespace

void globalAnalyseExtractFileItem(const QList<FileInfoPtr>& sInFiles, QStringList& sOutFiles)
{
    sOutFiles.clear();
    if (sInFiles.size() == 1) {
        sOutFiles << sInFiles.first()->m_strFilePath;
        return;
    }
    QString lastFolder;
    for (const FileInfoPtr& item : sInFiles) {
        if (isSameOrInside(lastFolder, item->m_strFilePath))
            continue;
        sOutFiles << item->m_strFilePath;
        lastFolder = item->isDirectory() ? item->m_strFilePath : QString();
    }
}

void globalMoveOrCopyFileToPath(bool bMoveOperate, const QStringList& sSrcFiles, const QString& strDstPath,
                                QList<FileInfoPtr>& sNewFileInfos)
{
    if (sSrcFiles.isEmpty() || strDstPath.isEmpty())
        return;
    for (const QString& source : sSrcFiles) {
        const QString target = transferItemInto(bMoveOperate, source, strDstPath);
        if (!target.isEmpty())
            sNewFileInfos << newItemRecord(target);
    }
}

void MoveExtractChooseFileToStorePath(const QString& strExtractDirPath, bool bArchiveHasMultilevelDir,
                                      const QStringList& sSelectFiles, const QString& strStorePath,
                                      QStringList& sNewFilePaths, int* error)
{
    sNewFilePaths.clear();
    if (error)
        *error = 0;
    if (strExtractDirPath.isEmpty() || sSelectFiles.isEmpty() || strStorePath.isEmpty())
        return;
    QStringList sources;
    for (const QString& entry : sSelectFiles) {
        QStringList components = safeEntryComponents(entry);
        if (!bArchiveHasMultilevelDir && !components.isEmpty())
            components.removeFirst();
        if (components.isEmpty()) {
            // The entry is the root itself, which already lies in the destination.
            if (!bArchiveHasMultilevelDir && !sNewFilePaths.contains(strExtractDirPath))
                sNewFilePaths << strExtractDirPath;
            continue;
        }
        sources << confinedEntryPath(strExtractDirPath, components);
    }
    // As globalMoveOrCopyFileToPath moves, keeping why an item could not go.
    for (const QString& source : sources) {
        if (globalIsTheSamePath(globalGetParentDirectoryPath(QDir::cleanPath(source)), strStorePath))
            continue;
        int failure = 0;
        const QString target = moveToFreeName(source, strStorePath, globalGetNameOfFilePath(source), &failure);
        if (!target.isEmpty())
            sNewFilePaths << target;
        else if (error && *error == 0)
            *error = failure ? failure : EIO;
    }
}

qint64 getChooseFileTotalSize(const QList<FileInfoPtr>& sSelectFiles)
{
    qint64 total = 0;
    for (const FileInfoPtr& item : sSelectFiles)
        total += item->m_dwSize;
    return total;
}

QString getCurrentRealNeedUncompressArchiveFile(const QString& strShownArchivePath, const QString& strTempTarPath)
{
    if (strShownArchivePath.isEmpty())
        return QString();
    // A compressed single file ("notes.txt.gz") is listed as itself and keeps no inner tar.
    if (ZipManager::isTarCompressFilePackage(strShownArchivePath) && !strTempTarPath.isEmpty())
        return strTempTarPath;
    return strShownArchivePath;
}

bool uncompressChooseFileFromArchiveTable(const QList<FileInfoPtr>& sSelectFiles, const QString& strStorePath,
                                          const QString& strShownArchivePath, const QString& strTempTarPath,
                                          std::function<void(const QStringList&)> finished, bool bAnnounce)
{
    if (sSelectFiles.isEmpty() || strStorePath.isEmpty())
        return true;
    const QString scratch = chooseFileScratchPath();
    if (!scratch.isEmpty()) {
        globalCreateDirectory(scratch);
        globalDeleteAllInDirectory(scratch);
    }

    UncompressFileInfo request;
    globalAnalyseExtractFileItem(sSelectFiles, request.sSpecifyFiles);
    request.strArchiveFilePath = getCurrentRealNeedUncompressArchiveFile(strShownArchivePath, strTempTarPath);
    request.strStorePath = strStorePath;
    request.bNeedPassword = false;
    request.bEnableNotify = false;

    const QStringList entries = request.sSpecifyFiles;
    auto announce = [bAnnounce](const QStringList& paths) {
        if (!bAnnounce)
            return;
        revealPaths(paths);
        playExtractSound();
    };
    auto done = [entries, strStorePath, strShownArchivePath, scratch, finished, announce](std::shared_ptr<UncompressResult> result) {
        if (!result || result->sFileStates.empty() ||
            result->sFileStates.front()->iResultCode != AppResultCode::SUCCESS) {
            if (!scratch.isEmpty())
                globalDeleteAllInDirectory(scratch);
            ZipManager::share().UncompressOverOperate(strShownArchivePath, QString(), AppResultCode::E_FAILED, false);
            if (finished)
                finished({});
            return;
        }
        const ArchiveFileInfo& outcome = *result->sFileStates.front();
        const QString root = outcome.strStorePath;
        if (entries.size() == 1 && safeEntryComponents(entries.first()) == QStringList{globalGetNameOfFilePath(root)} &&
            !outcome.bArchiveHasMultilevelDirectory) {
            // The one chosen entry is the archive's one top-level item, extracted in place as the root.
            announce({root});
            if (finished)
                finished({root});
            return;
        }
        QStringList newPaths;
        int error = 0;
        MoveExtractChooseFileToStorePath(root, outcome.bArchiveHasMultilevelDirectory, entries, strStorePath, newPaths,
                                         &error);
        if (error != 0) {
            // What could not be moved stays, with the root, in sight; the extraction is a failure.
            keepRoot(root, strStorePath, strShownArchivePath, error);
            ZipManager::share().UncompressOverOperate(strShownArchivePath, QString(), AppResultCode::E_FAILED, false);
            if (finished)
                finished({});
            return;
        }
        if (!newPaths.contains(root) && isRemovableRoot(root, strStorePath))
            globalDeleteDirectory(root);
        announce(newPaths);
        if (finished)
            finished(newPaths);
    };
    return ZipManager::share().executeUncompressOperate({request}, true, std::move(done));
}
