/*
 * Keeps one pane's data-less root item and walks parent links upward to find which top-level item
 * an item lies under.
 */
#include "model/zip_tree.h"

ZipTree::ZipTree()
    : m_sRootItem(std::make_shared<TreeItem>())
{
}

void ZipTree::deleteAllItems()
{
    m_sRootItem->deleteAllChildItems();
}

TreeItemPtr ZipTree::getSuperParentItem(const TreeItemPtr& sTreeItem) const
{
    if (!sTreeItem)
        return nullptr;
    TreeItemPtr p = sTreeItem->getParentItem();
    if (!p || p == m_sRootItem)
        return nullptr;
    while (p) {
        TreeItemPtr parent = p->getParentItem();
        // For root, A, B, C chained downward, C's walk moves from B to A and returns A.
        if (parent == m_sRootItem)
            return p;
        p = std::move(parent);
    }
    return nullptr;
}
