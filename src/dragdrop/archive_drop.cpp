#include "dragdrop/archive_drop.h"

#include "browser/archive_view_controller.h"
#include "dragdrop/drag_out.h"
#include "dragdrop/drag_view_controller.h"
#include "dragdrop/drop_access.h"
#include "dragdrop/file_drag_view.h"
#include "dragdrop/outline_drag_source.h"
#include "itemviews/outline_model.h"
#include "browser/result_rows.h"
#include "model/compress_format.h"
#include "operations/compress_launchers.h"
#include "operations/extract_chosen_items.h"
#include "operations/file_transfer_job.h"
#include "operations/launcher_services.h"
#include "operations/operation_results.h"
#include "services/app_sound.h"
#include "services/file_queries.h"
#include "services/file_removal.h"
#include "services/path_strings.h"

#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>

namespace {

// The name of an archive made from several files at the root of the file system, which has no folder
// name to lend.
const QString kRootArchiveName = QStringLiteral("Archive");

bool isShownFolderItem(const ArchiveViewController& pane, const TreeItemPtr& item)
{
    return item && pane.m_sTableTree
           && (item == pane.m_sTableTree->getRootItem() || (pane.m_model && item == pane.m_model->showItem()));
}

}  // namespace

QString globalDropArchiveName(const QStringList& sources, CompressFormat format)
{
    if (sources.size() > 1 && globalGetParentDirectoryPath(sources.first()) == QLatin1String("/"))
        return kRootArchiveName + fileExtension(format);
    return globalDefaultArchiveName(sources, format, _G_.sGeneralConfig.bSaveIgnoreExtension);
}

namespace {

// New rows for finished results (in the pane's folder of each destination), then the sources to the
// Trash when asked for: the rows of sources the pane shows go with them; sources elsewhere are only
// files. A result without sources or destination moves nothing.
void showResultsAndTrash(ArchiveViewController* pane, const QList<ResultInfo>& results, bool deleteSources)
{
    if (pane) {
        ArchiveResultRows rows(pane);
        rows.showResultInTable(results);
        if (deleteSources)
            rows.moveSourceFilesToTrash(results);
    }
    if (!deleteSources)
        return;
    for (const ResultInfo& result : results) {
        if (result.sSrcPaths.isEmpty() || result.strDstPath.isEmpty())
            continue;
        for (const QString& source : result.sSrcPaths)
            globalMoveToTrash(source);
    }
}

// Copy or move on the engine worker under the progress sheet; back on the GUI thread the new items
// become rows and a moved source's row (when the pane shows it and it is still in the tree) leaves.
bool copyOrMove(ArchiveViewController& pane, bool move, const QStringList& sources, const QString& folder)
{
    // A source that is already gone is never counted as moved, and its row is not touched.
    QStringList present;
    for (const QString& source : sources)
        if (globalIsPathExist(source))
            present << source;
    QPointer<ArchiveViewController> guard(&pane);
    return executeMoveOrCopyOperate(move, present, folder, [guard, sources](const FileTransferOutcome& outcome) {
        if (!guard)
            return;
        QList<ResultInfo> results;
        for (const FileInfoPtr& record : outcome.sNewFileInfos)
            results.append({sources, record->m_strFilePath});
        globalRemoveRowsOfPaths(*guard, outcome.sMovedSources);
        ArchiveResultRows(guard).showResultInTable(results);
        APPSound::playMoveCopySound();
    });
}

bool extractInto(ArchiveViewController& pane, const QStringList& archives, const QString& folder)
{
    QList<UncompressFileInfo> requests;
    for (const QString& archive : archives) {
        UncompressFileInfo info;
        info.strArchiveFilePath = archive;
        info.strStorePath = folder;
        info.bEnableNotify = true;
        requests.append(info);
    }
    QPointer<ArchiveViewController> guard(&pane);
    return launcherServices().executeUncompressOperate(requests, true, [guard](std::shared_ptr<UncompressResult> r) {
        QList<ResultInfo> results;
        if (r)
            globalConvertUncompressResult(*r, results);
        showResultsAndTrash(guard, results, _G_.sUncompressConfig.bDeleteSource);
    });
}

bool compressInto(ArchiveViewController& pane, const QStringList& sources, const QString& folder, bool compress)
{
    CompressFileInfo info;
    info.bIsCompress = compress;
    info.sSourcePaths = sources;
    info.bSingleFile = true;
    info.iStoreWay = SaveWay::custom;
    info.strStorePath = folder;
    info.iFormat = compress ? _G_.sCompressConfig.iFormat : _G_.sPackageConfig.iFormat;
    info.iModel = compress ? _G_.sCompressConfig.iModel : CompressModel::none;
    info.strStoreName = globalDropArchiveName(sources, info.iFormat);
    QPointer<ArchiveViewController> guard(&pane);
    return launcherServices().executeCompressOperate(info, [guard, compress](std::shared_ptr<CompressResult> r) {
        QList<ResultInfo> results;
        if (r)
            globalConvertCompressResult(*r, results);
        // The setting is read now: a change made while the job ran counts.
        const bool del = compress ? _G_.sCompressConfig.bDeleteSource : _G_.sPackageConfig.bDeleteSource;
        showResultsAndTrash(guard, results, del);
    });
}

}  // namespace

