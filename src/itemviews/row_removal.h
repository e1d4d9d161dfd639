#pragma once

// Rows out of a pane without touching what they show.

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
