#include "itemviews/row_removal.h"

#include "itemviews/outline_order.h"
#include "itemviews/selection_paths.h"
#include "itemviews/tree_item_model.h"

#include <QItemSelectionModel>
#include <QTreeView>

void globalOnlyRemoveItemFromTable(QTreeView* sOutlineView, TreeItemModel* sTree, const QList<TreeItemPtr>& sRemoveItems)
{
    if (!sOutlineView || !sTree || sOutlineView->model() != sTree)
        return;
    for (const TreeItemPtr& item : sRemoveItems)
        sTree->removeItem(item);  // a row that already left with its folder is no row any more: nothing
}

void globalOnlyRemoveSelectItemFromTable(QTreeView* sOutlineView, TreeItemModel* sTree)
{
    if (!sOutlineView || !sTree || sOutlineView->model() != sTree || !sOutlineView->selectionModel())
        return;
    QModelIndexList rows = sOutlineView->selectionModel()->selectedRows();
    sortInOutlineOrder(rows);
    QList<TreeItemPtr> items;
    for (const QModelIndex& index : rows)
        if (TreeItemPtr item = sTree->itemFromIndex(index))
            items.append(std::move(item));
    globalOnlyRemoveItemFromTable(sOutlineView, sTree, globalGetUserSelectItemsFromTable(items));
}
