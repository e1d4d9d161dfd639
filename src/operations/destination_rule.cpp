// The destination rule of an extraction: lists the archive once through the content check and fixes
// the folder that receives it, the staging folder that keeps the engine off the user's files, and
// the extraction root.

#include "operations/destination_rule.h"

#include "engine/zip_engine.h"
#include "model/operation_requests.h"
#include "model/strings.h"
#include "operations/content_check.h"
#include "operations/engine_callbacks.h"
#include "operations/entry_paths.h"
#include "operations/item_transfer.h"
#include "operations/zip_manager.h"
#include "posix/folder_walk.h"
#include "services/file_queries.h"
#include "services/file_removal.h"
#include "services/file_system_calls.h"
#include "services/free_names.h"
#include "services/path_strings.h"
#include "services/renaming.h"
#include "services/run_leftovers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <vector>
#include <cstdlib>

namespace {

// The staging folder's name starts with a dot so that file managers do not show it while it exists;
// should the run end before the job removes it, the next start finds it by the run's note.
QString makeStagingFolder(const QString& storePath)
{
    if (!globalCreateDirectory(storePath))
        return QString();
    return run_leftovers::makeStagingFolder(storePath);
}

// Points the plan's extraction at a new staging folder in the store folder; false when none could be made.
bool stageIn(DestinationPlan& plan, const QString& store, const QString& archivePath)
{
    plan.strArchivePath = archivePath;
    plan.strStaging = makeStagingFolder(store);
    if (plan.strStaging.isEmpty())
        return false;
    plan.createdPaths << plan.strStaging;
    plan.strExtractInto = plan.strStaging;
    plan.strStorePath = store;
    return true;
}

// The folder name of a multi-level archive: its name without extension and volume number.
QString archiveFolderName(const QString& archivePath)
{
    const QString fileName = globalGetNameOfFilePath(archivePath);
    const QString stem = nameNoExtension(fileName);
    return stem.isEmpty() ? fileName : stem;
}

// The extraction of chosen items takes one entry "in place" when that entry is the archive's one
// top-level item: it is then extracted like the whole archive, under its own name.
bool isChosenInPlace(const UncompressFileInfo& info, const QString& topName)
{
    return info.sSpecifyFiles.size() == 1 && safeEntryComponents(info.sSpecifyFiles.first()) == QStringList{topName};
}

}  // namespace

AppResultCode CheckArchiveFile::checkArchiveFile(UncompressFileInfo& sFileInfo)
{
    clearUp();
    setContentCheckListCallback(&globalCheckExtractFileContentCallback);
    globalSetArchiveFileCallback(ArchiveCallbackType::check);
    const AppResultCode code = ZipManager::listArchiveFile(sFileInfo);
    // The check stops the listing itself once it knows enough.
    if (code == AppResultCode::E_USER_CANCEL && m_bStoppedListing)
        return AppResultCode::SUCCESS;
    // A cancel in the password window answers for this archive: it ends cancelled, without a second
    // window from the extraction; the job goes on with the next archive. A cancel from the progress
    // sheet is passed on the same way and stops the job.
    // A damaged archive (cut short, a broken header) that still named items is extracted as far as
    // it can be read: its sound items are kept and the extraction reports the rest.
    if (code == AppResultCode::E_FAILED && m_iFileCount > 0)
        return AppResultCode::SUCCESS;
    return code;
}

