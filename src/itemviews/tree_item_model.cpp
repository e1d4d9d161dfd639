/*
 * Provides the QAbstractItemModel side of the item tree. Each index carries its TreeItem's raw
 * pointer, and an invalid index stands for the top item. Row numbers come from m_rowCache, which
 * each structural change clears so rows are computed again. Removals and reordering use Qt's
 * begin/end and layout signals, and items are forgotten while they are still reachable in the
 * tree.
 */
#include "itemviews/tree_item_model.h"

#include "itemviews/outline_view.h"

#include <vector>

TreeItem* TreeItemModel::itemAt(const QModelIndex& index) const
{
    // Mapping the invalid index to the top item lets index() and rowCount() treat the root like
    // any other parent.
    return index.isValid() ? static_cast<TreeItem*>(index.internalPointer()) : topItem();
}

TreeItemPtr TreeItemModel::itemFromIndex(const QModelIndex& index) const
{
    if (!index.isValid())
        return nullptr;
    // The raw pointer in the index is turned back into an owning pointer through the row cache.
    return m_rowCache.sharedItem(static_cast<TreeItem*>(index.internalPointer()));
}

QModelIndex TreeItemModel::indexForItem(const TreeItemPtr& item) const
{
    const TreeItem* top = topItem();
    if (!item || !top || item.get() == top)
        return {};
    // The item must lie below the top level.
    for (TreeItemPtr up = item->getParentItem(); up.get() != top; up = up->getParentItem())
        if (!up)
            return {};
    // A row of -1 from the cache, meaning the item was not found under its parent, yields an
    // invalid index rather than a wrong one.
    const int row = m_rowCache.rowOf(item->getParentItem().get(), item.get());
    return row < 0 ? QModelIndex() : createIndex(row, 0, item.get());
}

QModelIndex TreeItemModel::index(int row, int column, const QModelIndex& parent) const
{
    // No columns below a cell of another column than the first.
    if (row < 0 || column < 0 || column >= columnCount(parent))
        return {};
    // Every column of a row carries the same item pointer; only the row picks the child.
    const TreeItem* p = itemAt(parent);
    if (!p || row >= int(p->m_sChildItems.size()))
        return {};
    return createIndex(row, column, p->m_sChildItems[size_t(row)].get());
}

QModelIndex TreeItemModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    // A row directly under the top item has the invalid index as its parent.
    const TreeItemPtr parent = static_cast<TreeItem*>(child.internalPointer())->getParentItem();
    if (!parent || parent.get() == topItem())
        return {};
    const TreeItemPtr grand = parent->getParentItem();
    if (!grand)
        return {};
    // The parent index is always made in column 0, where children hang.
    const int row = m_rowCache.rowOf(grand.get(), parent.get());
    return row < 0 ? QModelIndex() : createIndex(row, 0, parent.get());
}

int TreeItemModel::rowCount(const QModelIndex& parent) const
{
    // Only cells in column 0 have children.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const TreeItem* item = itemAt(parent);
    return item ? int(item->m_sChildItems.size()) : 0;
}

void TreeItemModel::reorderRows(const std::function<void()>& reorder)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes are captured together with their items before the rows move, because
    // afterwards the old row numbers no longer lead to the same items.
    const QModelIndexList before = persistentIndexList();
    std::vector<TreeItem*> items;
    items.reserve(size_t(before.size()));
    for (const QModelIndex& index : before)
        items.push_back(static_cast<TreeItem*>(index.internalPointer()));
    reorder();
    // The cache is cleared before the lookups below; stale entries would map items to their old
    // rows.
    m_rowCache.clear();
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        TreeItem* item = items[size_t(i)];
        const TreeItemPtr parent = item->getParentItem();
        // An item that lost its parent during the reorder gets an invalid index. The others keep
        // their column at their new row.
        const int row = parent ? m_rowCache.rowOf(parent.get(), item) : -1;
        after.append(row < 0 ? QModelIndex() : createIndex(row, before[i].column(), item));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TreeItemModel::removeItem(const TreeItemPtr& item)
{
    // The row comes from the tree itself: the item's place among its parent's children. An item that
    // already left with its folder has none.
    const int row = childIndexEx(item);
    if (row < 0)
        return;
    const TreeItemPtr parent = item->getParentItem();
    QModelIndex at;
    // The parent must be the top item or have an index of its own; otherwise nothing is removed
    // and no signal is sent.
    if (!locateItem(parent, at))
        return;
    beginRemoveRows(at, row, row);
    // Items are forgotten before deleteChildItem, while the item and its children can still be
    // reached.
    forgetDescendants(item.get());
    forgetItem(item.get());
    parent->deleteChildItem(item);
    // The cache is cleared before endRemoveRows, so views that ask for rows on that signal get
    // fresh numbers.
    m_rowCache.clear();
    endRemoveRows();
}

void TreeItemModel::removeChildRows(const QModelIndex& parent, TreeItem* item)
{
    // Without this guard an empty folder would announce the range 0 to -1.
    if (item->m_sChildItems.empty())
        return;
    beginRemoveRows(parent, 0, int(item->m_sChildItems.size()) - 1);
    forgetDescendants(item);
    item->deleteAllChildItems();
    m_rowCache.clear();
    endRemoveRows();
}

void TreeItemModel::forgetDescendants(const TreeItem* item)
{
    // When the model keeps no memory of items, the walk is skipped entirely.
    if (!remembersItems())
        return;
    // Explicit stack: archive trees can be very deep.
    std::vector<const TreeItem*> pending{item};
    // Only descendants are forgotten, not the starting item; removeItem forgets that one itself.
    while (!pending.empty()) {
        const TreeItem* at = pending.back();
        pending.pop_back();
        for (const TreeItemPtr& child : at->m_sChildItems) {
            forgetItem(child.get());
            // Rows without children are forgotten but not pushed, which keeps the stack to folders
            // only.
            if (!child->m_sChildItems.empty())
                pending.push_back(child.get());
        }
    }
}
