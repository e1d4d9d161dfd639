/*
 * Carries out drops of outside files onto a drop pane. dragFilesFromOutsideToApp resolves the
 * target folder with globalDropFolderOfItem and picks a way from the drag settings. For ask it
 * opens the drag panel; otherwise it hands over to processDragFromOutsideToApp, which checks the
 * folder and starts a copy, move, extract, compress or package job. Each job's completion callback
 * holds the pane through a DropPaneRef and the dropped-on row as a weak pointer. It then adds rows
 * for the results and, when the settings ask for it, sends the sources to the Trash.
 */
#include "dragdrop/archive_drop.h"

#include "dragdrop/drag_sets.h"

#include "dragdrop/drag_view_controller.h"
#include "dragdrop/drop_pane.h"
#include "model/compress_format.h"
#include "model/strings.h"
#include "operations/compress_launchers.h"
#include "operations/extract_chosen_items.h"
#include "operations/file_transfer_job.h"
#include "operations/launcher_services.h"
#include "operations/operation_host.h"
#include "operations/operation_results.h"
#include "operations/zip_manager.h"
#include "services/app_sound.h"
#include "services/file_queries.h"
#include "services/file_removal.h"
#include "services/path_strings.h"

#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>

QString globalDropArchiveName(const QStringList& sources, CompressFormat format)
{
    // Only the first source's parent is checked. Several sources under the root, such as /a and
    // /b, take kRootArchiveName plus the format's extension; every other case takes the default
    // name.
    if (sources.size() > 1 && globalGetParentDirectoryPath(sources.first()) == QLatin1String("/"))
        return kRootArchiveName + fileExtension(format);
    return globalDefaultArchiveName(sources, format, _G_.sGeneralConfig.bSaveIgnoreExtension);
}

namespace {

// New rows for finished results (in the pane's folder of each destination; a folder row dropped on that
// is not open is opened to show them), then the sources to the Trash when asked for: the rows of
// sources the pane shows go with them; sources elsewhere are only files. Every result here is a success; one that wrote nothing (an archive of deleted entries only)
// has no destination and no row, and its archive goes all the same.
void showResultsAndTrash(DropPane* pane, const std::weak_ptr<TreeItem>& dropItem, const QList<ResultInfo>& results,
                         bool deleteSources)
{
    // Without a pane no rows change, but the Trash step below still runs.
    if (pane) {
        pane->insertResultRows(dropItem.lock(), results);
        if (deleteSources)
            pane->trashSourceRows(results);
    }
    if (deleteSources)
        globalOnlyMoveSourceFileToTrash(results);
}

bool extractInto(DropPane& pane, const TreeItemPtr& dropItem, const QStringList& archives, const QString& folder)
{
    const DropPaneRef guard(&pane);
    const std::weak_ptr<TreeItem> row = dropItem;
    // Each archive becomes a whole-archive request into the drop folder.
    return launcherServices().executeUncompressOperate(globalWholeArchiveRequests(archives, folder, true), true, [guard, row](std::shared_ptr<UncompressResult> r) {
        QList<ResultInfo> results;
        // A null result leaves the list empty, so no rows are added and nothing goes to the Trash.
        // The delete setting is read when the job ends.
        if (r)
            globalConvertUncompressResult(*r, results);
        showResultsAndTrash(guard.get(), row, results, _G_.sUncompressConfig.bDeleteSource);
    });
}

bool compressInto(DropPane& pane, const TreeItemPtr& dropItem, const QStringList& sources, const QString& folder,
                  bool compress)
{
    CompressFileInfo info;
    // One archive of all the sources, stored in the drop folder. A package takes the package
    // format and CompressModel::none.
    info.bIsCompress = compress;
    info.sSourcePaths = sources;
    info.bSingleFile = true;
    info.iStoreWay = SaveWay::custom;
    info.strStorePath = folder;
    info.iFormat = compress ? _G_.sCompressConfig.iFormat : _G_.sPackageConfig.iFormat;
    info.iModel = compress ? _G_.sCompressConfig.iModel : CompressModel::none;
    // Named after the format is chosen, so the extension matches it.
    info.strStoreName = globalDropArchiveName(sources, info.iFormat);
    const DropPaneRef guard(&pane);
    const std::weak_ptr<TreeItem> row = dropItem;
    return launcherServices().executeCompressOperate(info, [guard, row, compress](std::shared_ptr<CompressResult> r) {
        QList<ResultInfo> results;
        if (r)
            globalConvertCompressResult(*r, results);
        // The setting is read now: a change made while the job ran counts.
        const bool del = compress ? _G_.sCompressConfig.bDeleteSource : _G_.sPackageConfig.bDeleteSource;
        showResultsAndTrash(guard.get(), row, results, del);
    });
}

}  // namespace

