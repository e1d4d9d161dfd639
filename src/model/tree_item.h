#pragma once

#include "model/file_info.h"
#include "model/tree_item_list.h"

#include <memory>
#include <optional>

// One node of an item tree. It owns its children; its parent link is weak and never keeps the
// parent alive. Items are compared by identity everywhere. Every item made with data carries a
// FileInfo row; a tree's root carries none.
//
// Archives can nest entries tens of thousands of levels deep, so nothing here recurses over
// depth: clearing a subtree and destroying an item both walk with an explicit stack.
//
// A listing makes one item per entry, so an item is kept small: it holds no link to itself, and
// the functions that give an item a parent (below the class) take the parent's pointer.
class TreeItem {
public:
    TreeItem() = default;
    explicit TreeItem(FileInfoPtr sItemData);
    ~TreeItem();
    TreeItem(const TreeItem&) = delete;
    TreeItem& operator=(const TreeItem&) = delete;

    FileInfoPtr m_sItemData;
    // Held strongly; the browser sorts this list in place.
    TreeItemList m_sChildItems;
    std::weak_ptr<TreeItem> m_sParentItem;

    void setItemData(FileInfoPtr sItemData) { m_sItemData = std::move(sItemData); }
    const FileInfoPtr& getItemData() const { return m_sItemData; }
    void updateItemData(FileInfoPtr sItemData) { m_sItemData = std::move(sItemData); }
    void setParentItem(const TreeItemPtr& sParentItem) { m_sParentItem = sParentItem; }
    TreeItemPtr getParentItem() const { return m_sParentItem.lock(); }

    std::optional<int> getChildItemIndex(const TreeItemPtr& sTreeItem) const;
    // The child at the index, or null when the index is outside the list.
    TreeItemPtr getChildItem(int iIndex) const;
    int getChildItemCount() const { return int(m_sChildItems.size()); }

    // Removes the first child identical to sItem after clearing its subtree. The removed item
    // keeps its parent link.
    void deleteChildItem(const TreeItemPtr& sItem);
    // Empties every child list of the subtree, to any depth; parent links stay as they were.
    void deleteAllChildItems();
};

// Makes `sParentItem` the parent of `sItem` and appends it. It does not check whether the item
// already sits in this or another child list.
TreeItemPtr addChildItem(const TreeItemPtr& sParentItem, const TreeItemPtr& sItem);
TreeItemPtr addChildItem(const TreeItemPtr& sParentItem, FileInfoPtr sItemData);
// Inserts a new item right AFTER the first child of `sParentItem` identical to sBeforeItem, or at
// the end when there is none; iItemIndex receives the new item's index.
TreeItemPtr insertChildItem(const TreeItemPtr& sParentItem, const TreeItemPtr& sBeforeItem, FileInfoPtr sItemData,
                            int& iItemIndex);
TreeItemPtr insertChildItemAtLast(const TreeItemPtr& sParentItem, FileInfoPtr sItemData, int& iItemIndex);
