#include "shell/selection_hooks.h"

#include "browser/archive_view_controller.h"
#include "preview/archive_preview_job.h"
#include "preview/preview_controller.h"
#include "shell/main_view.h"
#include "shell/selection_state.h"
#include "workspace/workspace_view_controller.h"

#include <QItemSelectionModel>
#include <QPointer>
#include <QTimer>

// Rows that left a pane are taken out of what the toolbar acts on; with nothing left, its actions go off.
static void forgetRemovedItems(const QList<TreeItemPtr>& items)
{
    g_sCurSelectTableInfo.removeItem(items);
    if (!g_sCurSelectTableInfo.sSelectItems || g_sCurSelectTableInfo.sSelectItems->isEmpty())
        globalUpdateSelectTableInfoAndState(nullptr, nullptr, {});
}

// A selected row that itself changed (renamed, and so maybe of another kind) is told to the toolbar again,
// whichever pane holds it, once per turn of the event loop however many changes came.
static void followSelectedRowChanges(QAbstractItemView* outline)
{
    auto* retell = new QTimer(outline);
    retell->setSingleShot(true);
    retell->setInterval(0);
    QObject::connect(retell, &QTimer::timeout, outline, [outline] {
        const UserSelectTableInfo& s = g_sCurSelectTableInfo;
        if (s.sOutlineView != outline || !s.sSelectItems || s.sSelectItems->isEmpty())
            return;
        const QList<TreeItemPtr> items = *s.sSelectItems;
        globalUpdateSelectTableInfoAndState(s.sViewController, outline, items);
    });
    QObject::connect(outline->model(), &QAbstractItemModel::dataChanged, retell,
                     [outline, retell](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                         if (g_sCurSelectTableInfo.sOutlineView != outline)
                             return;
                         // By the selection's ranges, not row by row: a change can span every row of a
                         // large archive.
                         for (const QItemSelectionRange& range : outline->selectionModel()->selection())
                             if (range.parent() == topLeft.parent() && range.top() <= bottomRight.row()
                                 && range.bottom() >= topLeft.row()) {
                                 retell->start();
                                 return;
                             }
                     });
}

void connectArchivePaneToToolbar(ArchiveViewController* pane)
{
    const QPointer<ArchiveViewController> guard(pane);
    pane->m_hooks.selectionChanged = [guard](const QList<TreeItemPtr>& items) {
        if (guard)
            globalUpdateSelectTableInfoAndState(guard, guard->m_ctrlArchiveTable, items);
    };
    pane->m_hooks.rowSelectionChanged = [guard](const QList<TreeItemPtr>& rows) {
        if (guard)
            globalUpdateSelectTableInfoAndStateFromRows(guard, guard->m_ctrlArchiveTable, rows);
    };
    pane->m_hooks.ownsToolbarSelection = [guard] {
        const UserSelectTableInfo& s = g_sCurSelectTableInfo;
        return guard && ((s.sViewController && s.sViewController == guard.data())
                         || (s.sOutlineView && s.sOutlineView == guard->m_ctrlArchiveTable));
    };
    pane->m_hooks.itemsRemoved = &forgetRemovedItems;
    followSelectedRowChanges(pane->m_ctrlArchiveTable);
}

void connectArchivePaneToPreview(ArchiveViewController* pane, MainViewController* view, PreviewController* preview)
{
    const QPointer<MainViewController> viewGuard(view);
    const QPointer<PreviewController> previewGuard(preview);
    pane->m_hooks.isPreviewCollapsed = [viewGuard] { return !viewGuard || viewGuard->isPreviewCollapsed(); };
    pane->m_hooks.previewFile = [previewGuard](const QString& strPath, OperateFileType iType, const TreeItemPtr& sItem,
                                               bool bAskPassword) {
        if (previewGuard)
            previewGuard->previewFile(strPath, iType, sItem, bAskPassword);
    };
    pane->m_hooks.clearPreview = [previewGuard] {
        if (previewGuard)
            previewGuard->clearup();
    };
    pane->m_hooks.previewNotice = [previewGuard](const QString& strPath, const QString& strText) {
        if (previewGuard)
            previewGuard->showNotice(strPath, strText);
    };
    // A copy of an entry goes out only from the archive as it is on disk.
    const QPointer<ArchiveViewController> paneGuard(pane);
    if (preview) {
        preview->mayHandOut = [paneGuard](const QString& strPath, std::function<void(const QString&)> again) {
            return !paneGuard || paneGuard->mayHandOutPreviewedFile(strPath, std::move(again));
        };
        // A copy read out of the archive is handed out as one that outlives the pane's copies.
        preview->shareFile = &ArchiveViewController::shareFile;
        // An archive's table stands for every file it was read from.
        QObject::connect(preview, &PreviewController::archiveListed, pane, &ArchiveViewController::previewedArchiveListed);
    }
    // Opened again, the preview shows what is selected now: out of sight it followed nothing.
    if (view)
        QObject::connect(view, &MainViewController::sidebarStateChanged, pane, [paneGuard](int segment, bool shown) {
            if (paneGuard && segment == 1 && shown)
                paneGuard->previewSelection();
        });
    // An archive the user opens does not wait for, nor get refused by, the preview's listing.
    pane->m_hooks.makeWayForOpen = [](std::function<void()> then) { return stopArchivePreviewJob(std::move(then)); };
}

void connectWorkspacePaneToToolbar(WorkspaceViewController* pane)
{
    const QPointer<WorkspaceViewController> guard(pane);
    pane->m_hooks.rowSelectionChanged = [guard](const QList<TreeItemPtr>& rows) {
        if (guard)
            globalUpdateSelectTableInfoAndStateFromRows(guard, guard->m_ctrlWorkspaceTable, rows);
    };
    pane->m_hooks.ownsToolbarSelection = [guard] {
        const UserSelectTableInfo& s = g_sCurSelectTableInfo;
        return guard && ((s.sViewController && s.sViewController == guard.data())
                         || (s.sOutlineView && s.sOutlineView == guard->m_ctrlWorkspaceTable));
    };
    pane->m_hooks.itemsRemoved = &forgetRemovedItems;
    followSelectedRowChanges(pane->m_ctrlWorkspaceTable);
}
