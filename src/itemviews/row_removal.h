#pragma once

// Rows out of a pane without touching what they show.

#include "itemviews/trash_refusals.h"
#include "model/tree_item.h"

#include <QList>

class QTreeView;
class TreeItemModel;

// Takes the given items, in order, out of the model's tree and their rows out of the view, each at the
// place it has just before it goes (a row that already left with its folder is passed over). The
// files stay where they are; nothing else is told. Nothing when the view does not show this model.
void globalOnlyRemoveItemFromTable(QTreeView* sOutlineView, TreeItemModel* sTree, const QList<TreeItemPtr>& sRemoveItems);

// Takes the selected rows of the view (from the top down; rows inside a taken folder go with it) out
// of the model's tree and out of the view. The files stay where they are; nothing else is told: no
// selection hook, no toolbar, no sound. Nothing when the view does not show this model.
void globalOnlyRemoveSelectItemFromTable(QTreeView* sOutlineView, TreeItemModel* sTree);

// Moves the items' files to the Trash and removes the rows of those that went. A row whose file is
// already gone is removed too, without counting as moved; a row no longer in the tree is left alone.
// The removed rows are put in sSuccessRemoveItems, and what the Trash refused, with why, in sRefusals
// (when given). Plays the trash sound once when any went and bEnableSound. True when any went (also for
// an empty list).
bool globalMoveToTrashOfSelectItem(TreeItemModel* sModel, const QList<TreeItemPtr>& sRemoveItems,
                                   QList<TreeItemPtr>& sSuccessRemoveItems, bool bEnableSound = true,
                                   QList<TrashRefusal>* sRefusals = nullptr);
