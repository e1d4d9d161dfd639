#pragma once

#include "itemviews/tree_row_cache.h"
#include "model/tree_item_rows.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The rows of an item tree as a view model: the children of a top item are the top-level rows, and each
// item's children the rows below it; an index points at its item. The archive outline and the
// workspace's folder tree answer the structure questions the same way through this; each says which
// item is the top, how many columns it has and what a row shows.
class TreeItemModel : public QAbstractItemModel, public TreeItemRows {
public:
    explicit TreeItemModel(QObject* parent = nullptr);
    ~TreeItemModel() override;

    TreeItemPtr itemFromIndex(const QModelIndex& index) const;
    // The row of an item (column 0); invalid for the top item and for items that are not below it.
    QModelIndex indexForItem(const TreeItemPtr& item) const;

    // TreeItemRows: the rows that in-place renaming reads and redraws.
    TreeItemPtr treeItemAt(const QModelIndex& index) const override { return itemFromIndex(index); }
    QModelIndex indexOfTreeItem(const TreeItemPtr& item) const override { return indexForItem(item); }

    // Takes the item's row out of the tree with everything below it, at the row childIndexEx gives it;
    // nothing for an item that is no row (outside the top level, or already taken with its folder).
    void removeItem(const TreeItemPtr& item);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;

    // Rows of a merge (below) are still going in.
    bool isMerging() const { return !m_merges.empty(); }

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
    // A row kept by a read again (mergeChildRows) takes over what the model keeps of the new read's item
    // for it (`fresh`, freed right after), such as the answer for its expand arrow.
    virtual void takeOverItem(const TreeItem* /*kept*/, const TreeItem* fresh) { forgetItem(fresh); }
    // False when the model keeps nothing of any item, so that freeing a large tree needs no walk.
    virtual bool remembersItems() const { return true; }

    // The row of an item, or the invalid index for the top item; false for an item that is no row.
    bool locateItem(const TreeItemPtr& item, QModelIndex& index) const;

    // Brings the rows under `parent` (a row or the top item) in line with `fresh`, a new read of the same
    // folder in display order, without a reset: rows whose path is gone are taken out, rows that stay
    // (same path, same kind) keep their item, and with it their selection, expansion and the rows below
    // them, and take the new details and order; the rows shown are looked up in the new read, and new
    // rows go in at their places (a run of at most a thousand per step), on as many turns of the event
    // loop as they need, so that no step holds the GUI thread long. `done` runs once every row is in. A newer merge under the same parent drops what is
    // left of an older one; a reset must drop them all (dropMerges).
    // `freshAt`, when given, is indexRowPaths of `fresh`, made where the rows were read so that the GUI
    // thread does not hash every path of a large folder.
    void mergeChildRows(const TreeItemPtr& parent, std::vector<TreeItemPtr> fresh, std::function<void()> done = {},
                        std::optional<QHash<QString, size_t>> freshAt = std::nullopt);
    // Each row's path with its place among the rows, as a merge looks rows up. Safe on any thread.
    static QHash<QString, size_t> indexRowPaths(const std::vector<TreeItemPtr>& rows);
    void dropMerges();

    TreeRowCache m_rowCache;

private:
    struct RowMerge;
    // Matches, settles and puts in rows of the merge until the turn's share of time is used; true once
    // every row is in.
    bool advanceMerge(const std::shared_ptr<RowMerge>& merge, const QElapsedTimer& clock);
    // Looks the rows shown up among the new read, a piece at a time; true once all are matched.
    bool matchShownRows(RowMerge& merge, const QElapsedTimer& clock);
    // Takes out the rows shown that are gone and puts those that stay in the new order.
    void settleShownRows(RowMerge& merge);
    bool insertNextRun(RowMerge& merge);
    void finishMerge(const std::shared_ptr<RowMerge>& merge);
    void scheduleMerges();
    void forgetUnplacedRows(RowMerge& merge);
    void dropMergeOf(const TreeItem* parent);

    std::vector<std::shared_ptr<RowMerge>> m_merges;
    bool m_mergeScheduled = false;
};
