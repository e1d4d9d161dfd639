#include "dragdrop/drag_out.h"

#include "dragdrop/drag_folders.h"
#include "dragdrop/drag_sets.h"
#include "dragdrop/drag_view_controller.h"
#include "dragdrop/drop_pane.h"
#include "model/strings.h"
#include "operations/extract_chosen_items.h"
#include "operations/operation_host.h"
#include "operations/zip_manager.h"
#include "services/file_queries.h"

#include <QAbstractItemView>
#include <QDir>
#include <QDrag>
#include <QApplication>
#include <QSet>
#include <QTimer>

#include <memory>
#include <optional>

namespace {

DragExecutor g_executor;

bool isEntry(const FileInfoPtr& row)
{
    return row && (row->m_iType == OperateFileType::ArchiveSubFile || row->m_iType == OperateFileType::ArchiveSubDir);
}

// What rows of the shown archive hold: every item below a folder row counts, and the files' sizes.
void measureTreeItems(const QList<TreeItemPtr>& items, qint64& size, qint64& count)
{
    QList<TreeItemPtr> pending = items;
    while (!pending.isEmpty()) {
        const TreeItemPtr item = pending.takeLast();
        if (!item)
            continue;
        ++count;
        if (const FileInfoPtr& info = item->getItemData(); info && !info->isDirectory())
            size += info->m_dwSize;
        for (int i = 0; i < item->getChildItemCount(); ++i)
            pending << item->getChildItem(i);
    }
}

// Where the drop choice panel opens over the view: at the first dragged row, in column 0 (the drag
// carries the outline's selection). None when no dragged row is shown.
std::optional<QRect> panelPlace(QWidget* view)
{
    auto* outline = qobject_cast<QAbstractItemView*>(view);
    if (!outline || !outline->selectionModel())
        return std::nullopt;
    std::optional<QRect> first;
    for (const QModelIndex& index : outline->selectionModel()->selectedIndexes()) {
        if (index.column() != 0)
            continue;
        const QRect rect = outline->visualRect(index);
        if (!rect.isEmpty() && (!first || rect.top() < first->top()))
            first = rect;
    }
    return first;
}

QWidget* panelParent(QWidget* view)
{
    auto* outline = qobject_cast<QAbstractItemView*>(view);
    return outline ? outline->viewport() : view;
}

// The receiver moves the files after the drop, in its own time: the rows of those that are gone leave
// as they go; a file that is still there when the watch ends (the receiver only copied it) keeps its row.
constexpr int kMoveWatchMs = 250;
constexpr int kMoveWatchRounds = 240;

void watchMovedFiles(QStringList present, std::function<void(const QStringList&)> remove)
{
    auto check = [present, remove]() mutable {
        QStringList moved;
        for (qsizetype i = present.size() - 1; i >= 0; --i)
            if (!globalIsPathExist(present[i]))
                moved << present.takeAt(i);
        if (!moved.isEmpty())
            remove(moved);
        return present.isEmpty();
    };
    if (check())
        return;
    auto* timer = new QTimer(qApp);
    auto rounds = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, check, rounds]() mutable {
        if (check() || ++*rounds >= kMoveWatchRounds)
            timer->deleteLater();
    });
    timer->start(kMoveWatchMs);
}

Qt::DropAction runDrag(QWidget* source, ArchiveDragMimeData* data)
{
    if (!source) {
        delete data;
        return Qt::IgnoreAction;
    }
    // Folders of earlier drags whose receivers had their time go now.
    drag_folders::sweep();
    DragOutPlan plan = data->plan();
    if (plan.makesFiles() && plan.sEntries.isEmpty()) {
        globalMeasureDragSources(plan.sSources, plan.dwTotalSize, plan.iItemCount);
        data->setKnownSize(plan.dwTotalSize, plan.iItemCount);
    }
    const bool move = plan.iWay == DragExecution::move && (data->supportedActions() & Qt::MoveAction);
    // Only files that are there when the drag starts can be moved by it.
    QStringList present;
    if (move)
        for (const QString& path : plan.sSources)
            if (globalIsPathExist(path))
                present << path;
    // A receiver waits only a few seconds for the data: a large drag is made first, in front of the user.
    // The view may go while that runs (its window closed): no drag then.
    const QPointer<QWidget> sourceGuard(source);
    if (globalIsLargeDrag(plan) && (!data->prepare() || !sourceGuard)) {
        // What was made was handed to nobody: it goes at once.
        data->finish(Qt::IgnoreAction);
        delete data;
        return Qt::IgnoreAction;
    }
    const DragOutRequest request = data->request();
    const Qt::DropActions actions = data->supportedActions();
    QPointer<QDrag> drag = new QDrag(source);
    drag->setMimeData(data);
    QPointer<ArchiveDragMimeData> dataGuard(data);
    const Qt::DropAction preferred = move ? Qt::MoveAction : Qt::CopyAction;
    // The platform keeps the drag (and its data) until the receiver has read it, which may be after exec
    // returns. A stand-in receiver leaves the drag to its source view.
    const Qt::DropAction action = g_executor ? g_executor(*drag, actions, preferred) : drag->exec(actions, preferred);
    if (dataGuard)
        dataGuard->finish(action);
    if (move && action == Qt::MoveAction && request.removeMovedRows)
        watchMovedFiles(present, request.removeMovedRows);
    return action;
}