AppResultCode checkArchiveFileContent(CheckArchiveFile& sCheckArchiveFile, UncompressFileInfo& sArchiveFile,
                                      DestinationPlan& plan, const QString& strNamedAfter)
{
    plan = DestinationPlan();
    const QString namedAfter = strNamedAfter.isEmpty() ? sArchiveFile.strArchiveFilePath : strNamedAfter;
    const AppResultCode listed = sCheckArchiveFile.checkArchiveFile(sArchiveFile);
    if (listed == AppResultCode::E_USER_CANCEL || listed == AppResultCode::E_NOT_ARCHIVE)
        return listed;
    if (listed != AppResultCode::SUCCESS)
        return AppResultCode::E_FAILED;

    QString& store = sArchiveFile.strStorePath;
    if (store.isEmpty())
        return AppResultCode::E_FAILED;
    const bool chosen = !sArchiveFile.sSpecifyFiles.isEmpty();

    // Asked once: for a pair with a hidden top-level file it forgets that file.
    const bool multilevel = sCheckArchiveFile.isMultilevelDirectory();
    if (multilevel && sArchiveFile.bFixStoreName) {
        // The caller's own scratch folder: the archive's folder is made in it and written in place.
        appendPathComponent(store, archiveFolderName(namedAfter));
        plan.strExtractInto = store;
        plan.strRootPath = store;
        plan.bMultilevel = true;
        sCheckArchiveFile.setUncompressFileRootPath(plan.strRootPath);
        return AppResultCode::SUCCESS;
    }
    if (multilevel && !chosen) {
        // The folder of its own is the staging folder itself, renamed to the archive's name once the
        // content is complete: a run that ends before leaves no partial item under a final name.
        // Without its own folder the archive is not extracted at all: never into an unintended place.
        if (!stageIn(plan, store, namedAfter))
            return AppResultCode::E_FAILED;
        plan.strFolderName = archiveFolderName(namedAfter);
        plan.strRootPath = pathByAppendingComponent(store, plan.strFolderName);
        plan.bMultilevel = true;
        sCheckArchiveFile.setUncompressFileRootPath(plan.strRootPath);
        return AppResultCode::SUCCESS;
    }

    if (sArchiveFile.bFixStoreName) {
        // The caller's own scratch folder, used as it is.
        plan.strExtractInto = store;
        plan.strRootPath = store;
        sCheckArchiveFile.setUncompressFileRootPath(plan.strRootPath);
        return AppResultCode::SUCCESS;
    }

    QString dirName, fullPath;
    bool isDir = false;
    sCheckArchiveFile.getTopPathName(dirName, fullPath, isDir);
    const QString topName = isDir ? dirName : fullPath;

    // An inner tar is only a step on the way (it is unpacked next and usually deleted): it takes a free
    // name rather than pushing the user's item of that name aside.
    const bool innerTar = !chosen && sCheckArchiveFile.isSingleTarArchiveFileOfContent();
    if (chosen && (multilevel || !isChosenInPlace(sArchiveFile, topName)))
        plan.bKeepStaging = true;
    else
        plan.bFreeTopName = !topName.isEmpty() && !innerTar;

    if (!stageIn(plan, store, namedAfter))
        return AppResultCode::E_FAILED;
    plan.strTopName = plan.bKeepStaging ? QString() : topName;
    plan.bMultilevel = plan.bKeepStaging;
    plan.strRootPath = plan.bKeepStaging ? plan.strStaging
                                         : (topName.isEmpty() ? store : pathByAppendingComponent(store, topName));
    sCheckArchiveFile.setUncompressFileRootPath(plan.strRootPath);
    return AppResultCode::SUCCESS;
}

QString moveToFreeName(const QString& sourcePath, const QString& folder, const QString& name, int* error)
{
    if (sourcePath.isEmpty() || folder.isEmpty() || name.isEmpty())
        return QString();
    const QFileInfo source(sourcePath);
    QString stem = name;
    QString extension;
    if (!source.isDir() || source.isSymLink()) {
        stem = nameNoExtension(name);
        extension = fileExtension(name);
        if (stem.isEmpty()) {
            // ".bashrc" keeps its whole name in front of the number: ".bashrc 2".
            stem = name;
            extension.clear();
        }
    }
    return moveToFirstFreePath(
        sourcePath,
        [&](qint64 n) {
            return pathByAppendingComponent(folder, n == 1 ? name
                                                           : stem + QLatin1Char(' ') + QString::number(n) + extension);
        },
        error);
}

namespace {

// What could not be published stays, renamed from the hidden staging name to a visible free one
// beside the destination; the plan no longer counts it among what the job made (and may delete).
void keepStagingFolder(DestinationPlan& plan, int error)
{
    plan.strKeptPath = keepInSight(plan.strStaging, plan.strStorePath, plan.strArchivePath);
    plan.createdPaths.removeOne(plan.strStaging);
    plan.strStaging.clear();
    plan.iKeptError = error;
}

// Whether the folder still holds anything, read by bytes: a name that is not UTF-8 is not in a listing
// of Qt's text names, and removing the folder would take its item with it.
bool folderHoldsItems(const QString& path)
{
    const services::fs::UniqueFd folder(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.get() < 0)
        return errno != ENOENT;
    std::vector<std::string> names;
    return posix::listNames(folder.get(), names) != 0 || !names.empty();
}

}  // namespace

