#include "shell/selection_hooks.h"

#include "browser/archive_view_controller.h"
#include "preview/archive_preview_job.h"
#include "preview/preview_controller.h"
#include "shell/main_view.h"
#include "shell/selection_state.h"
#include "workspace/workspace_view_controller.h"

#include <QPointer>

// Rows that left a pane are taken out of what the toolbar acts on; with nothing left, its actions go off.
static void forgetRemovedItems(const QList<TreeItemPtr>& items)
{
    g_sCurSelectTableInfo.removeItem(items);
    if (!g_sCurSelectTableInfo.sSelectItems || g_sCurSelectTableInfo.sSelectItems->isEmpty())
        globalUpdateSelectTableInfoAndState(nullptr, nullptr, {});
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
}

void connectArchivePaneToPreview(ArchiveViewController* pane, MainViewController* view, PreviewController* preview)
{
    const QPointer<MainViewController> viewGuard(view);
    const QPointer<PreviewController> previewGuard(preview);
    pane->m_hooks.isPreviewCollapsed = [viewGuard] { return !viewGuard || viewGuard->isPreviewCollapsed(); };
    pane->m_hooks.previewFile = [previewGuard](const QString& strPath, OperateFileType iType, const TreeItemPtr& sItem) {
        if (previewGuard)
            previewGuard->previewFile(strPath, iType, sItem);
    };
    pane->m_hooks.clearPreview = [previewGuard] {
        if (previewGuard)
            previewGuard->clearup();
    };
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
}