// A drag that cannot begin says why, once: rows of an archive that the pane can no longer read from
// (it went, or is no archive now) have nothing to be extracted from.
void tellDragNotBegun(const DragOutPlan& plan)
{
    OperationHost* host = ZipManager::share().host();
    if (host && !plan.sEntries.isEmpty() && plan.strArchive.isEmpty())
        host->showMessage(localizedString(QStringLiteral("msg.dragNoArchive")));
}

// Splits paths into archives and the rest, in order; an empty path goes to neither.
void separateFiles(const QStringList& sTotalFiles, QStringList& sArchiveFiles, QStringList& sNotArchiveFiles)
{
    sArchiveFiles.clear();
    sNotArchiveFiles.clear();
    for (const QString& path : sTotalFiles) {
        if (path.isEmpty())
            continue;
        if (ZipManager::isArchiveFilePackage(path))
            sArchiveFiles << path;
        else
            sNotArchiveFiles << path;
    }
}

}  // namespace

void globalConvertTableItemToFileInfo(const QList<TreeItemPtr>& items, QList<FileInfoPtr>& sSelectFiles)
{
    sSelectFiles.clear();
    // The folder taken last: the rows of its direct children are not listed again.
    const TreeItem* folder = nullptr;
    for (const TreeItemPtr& item : items) {
        if (!item || (folder && item->getParentItem().get() == folder))
            continue;
        const FileInfoPtr& info = item->getItemData();
        if (!info)
            continue;
        sSelectFiles << info;
        folder = info->isDirectory() ? item.get() : nullptr;
    }
}

void globalConvertTableItemToFile(const QList<TreeItemPtr>& items, QStringList& sSelectFiles)
{
    QList<FileInfoPtr> records;
    globalConvertTableItemToFileInfo(items, records);
    getFilesFromFileInfo(records, sSelectFiles);
}

void getFilesFromFileInfo(const QList<FileInfoPtr>& sFileInfos, QStringList& sSelectFiles)
{
    sSelectFiles.clear();
    for (const FileInfoPtr& record : sFileInfos)
        if (record)
            sSelectFiles << record->m_strFilePath;
}

void globalConvertTableItem(const QList<TreeItemPtr>& sItems, QList<TreeItemPtr>& sTreeItems)
{
    sTreeItems.clear();
    for (const TreeItemPtr& item : sItems)
        if (item)
            sTreeItems << item;
}

DragOutPlan globalDragOutPlan(const DragOutRequest& request, const DragWayConfig& sWays)
{
    DragOutPlan plan;
    plan.iWay = DragExecution::none;
    bool entries = false;
    for (const FileInfoPtr& row : request.sRows)
        entries = entries || isEntry(row);
    if (entries) {
        // Entries of the shown archive are always extracted; the ways are for files on disk.
        if (!request.sArchivePane)
            return plan;
        plan.strArchive = request.sArchivePane->shownArchivePath();
        plan.strTempTar = request.sArchivePane->shownTempTarPath();
        for (const FileInfoPtr& row : request.sRows)
            if (isEntry(row))
                plan.sEntries << row;
        if (plan.strArchive.isEmpty() || plan.sEntries.isEmpty())
            return plan;
        plan.iWay = DragExecution::extract;
        plan.dwTotalSize = getChooseFileTotalSize(plan.sEntries);
        plan.iItemCount = plan.sEntries.size();
        return plan;
    }
    QStringList paths;
    getFilesFromFileInfo(request.sRows, paths);
    plan.sSources = DragSet(paths).paths();
    plan.iWay = globalDragExecutionFor(plan.sSources, sWays);
    return plan;
}

