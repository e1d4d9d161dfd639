#include "itemviews/row_removal.h"

#include "itemviews/outline_order.h"
#include "itemviews/selection_paths.h"
#include "itemviews/tree_item_model.h"
#include "services/app_sound.h"
#include "services/file_queries.h"
#include "services/file_removal.h"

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

bool globalMoveToTrashOfSelectItem(TreeItemModel* sModel, const QList<TreeItemPtr>& sRemoveItems,
                                   QList<TreeItemPtr>& sSuccessRemoveItems, bool bEnableSound,
                                   QList<TrashRefusal>* sRefusals)
{
    sSuccessRemoveItems.clear();
    if (sRemoveItems.isEmpty())
        return true;
    bool moved = false;
    for (const TreeItemPtr& item : sRemoveItems) {
        if (!item || !item->getItemData())
            continue;
        // A row that already left the tree (taken with a folder before it) stands for nothing any more.
        if (sModel && !sModel->indexForItem(item).isValid())
            continue;
        // A file that is already gone was not moved by us and is not counted; its row goes all the same,
        // since it shows nothing that is there.
        const QString& path = item->getItemData()->m_strFilePath;
        if (globalIsPathExist(path)) {
            QString reason;
            if (!globalMoveToTrash(path, &reason)) {
                if (sRefusals)
                    sRefusals->append({path, reason});
                continue;
            }
            moved = true;
        }
        sSuccessRemoveItems.append(item);
        if (sModel)
            sModel->removeItem(item);
    }
    if (moved && bEnableSound)
        APPSound::playTrashSound();
    return moved;
}
