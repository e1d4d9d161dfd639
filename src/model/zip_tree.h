#pragma once

#include "model/enumeratable.h"
#include "model/tree_item.h"

// What a tree shows.
enum class TreeType : qint64 { LocalDirectory = 0, LocalArchiveFile = 1 };

template <>
struct EnumeratableEnumType<TreeType> {
    static constexpr std::array allValues{TreeType::LocalDirectory, TreeType::LocalArchiveFile};
};

// One pane's item tree: a root without data, always present, and the items below it.
// A listing may fill a private tree on the worker; after that the tree belongs to the GUI thread.
class ZipTree {
public:
    ZipTree();

    TreeType m_iTreeType = TreeType::LocalDirectory;
    TreeItemPtr m_sRootItem;

    void setTreeType(TreeType iTreeType) { m_iTreeType = iTreeType; }
    TreeType getTreeType() const { return m_iTreeType; }
    const TreeItemPtr& getRootItem() const { return m_sRootItem; }
    void getRootItem(TreeItemPtr& sRootItem) const { sRootItem = m_sRootItem; }

    // Clears the root's subtree; the root and the tree type stay.
    void deleteAllItems();

    // The top-level ancestor of an item (the ancestor whose parent is this tree's root); null for
    // a top-level item, an item without a parent, and an item that is not in this tree.
    TreeItemPtr getSuperParentItem(const TreeItemPtr& sTreeItem) const;
};

using ZipTreePtr = std::shared_ptr<ZipTree>;
