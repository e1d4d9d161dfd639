#include "model/tree_item.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

// Empties the child list of every item under `items`, without recursion. Items held elsewhere
// survive with empty lists; the others die here one by one, each with an empty list already.
void clearSubtrees(std::vector<TreeItemPtr> items)
{
    while (!items.empty()) {
        TreeItemPtr item = std::move(items.back());
        items.pop_back();
        for (auto& child : item->m_sChildItems)
            items.push_back(std::move(child));
        item->m_sChildItems.clear();
    }
}

// The items being let go of on this thread, while an item's destructor frees its subtree.
thread_local std::vector<TreeItemPtr>* t_dying = nullptr;

}  // namespace

TreeItem::TreeItem(FileInfoPtr sItemData)
    : m_sItemData(std::move(sItemData))
{
}

TreeItem::~TreeItem()
{
    if (m_sChildItems.empty())
        return;
    // The default destructor would release a deep chain recursively, one stack frame per level. Here
    // the first dying item of a thread lets go of the items below it one by one, and every item that
    // dies meanwhile hands its children to that loop instead. Only a dying item's own list is touched:
    // a child that someone else still holds keeps its subtree, and no thread ever changes an item
    // that another thread may reach (a tree may be freed off the thread that holds some of its items).
    std::vector<TreeItemPtr> children = m_sChildItems.take();
    if (t_dying) {
        t_dying->insert(t_dying->end(), std::make_move_iterator(children.begin()),
                        std::make_move_iterator(children.end()));
        return;
    }
    t_dying = &children;
    while (!children.empty()) {
        TreeItemPtr item = std::move(children.back());
        children.pop_back();
        item.reset();
    }
    t_dying = nullptr;
}

TreeItemPtr addChildItem(const TreeItemPtr& sParentItem, const TreeItemPtr& sItem)
{
    sItem->m_sParentItem = sParentItem;
    sParentItem->m_sChildItems.push_back(sItem);
    return sItem;
}

TreeItemPtr addChildItem(const TreeItemPtr& sParentItem, FileInfoPtr sItemData)
{
    return addChildItem(sParentItem, std::make_shared<TreeItem>(std::move(sItemData)));
}

TreeItemPtr insertChildItem(const TreeItemPtr& sParentItem, const TreeItemPtr& sBeforeItem, FileInfoPtr sItemData,
                            int& iItemIndex)
{
    auto item = std::make_shared<TreeItem>(std::move(sItemData));
    item->m_sParentItem = sParentItem;
    auto& children = sParentItem->m_sChildItems;
    const auto found = std::find(children.begin(), children.end(), sBeforeItem);
    if (found == children.end() || !sBeforeItem) {
        children.push_back(item);
        iItemIndex = int(children.size()) - 1;
    } else {
        const auto at = children.insert(found + 1, item);
        iItemIndex = int(at - children.begin());
    }
    return item;
}

TreeItemPtr insertChildItemAtLast(const TreeItemPtr& sParentItem, FileInfoPtr sItemData, int& iItemIndex)
{
    auto item = std::make_shared<TreeItem>(std::move(sItemData));
    item->m_sParentItem = sParentItem;
    sParentItem->m_sChildItems.push_back(item);
    iItemIndex = int(sParentItem->m_sChildItems.size()) - 1;
    return item;
}

std::optional<int> TreeItem::getChildItemIndex(const TreeItemPtr& sTreeItem) const
{
    const auto found = std::find(m_sChildItems.begin(), m_sChildItems.end(), sTreeItem);
    if (found == m_sChildItems.end() || !sTreeItem)
        return std::nullopt;
    return int(found - m_sChildItems.begin());
}

TreeItemPtr TreeItem::getChildItem(int iIndex) const
{
    if (iIndex < 0 || iIndex >= getChildItemCount())
        return nullptr;
    return m_sChildItems[size_t(iIndex)];
}

void TreeItem::deleteChildItem(const TreeItemPtr& sItem)
{
    const auto found = std::find(m_sChildItems.begin(), m_sChildItems.end(), sItem);
    if (found == m_sChildItems.end() || !sItem)
        return;
    TreeItemPtr removed = *found;
    removed->deleteAllChildItems();
    // Look again: a subtree that (wrongly) holds this item may have emptied this very list.
    const auto still = std::find(m_sChildItems.begin(), m_sChildItems.end(), removed);
    if (still != m_sChildItems.end())
        m_sChildItems.erase(still);
}

void TreeItem::deleteAllChildItems()
{
    if (m_sChildItems.empty())
        return;
    // The list empties only at the end.
    std::vector<TreeItemPtr> children(m_sChildItems.begin(), m_sChildItems.end());
    m_sChildItems.clear();
    clearSubtrees(std::move(children));
}