QString globalDropFolderOfItem(const ArchiveViewController& pane, const TreeItemPtr& sTreeItem)
{
    if (!sTreeItem)
        return {};
    if (isShownFolderItem(pane, sTreeItem)) {
        const std::optional<QString> shown = pane.getLocalPathInPathControl();
        if (!shown || shown->isEmpty())
            return {};
        return globalIsLocalFilePath(*shown) ? globalGetParentDirectoryPath(*shown) : *shown;
    }
    const FileInfoPtr& info = sTreeItem->getItemData();
    if (!info || info->m_iType == OperateFileType::ArchiveSubFile || info->m_iType == OperateFileType::ArchiveSubDir)
        return {};
    return info->isDirectory() ? info->m_strFilePath : globalGetParentDirectoryPath(info->m_strFilePath);
}

bool processDragFromOutsideToApp(ArchiveViewController& pane, const TreeItemPtr& sTreeItem,
                                 const QStringList& sSelectFiles, const DragDropConfig& sDragDropConfig,
                                 const QString& strDropFolder)
{
    return processDragFromOutsideToApp(pane, sTreeItem, DragSet(sSelectFiles), sDragDropConfig, strDropFolder);
}

bool processDragFromOutsideToApp(ArchiveViewController& pane, const TreeItemPtr& sTreeItem,
                                 const DragSet& sSelectFiles, const DragDropConfig& sDragDropConfig,
                                 const QString& strDropFolder)
{
    const QStringList& sources = sSelectFiles.paths();
    if (sources.isEmpty())
        return false;
    const QString folder = strDropFolder.isEmpty() ? globalDropFolderOfItem(pane, sTreeItem) : strDropFolder;
    if (folder.isEmpty() || globalIsDestinationInsideDragSet(sources, folder))
        return false;
    if (globalIsAllFilesInSameDirectory(sources, folder))
        return true;
    const DragExecution way = globalDragExecutionFor(sources, sDragDropConfig.sOutsideToApp);
    switch (way) {
    case DragExecution::none:
        return false;
    case DragExecution::ask:
        return true;
    case DragExecution::copy:
    case DragExecution::move:
        return !refuseWhileBusy() && copyOrMove(pane, way == DragExecution::move, sources, folder);
    case DragExecution::extract:
        return !refuseWhileBusy() && extractInto(pane, sources, folder);
    case DragExecution::compress:
    case DragExecution::package: {
        return !refuseWhileBusy() && compressInto(pane, sources, folder, way == DragExecution::compress);
    }
    }
    return false;
}

bool dragFilesFromOutsideToApp(ArchiveViewController& pane, const TreeItemPtr& sDragToItem,
                               const DragSet& sSelectFiles, const QRect& rPopover, const QString& strDropFolder)
{
    const QStringList& sources = sSelectFiles.paths();
    const QString folder = strDropFolder.isEmpty() ? globalDropFolderOfItem(pane, sDragToItem) : strDropFolder;
    if (folder.isEmpty() || sources.isEmpty())
        return false;
    const DragDropConfig config = _G_.sDragDropConfig;
    const DragExecution way = globalDragExecutionFor(sources, config.sOutsideToApp);
    if (way == DragExecution::none)
        return false;
    if (way == DragExecution::ask) {
        popupDragViewController(DragType::OutsideToApp, &pane, sDragToItem, sources, folder, rPopover);
        return true;
    }
    return processDragFromOutsideToApp(pane, sDragToItem, sSelectFiles, config, strDropFolder);
}

