#pragma once

// Rows out of a pane without touching what they show.

class QTreeView;
class TreeItemModel;

// Takes the selected rows of the view (from the top down; rows inside a taken folder go with it) out
// of the model's tree and out of the view. The files stay where they are; nothing else is told: no
// selection hook, no toolbar, no sound. Nothing when the view does not show this model.
void globalOnlyRemoveSelectItemFromTable(QTreeView* sOutlineView, TreeItemModel* sTree);
