#pragma once

#include "itemviews/tree_row_cache.h"
#include "model/tree_item_rows.h"

#include <QAbstractItemModel>

#include <functional>

// The rows of an item tree as a view model: the children of a top item are the top-level rows, and each
// item's children the rows below it; an index points at its item. The archive outline and the
// workspace's folder tree answer the structure questions the same way through this; each says which
// item is the top, how many columns it has and what a row shows.
class TreeItemModel : public QAbstractItemModel, public TreeItemRows {
public:
    using QAbstractItemModel::QAbstractItemModel;

    TreeItemPtr itemFromIndex(const QModelIndex& index) const;
    // The row of an item (column 0); invalid for the top item and for items that are not below it.
    QModelIndex indexForItem(const TreeItemPtr& item) const;

    // TreeItemRows: the rows that in-place renaming reads and redraws.
    TreeItemPtr treeItemAt(const QModelIndex& index) const override { return itemFromIndex(index); }
    QModelIndex indexOfTreeItem(const TreeItemPtr& item) const override { return indexForItem(item); }

    // Takes the item's row out of the tree with everything below it; nothing for an item that is no row.
    void removeItem(const TreeItemPtr& item);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;

protected:
    // The item whose children are the top-level rows; null while there is no tree.
    virtual TreeItem* topItem() const = 0;
    // The item of a row; the top item for the invalid index.
    TreeItem* itemAt(const QModelIndex& index) const;
    // Runs `reorder`, which re-orders child lists in place, as one layout change: every persistent
    // index (selection, expansion, the current row) follows its item.
    void reorderRows(const std::function<void()>& reorder);

    // Takes out every row below the item (at `parent`), forgetting what the model kept of them.
    void removeChildRows(const QModelIndex& parent, TreeItem* item);
    // Forgets what the model keeps of each item below this one, which are about to be freed (a later
    // item may get the same address).
    void forgetDescendants(const TreeItem* item);
    // What the model keeps of one item (read marks, reads under way), dropped before the item is freed.
    virtual void forgetItem(const TreeItem* /*item*/) {}
    // False when the model keeps nothing of any item, so that freeing a large tree needs no walk.
    virtual bool remembersItems() const { return true; }

    TreeRowCache m_rowCache;
};
