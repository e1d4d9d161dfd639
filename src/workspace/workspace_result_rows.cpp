/*
 * Adds or finds a row in the workspace outline for each finished operation result, then selects
 * those rows. Each result's cleaned destination is looked up under every top-level workspace row.
 * globalFindParentTreeItemFromTable gives the folder row that holds it, and
 * globalFindTreeItemFromTable gives a row already showing it. A new row is appended through the
 * model only when no such row exists. The collected items are turned back into model indexes,
 * selected as whole rows, and the topmost one in outline order becomes current and is scrolled to.
 */
#include "workspace/workspace_result_rows.h"

#include "itemviews/outline_order.h"
#include "itemviews/row_lookup.h"
#include "workspace/workspace_listing.h"
#include "workspace/workspace_model.h"
#include "workspace/workspace_view_controller.h"

#include <QDir>
#include <QItemSelectionModel>

void globalShowResultInWorkspaceViewTable(const QList<ResultInfo>& sResultInfo)
{
    WorkspaceViewController* pane = g_sWorkspaceViewController;
    // The model must be built on this pane's own tree, so that the indexes computed below refer to
    // the items being searched.
    if (!pane || !pane->m_sWorkspaceTree || !pane->m_model || pane->m_model->tree() != pane->m_sWorkspaceTree)
        return;
    WorkspaceModel* model = pane->m_model;
    ZipOutlineView* view = pane->m_ctrlWorkspaceTable;
    QList<TreeItemPtr> select;
    for (const ResultInfo& result : sResultInfo) {
        if (result.sSrcPaths.isEmpty() || result.strDstPath.isEmpty())
            continue;
        // Cleaning lets a destination written as "/a/b/" compare equal to a stored "/a/b".
        const QString destination = QDir::cleanPath(result.strDstPath);
        for (const TreeItemPtr& workspaceRow : pane->m_sWorkspaceTree->getRootItem()->m_sChildItems) {
            if (!workspaceRow->getItemData())
                continue;
            const QString top = workspaceRow->getItemData()->m_strFilePath;
            const TreeItemPtr folderRow = globalFindParentTreeItemFromTable(workspaceRow, top, destination);
            if (!folderRow)
                continue;
            const QModelIndex index = model->indexForItem(folderRow);
            // A collapsed folder gets no new row, so nothing is appended to a listing that is not
            // on screen.
            if (!index.isValid() || !view->isExpanded(index))
                continue;
            if (const TreeItemPtr existing = globalFindTreeItemFromTable(workspaceRow, top, destination)) {
                select.append(existing);
                continue;
            }
            auto row = std::make_shared<FileInfo>();
            row->m_strFilePath = destination;
            fillWorkspaceRow(*row);
            if (TreeItemPtr added = model->appendChildRow(index, row))
                select.append(std::move(added));
        }
    }
    if (select.isEmpty())
        return;
    QItemSelection rows;
    QModelIndex highest;
    for (const TreeItemPtr& item : select) {
        const QModelIndex index = model->indexForItem(item);
        if (!index.isValid())
            continue;
        rows.select(index, index);
        // isAboveInOutline keeps the topmost index, so scrollTo shows the first of several
        // results.
        if (!highest.isValid() || isAboveInOutline(index, highest))
            highest = index;
    }
    if (!highest.isValid())
        return;
    view->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // NoUpdate moves the current index without undoing the selection made just above.
    view->selectionModel()->setCurrentIndex(highest, QItemSelectionModel::NoUpdate);
    view->scrollTo(highest);
}