void globalOnlyMoveSourceFileToTrash(const QList<ResultInfo>& sResultInfo)
{
    for (const ResultInfo& result : sResultInfo) {
        if (result.sSrcPaths.isEmpty())
            continue;
        for (const QString& source : result.sSrcPaths)
            globalMoveToTrash(source);
    }
}

bool globalMoveOrCopyTreeItemToPath(bool bMoveOperate, DropPane& pane, const TreeItemPtr& sDropItem,
                                    const QStringList& sources, const QString& strDstPath)
{
    // A source that is already gone is never counted as moved, and its row is not touched.
    QStringList present;
    // The filter runs once, before the job starts; the callback still sees the full list in
    // sources.
    for (const QString& source : sources)
        if (globalIsPathExist(source))
            present << source;
    const DropPaneRef guard(&pane);
    const std::weak_ptr<TreeItem> row = sDropItem;
    return executeMoveOrCopyOperate(bMoveOperate, present, strDstPath, [guard, row, sources](const FileTransferOutcome& outcome) {
        // With the pane gone, nothing happens: no rows, no sound and no problem report.
        if (!guard)
            return;
        QList<ResultInfo> results;
        for (const FileInfoPtr& record : outcome.sNewFileInfos)
            results.append({sources, record->m_strFilePath});
        // Rows of moved sources are removed before the new rows are inserted.
        guard->removeRowsOfPaths(outcome.sMovedSources);
        guard->insertResultRows(row.lock(), results);
        if (outcome.sProblems.isEmpty()) {
            APPSound::playMoveCopySound();
            return;
        }
        // A copy or move that failed, or a folder copied only in part: told with what failed, and
        // no "done" sound.
        if (OperationHost* host = ZipManager::share().host()) {
            // The report is titled by the first source's name, with a suffix when more were
            // dropped. Without a host it is not shown.
            QString title = globalGetNameOfFilePath(sources.first());
            if (sources.size() > 1)
                title += localizedString(QStringLiteral("msg.moreFilesThumbnail"));
            host->showItemProblems(title, localizedString(QStringLiteral("msg.transferFailedItems")),
                                   outcome.sProblems.lines(), true);
        }
    });
}

QString globalDropFolderOfItem(const DropPane& pane, const TreeItemPtr& sTreeItem)
{
    if (!sTreeItem)
        return {};
    // For the pane's own folder row, the target comes from the shown path. It is the parent
    // directory when globalIsLocalFilePath accepts the path, else the path itself; no shown path
    // gives no folder.
    if (pane.isShownFolderItem(sTreeItem)) {
        const std::optional<QString> shown = pane.shownLocalPath();
        if (!shown || shown->isEmpty())
            return {};
        return globalIsLocalFilePath(*shown) ? globalGetParentDirectoryPath(*shown) : *shown;
    }
    const FileInfoPtr& info = sTreeItem->getItemData();
    // Entries inside an archive give no folder. A directory gives itself and a file gives its
    // parent.
    if (!info || info->m_iType == OperateFileType::ArchiveSubFile || info->m_iType == OperateFileType::ArchiveSubDir)
        return {};
    return info->isDirectory() ? info->m_strFilePath : globalGetParentDirectoryPath(info->m_strFilePath);
}

