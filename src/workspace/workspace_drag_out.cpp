// The drag data of the workspace's rows.

#include "workspace/workspace_view_controller.h"

#include "dragdrop/drag_out.h"
#include "dragdrop/drag_sets.h"
#include "workspace/workspace_roots.h"

ArchiveDragMimeData* WorkspaceViewController::dragDataForItems(const QList<TreeItemPtr>& sItems) const
{
    QStringList paths;
    globalConvertTableItemToFile(sItems, paths);
    bool holdsRoot = false;
    for (const TreeItemPtr& item : sItems)
        holdsRoot = holdsRoot || (item && item->getItemData() && item->getParentItem() == m_sWorkspaceTree->getRootItem());
    // A workspace folder may also be dragged as a row of another one, or lie inside a dragged folder.
    for (const QString& dir : g_sWorkspaceDirs)
        holdsRoot = holdsRoot || globalIsDestinationInsideDragSet(paths, dir);
    ArchiveDragMimeData* data = globalOutlineView(nullptr, m_ctrlWorkspaceTable, sItems);
    if (!data)
        return nullptr;
    Qt::DropActions actions = data->supportedActions() | Qt::LinkAction;
    // The user's own workspace folders are never moved away by a drag: the receiver may copy them only.
    if (holdsRoot)
        actions &= ~Qt::MoveAction;
    data->setSupportedActions(actions);
    // What a receiver moved away leaves the workspace too.
    QPointer<WorkspaceViewController> guard(const_cast<WorkspaceViewController*>(this));
    data->setRemoveMovedRows([guard](const QStringList& paths) {
        if (guard)
            guard->removeRowsOfMovedPaths(paths);
    });
    return data;
}
