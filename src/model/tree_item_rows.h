#pragma once

#include "model/tree_item.h"

#include <QModelIndex>

// A view model whose rows are the items of an item tree (the archive pane's outline, the workspace's
// folder tree). Code that changes a row's record in place (a rename, a new comment) finds the row and
// has it drawn again through this, whichever pane shows it.
class TreeItemRows {
public:
    virtual ~TreeItemRows() = default;
    virtual TreeItemPtr treeItemAt(const QModelIndex& index) const = 0;
    virtual QModelIndex indexOfTreeItem(const TreeItemPtr& item) const = 0;
    // The row shows its record again (name, kind, icon, comment).
    virtual void reloadTreeItem(const TreeItemPtr& item) = 0;
};