bool processDragFromOutsideToApp(DropPane& pane, const TreeItemPtr& sTreeItem,
                                 const QStringList& sSelectFiles, const DragDropConfig& sDragDropConfig,
                                 const QString& strDropFolder)
{
    return processDragFromOutsideToApp(pane, sTreeItem, DragSet(sSelectFiles), sDragDropConfig, strDropFolder);
}

bool processDragFromOutsideToApp(DropPane& pane, const TreeItemPtr& sTreeItem,
                                 const DragSet& sSelectFiles, const DragDropConfig& sDragDropConfig,
                                 const QString& strDropFolder)
{
    const QStringList& sources = sSelectFiles.paths();
    if (sources.isEmpty())
        return false;
    const QString folder = strDropFolder.isEmpty() ? globalDropFolderOfItem(pane, sTreeItem) : strDropFolder;
    // Refused without a folder, or when globalIsDestinationInsideDragSet reports the folder inside
    // the dragged paths.
    if (folder.isEmpty() || globalIsDestinationInsideDragSet(sources, folder))
        return false;
    // Sources already in the folder count as handled: the result is true and no job starts.
    if (globalIsAllFilesInSameDirectory(sources, folder))
        return true;
    const DragExecution way = globalDragExecutionFor(sources, sDragDropConfig.sOutsideToApp);
    switch (way) {
    case DragExecution::none:
        return false;
    // Ask starts nothing here, because dragFilesFromOutsideToApp opens the panel for it before
    // calling.
    case DragExecution::ask:
        return true;
    case DragExecution::copy:
    case DragExecution::move:
        // refuseWhileBusy is checked first. When it refuses, no job starts and the drop reports
        // false.
        return !refuseWhileBusy() && globalMoveOrCopyTreeItemToPath(way == DragExecution::move, pane, sTreeItem, sources, folder);
    case DragExecution::extract:
        return !refuseWhileBusy() && extractInto(pane, sTreeItem, sources, folder);
    case DragExecution::compress:
    case DragExecution::package: {
        return !refuseWhileBusy() && compressInto(pane, sTreeItem, sources, folder, way == DragExecution::compress);
    }
    }
    // Reached only for a value the switch does not list.
    return false;
}

bool dragFilesFromOutsideToApp(DropPane& pane, const TreeItemPtr& sDragToItem,
                               const DragSet& sSelectFiles, const QRect& rPopover, const QString& strDropFolder)
{
    const QStringList& sources = sSelectFiles.paths();
    const QString folder = strDropFolder.isEmpty() ? globalDropFolderOfItem(pane, sDragToItem) : strDropFolder;
    if (folder.isEmpty() || sources.isEmpty())
        return false;
    // One copy of the settings decides the way here and is handed on, so both steps decide from
    // the same settings.
    const DragDropConfig config = _G_.sDragDropConfig;
    const DragExecution way = globalDragExecutionFor(sources, config.sOutsideToApp);
    if (way == DragExecution::none)
        return false;
    if (way == DragExecution::ask) {
        // The panel's OK runs the chosen way into this folder, which may be one the user chose because
        // the target's own may not be written.
        popupDragViewController(DragType::OutsideToApp, &pane, {sDragToItem}, sources, folder, rPopover);
        return true;
    }
    // strDropFolder goes on unchanged, so an empty one is resolved again from the row.
    return processDragFromOutsideToApp(pane, sDragToItem, sSelectFiles, config, strDropFolder);
}

bool dragFilesFromOutsideToApp(DropPane& pane, const TreeItemPtr& sDragToItem,
                               const QStringList& sSelectFiles, const QRect& rPopover, const QString& strDropFolder)
{
    return dragFilesFromOutsideToApp(pane, sDragToItem, DragSet(sSelectFiles), rPopover, strDropFolder);
}