bool publishStagedItems(DestinationPlan& plan, QStringList& published)
{
    if (plan.strStaging.isEmpty() || plan.bKeepStaging)
        return true;
    if (!plan.strFolderName.isEmpty()) {
        // The staging folder becomes the archive's folder: the user's, with the mode of any new folder.
        run_leftovers::giveStagingFolderUsualMode(plan.strStaging);
        int error = 0;
        const QString target = moveToFreeName(plan.strStaging, plan.strStorePath, plan.strFolderName, &error);
        if (target.isEmpty()) {
            keepStagingFolder(plan, error ? error : EIO);
            plan.strRootPath = plan.strKeptPath;
            return false;
        }
        published << target;
        plan.createdPaths.removeOne(plan.strStaging);
        plan.strStaging.clear();
        plan.strRootPath = target;
        return true;
    }
    QStringList ordered =
        QDir(plan.strStaging).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (ordered.removeOne(plan.strTopName)) {
        // Only now, with the content complete, is the user's item of that name moved aside; one that
        // cannot be moved stops the archive, and nothing of it is published.
        if (plan.bFreeTopName &&
            !globalRenameIfPathIsExist(plan.strStorePath, plan.strTopName, &plan.strNamesakeMovedTo)) {
            keepStagingFolder(plan, EEXIST);
            plan.strRootPath = pathByAppendingComponent(plan.strKeptPath, plan.strTopName);
            return false;
        }
        // The top-level item first, so that it takes the name that was freed for it.
        ordered.prepend(plan.strTopName);
    }
    int failure = 0;
    bool topKept = false;
    for (const QString& name : ordered) {
        int error = 0;
        const QString target =
            moveToFreeName(pathByAppendingComponent(plan.strStaging, name), plan.strStorePath, name, &error);
        if (target.isEmpty()) {
            failure = failure ? failure : (error ? error : EIO);
            topKept = topKept || (!plan.strTopName.isEmpty() && name == plan.strTopName);
            continue;
        }
        published << target;
        plan.publishedAs.insert(name, target);
        if (!plan.strTopName.isEmpty() && name == plan.strTopName)
            plan.strRootPath = target;
    }
    // An item that no listing here can name stays where the user sees it, with the reason.
    if (!failure && folderHoldsItems(plan.strStaging))
        failure = EILSEQ;
    if (failure) {
        keepStagingFolder(plan, failure);
        if (topKept)
            plan.strRootPath = pathByAppendingComponent(plan.strKeptPath, plan.strTopName);
        return false;
    }
    globalRemoveItem(plan.strStaging);
    plan.createdPaths.removeOne(plan.strStaging);
    plan.strStaging.clear();
    return true;
}

QString keepInSight(const QString& staging, const QString& destination, const QString& archivePath)
{
    const QString name = localizedString(QStringLiteral("msg.extractKeptFolder")).arg(archiveFolderName(archivePath));
    // From now on a folder of the user's, to look into and tidy.
    run_leftovers::giveStagingFolderUsualMode(staging);
    const QString visible = moveToFreeName(staging, destination, name);
    return visible.isEmpty() ? staging : visible;
}

QString keptItemsText(const DestinationPlan& plan)
{
    if (plan.strKeptPath.isEmpty())
        return QString();
    return keptItemsText(plan.strStorePath, plan.iKeptError, plan.strKeptPath);
}

QString keptItemsText(const QString& destination, int error, const QString& keptPath)
{
    return localizedString(QStringLiteral("msg.extractKeptIn"))
        .arg(destination, services::fs::errorText(error), keptPath);
}

void keepFailedExtractionBeside(DestinationPlan& plan)
{
    plan.bFailed = true;
    plan.bFreeTopName = false;
}

QString namesakeNote(const DestinationPlan& plan)
{
    if (!plan.strNamesakeMovedTo.isEmpty())
        return localizedString(QStringLiteral("msg.extractNamesakeKept"))
            .arg(plan.strTopName, globalGetNameOfFilePath(plan.strNamesakeMovedTo));
    const QString own = plan.strFolderName.isEmpty() ? plan.strTopName : plan.strFolderName;
    // Published beside the user's item: the root took a free name in the store folder (not the kept
    // folder of a publication that failed).
    if (own.isEmpty() || plan.strRootPath.isEmpty() ||
        !globalIsTheSamePath(globalGetParentDirectoryPath(plan.strRootPath), plan.strStorePath))
        return QString();
    // After a success only the archive's own folder takes a free name (it is never merged into the
    // user's); a top-level item pushes the user's aside instead, and an inner tar, a step on the way,
    // is told only where it stays as the result.
    if (!plan.bFailed)
        return plan.strFolderName.isEmpty() || !plan.strKeptPath.isEmpty() ? QString()
                                                                            : besideNamesakeNote(own, plan.strRootPath);
    const QString keptAs = globalGetNameOfFilePath(plan.strRootPath);
    return keptAs == own ? QString() : keptBesideNamesakeNote(own, keptAs);
}

QString keptBesideNamesakeNote(const QString& name, const QString& keptAs)
{
    return localizedString(QStringLiteral("msg.extractFailedKeptBeside")).arg(name, keptAs);
}

QString besideNamesakeNote(const QString& name, const QString& resultPath)
{
    const QString keptAs = globalGetNameOfFilePath(resultPath);
    if (name.isEmpty() || keptAs.isEmpty() || keptAs == name)
        return QString();
    return localizedString(QStringLiteral("msg.extractBesideNamesake")).arg(name, keptAs);
}