ArchiveDragMimeData* globalOutlineView(DropPane* pane, const QAbstractItemView* sOutline,
                                       const QList<TreeItemPtr>& items)
{
    QList<FileInfoPtr> records;
    globalConvertTableItemToFileInfo(items, records);
    QList<FileInfoPtr> rows;
    for (const FileInfoPtr& row : records)
        if (!row->m_strFilePath.isEmpty())
            rows << row;
    QStringList paths;
    getFilesFromFileInfo(rows, paths);
    QStringList archives;
    QStringList others;
    separateFiles(paths, archives, others);
    if (archives.isEmpty() && others.isEmpty())
        return nullptr;
    // A folder and rows below it: the folder alone.
    QStringList kept;
    globalAnalyseExtractFileItem(rows, kept);
    // Local rows by their paths too: the workspace can show one folder under two of its folders.
    if (!isEntry(rows.first()))
        kept = globalTopLevelDragPaths(kept);
    QSet<QString> left(kept.begin(), kept.end());
    DragOutRequest request;
    for (const FileInfoPtr& row : rows)
        if (left.remove(isEntry(row) ? row->m_strFilePath : QDir::cleanPath(row->m_strFilePath)))
            request.sRows << row;
    request.sArchivePane = pane;
    request.sOutline = sOutline;
    if (pane) {
        const DropPaneRef guard(pane);
        request.removeMovedRows = [guard](const QStringList& paths) {
            if (guard)
                guard->removeRowsOfPaths(paths);
        };
    }
    DragOutPlan plan = globalDragOutPlan(request, _G_.sDragDropConfig.sAppToOutside);
    if (plan.iWay == DragExecution::none) {
        tellDragNotBegun(plan);
        return nullptr;
    }
    auto* data = new ArchiveDragMimeData(std::move(request), std::move(plan));
    if (!data->plan().sEntries.isEmpty()) {
        // Folders of the archive hold more than their rows tell: their items count for "large".
        QList<TreeItemPtr> treeItems;
        globalConvertTableItem(items, treeItems);
        QList<TreeItemPtr> chosen;
        for (const TreeItemPtr& item : treeItems)
            if (data->request().sRows.contains(item->getItemData()))
                chosen << item;
        qint64 size = 0;
        qint64 count = 0;
        measureTreeItems(chosen, size, count);
        data->setKnownSize(size, count);
    }
    return data;
}

Qt::DropAction globalOutlineView(QWidget* sSourceView, ArchiveDragMimeData* data)
{
    if (!data)
        return Qt::IgnoreAction;
    if (data->plan().iWay == DragExecution::ask) {
        DragOutRequest request = data->request();
        request.sSourceView = sSourceView;
        const QStringList files = data->plan().sSources;
        const Qt::DropActions allowed = data->supportedActions();
        delete data;
        if (const std::optional<QRect> place = panelPlace(sSourceView))
            popupDragOutPanel(request, files, allowed, panelParent(sSourceView), *place);
        return Qt::IgnoreAction;
    }
    return runDrag(sSourceView, data);
}

Qt::DropAction processDragFromAppToOutside(const DragOutRequest& request, const DragDropConfig& sDragDropConfig,
                                           Qt::DropActions allowed)
{
    DragOutPlan plan = globalDragOutPlan(request, sDragDropConfig.sAppToOutside);
    if (plan.iWay == DragExecution::none || plan.iWay == DragExecution::ask)
        return Qt::IgnoreAction;
    auto* data = new ArchiveDragMimeData(request, std::move(plan));
    data->setSupportedActions((data->supportedActions() & allowed) | (allowed & Qt::LinkAction));
    return runDrag(request.sSourceView, data);
}

void setDragExecutor(DragExecutor executor)
{
    g_executor = std::move(executor);
}

DragViewController* popupDragOutPanel(const DragOutRequest& sRequest, const QStringList& sDragFiles,
                                      Qt::DropActions allowed, QWidget* at, const QRect& rPopover)
{
    if (!at)
        return nullptr;
    auto* panel = new DragViewController(at);
    panel->setDragParameter(DragType::AppToOutside, sRequest.sArchivePane.get(), {}, sDragFiles,
                            localizedString(QStringLiteral("msg.dropPlace")));
    // Files the pane keeps where they are (its own folders) are never offered to be moved.
    panel->setDragOutRequest(sRequest, allowed);
    panel->initCtrl();
    panel->presentAt(at, rPopover);
    return panel;
}