bool dragFilesFromOutsideToApp(ArchiveViewController& pane, const TreeItemPtr& sDragToItem,
                               const QStringList& sSelectFiles, const QRect& rPopover, const QString& strDropFolder)
{
    return dragFilesFromOutsideToApp(pane, sDragToItem, DragSet(sSelectFiles), rPopover, strDropFolder);
}

ArchiveDropTarget::ArchiveDropTarget(ArchiveViewController* pane) : QObject(pane), m_pane(pane)
{
    m_pane->m_ctrlArchiveTable->setAcceptDrops(true);
    m_pane->m_ctrlArchiveTable->viewport()->setAcceptDrops(true);
    m_pane->m_ctrlArchiveTable->setDropIndicatorShown(true);
    m_pane->m_ctrlArchiveTable->viewport()->installEventFilter(this);
}

QStringList ArchiveDropTarget::acceptablePaths(const QDropEvent* event) const
{
    // Rows dragged within the pane, or out of the workspace, are never dropped on it.
    if (globalDragComesFromOutline(event, m_pane->m_ctrlArchiveTable)
        || globalDragComesFromOutline(event, g_sWorkspaceOutline))
        return {};
    if (!(event->possibleActions() & Qt::CopyAction))
        return {};
    if (m_pane->isShowingUserSelectList())
        return FileDragView::droppedFilePaths(event->mimeData());
    // While an archive's contents, or a folder or archive opened from the chosen-file list, are shown
    // nothing is dropped into the pane.
    if (m_pane->m_sViewContentInfo.iContentSources == ContentSources::userSelect)
        return {};
    const std::optional<QString> shown = m_pane->getLocalPathInPathControl();
    if (!shown || shown->isEmpty() || !globalIsLocalDirectoryPath(m_pane->m_sViewContentInfo.strContentPath))
        return {};
    return FileDragView::droppedFilePaths(event->mimeData());
}

bool ArchiveDropTarget::acceptDrop(QDropEvent* event)
{
    const QStringList paths = acceptablePaths(event);
    if (paths.isEmpty()) {
        event->ignore();
        return false;
    }
    if (m_pane->isShowingUserSelectList()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        m_pane->dropFilesOnUserSelectList(DragSet(paths).paths());
        return true;
    }
    ZipOutlineView* view = m_pane->m_ctrlArchiveTable;
    const QModelIndex index = view->indexAt(event->position().toPoint());
    TreeItemPtr target = index.isValid() ? m_pane->m_model->itemFromIndex(index.siblingAtColumn(0)) : nullptr;
    QRect popover;
    if (target) {
        popover = view->visualRect(index.siblingAtColumn(0));
    } else {
        target = m_pane->m_model->showItem() ? m_pane->m_model->showItem() : m_pane->m_sTableTree->getRootItem();
        popover = QRect(event->position().toPoint(), QSize(1, 1));
    }
    const QString folder = globalDropFolderOfItem(*m_pane, target);
    // The set is reduced to its top-level items here, once for the whole drop.
    const DragSet set(paths);
    const QStringList& sources = set.paths();
    if (folder.isEmpty() || globalIsAllFilesInSameDirectory(sources, folder)
        || globalIsDestinationInsideDragSet(sources, folder)) {
        event->ignore();
        return false;
    }
    // The source is told "copy" whatever runs here, so that it never removes what it dragged.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (globalDropFolderNeedsGrant(folder))
        globalGrantAccessThenDrop(*m_pane, target, sources, folder, popover);
    else
        dragFilesFromOutsideToApp(*m_pane, target, set, popover);
    return true;
}

bool ArchiveDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        // Rows of the workspace are shown a link over the pane, and are never dropped on it.
        if (globalDragComesFromOutline(drag, g_sWorkspaceOutline)) {
            drag->setDropAction(Qt::LinkAction);
            drag->accept();
        } else if (acceptablePaths(drag).isEmpty()) {
            drag->ignore();
        } else {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        }
        return true;
    }
    case QEvent::Drop:
        acceptDrop(static_cast<QDropEvent*>(event));
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}
