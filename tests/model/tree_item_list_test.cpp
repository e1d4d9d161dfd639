/*
 * Exercises TreeItemList as a vector of shared TreeItem pointers. It covers iteration, the
 * iterators returned by insert and erase, and copies that stay independent. take and clear are
 * expected to leave the capacity at zero rather than keep the allocation.
 */
#include "model/tree_item.h"

#include <gtest/gtest.h>

namespace {

// Flattens a list to raw pointers so a whole order compares in one assertion.
std::vector<TreeItem*> contents(const TreeItemList& list)
{
    std::vector<TreeItem*> out;
    for (const TreeItemPtr& item : list)
        out.push_back(item.get());
    return out;
}

}  // namespace

TEST(TreeItemList, BehavesAsAVectorAndHoldsNoRoomWhenEmpty)
{
    const auto a = std::make_shared<TreeItem>();
    const auto b = std::make_shared<TreeItem>();
    const auto c = std::make_shared<TreeItem>();

    TreeItemList list;
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.begin(), list.end());
    EXPECT_EQ(list.rbegin(), list.rend());
    EXPECT_EQ(list.capacity(), 0u);

    list.push_back(a);
    list.push_back(c);
    // Inserting at begin() + 1 puts b between a and c, and the returned iterator points at b.
    const auto inserted = list.insert(list.begin() + 1, b);
    EXPECT_EQ(inserted->get(), b.get());
    EXPECT_EQ(contents(list), (std::vector<TreeItem*>{a.get(), b.get(), c.get()}));
    EXPECT_EQ(list.rbegin()->get(), c.get());

    // A copy is a list of its own.
    TreeItemList copy = list;
    const auto next = list.erase(list.begin());
    EXPECT_EQ(next->get(), b.get());
    EXPECT_EQ(contents(list), (std::vector<TreeItem*>{b.get(), c.get()}));
    EXPECT_EQ(contents(copy), (std::vector<TreeItem*>{a.get(), b.get(), c.get()}));

    // take hands over all three items and leaves copy empty with no allocation.
    const std::vector<TreeItemPtr> taken = copy.take();
    EXPECT_EQ(taken.size(), 3u);
    EXPECT_TRUE(copy.empty());
    EXPECT_EQ(copy.capacity(), 0u);

    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.capacity(), 0u);
    // Only the taken vector and the names here hold the items now.
    EXPECT_EQ(a.use_count(), 2);
}
