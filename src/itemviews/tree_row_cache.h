#pragma once

#include "model/tree_item.h"

#include <QHash>
#include <QSet>

// Where each child sits among its parent's children, for the models that show an item tree. Items hold
// no row of their own, and a folder may hold 100,000 children: each parent's list is searched once, when
// a row is first asked for, and kept until the caller says the list changed.
class TreeRowCache {
public:
    // The child's row under the parent; -1 when it is not among the parent's children.
    int rowOf(const TreeItem* parent, const TreeItem* child) const
    {
        if (!m_rowsOf.contains(parent)) {
            const auto& children = parent->m_sChildItems;
            for (int i = 0; i < int(children.size()); ++i)
                m_rows.insert(children[size_t(i)].get(), i);
            m_rowsOf.insert(parent);
        }
        return m_rows.value(child, -1);
    }

    // The owning pointer of an item known by its address (a model index's internal pointer); null when
    // the item is no longer among its parent's children.
    TreeItemPtr sharedItem(const TreeItem* item) const
    {
        const TreeItemPtr parent = item->getParentItem();
        const int row = parent ? rowOf(parent.get(), item) : -1;
        if (row < 0 || size_t(row) >= parent->m_sChildItems.size() || parent->m_sChildItems[size_t(row)].get() != item)
            return nullptr;
        return parent->m_sChildItems[size_t(row)];
    }

    // The parent's children changed (appended, inserted, removed, re-ordered).
    void forgetParent(const TreeItem* parent) const { m_rowsOf.remove(parent); }
    // Any list may have changed.
    void clear() const
    {
        m_rows.clear();
        m_rowsOf.clear();
    }

private:
    mutable QHash<const TreeItem*, int> m_rows;
    mutable QSet<const TreeItem*> m_rowsOf;
};
