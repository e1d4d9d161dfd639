/*
 * Tests the item tree used for listings. addChildItem, insertChildItem and insertChildItemAtLast
 * attach a child under a parent, either an existing TreeItem or one made from a FileInfo. TreeItem
 * and ZipTree then handle lookup, deletion, clearing and ancestor search. The tests pin insert
 * positions and the index reported back, duplicate and stranger items, parent links that do not
 * keep parents alive, and very deep chains being cleared and released.
 */
#include "model/zip_tree.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Minimal FileInfo that carries only a path, which order() reads back as the item's name.
FileInfoPtr row(const char* path)
{
    auto info = std::make_shared<FileInfo>();
    info->m_strFilePath = QString::fromLatin1(path);
    return info;
}

// A parent with five children named c0..c4.
struct FiveChildren {
    TreeItemPtr parent = std::make_shared<TreeItem>();
    // Each child pointer, kept so tests can pass the children back as arguments.
    std::vector<TreeItemPtr> kids;
    FiveChildren()
    {
        for (const char* name : {"c0", "c1", "c2", "c3", "c4"})
            kids.push_back(addChildItem(parent, row(name)));
    }
    // Children's paths joined by spaces, for example "c0 c1 new c2 c3 c4".
    QString order() const
    {
        QStringList names;
        for (const auto& child : parent->m_sChildItems)
            names << child->getItemData()->m_strFilePath;
        return names.join(QLatin1Char(' '));
    }
};

}  // namespace

TEST(Tree, NewTree)
{
    ZipTree tree;
    EXPECT_EQ(tree.getTreeType(), TreeType::LocalDirectory);
    ASSERT_TRUE(tree.getRootItem());
    EXPECT_FALSE(tree.getRootItem()->getItemData());
    EXPECT_EQ(tree.getRootItem()->getChildItemCount(), 0);
    EXPECT_FALSE(tree.getRootItem()->getParentItem());
    EXPECT_FALSE(tree.getSuperParentItem(tree.getRootItem()));
    TreeItemPtr out;
    // The out-parameter overload must hand back the same root pointer.
    tree.getRootItem(out);
    EXPECT_EQ(out, tree.getRootItem());
}

TEST(Tree, InsertGoesAfterTheGivenItem)
{
    struct Case {
        const char* name;
        int before;  // index of sBeforeItem among the children, -1 for an outside item
        int index;
        const char* order;
    };
    const Case cases[] = {
        {"after index 2", 2, 3, "c0 c1 c2 new c3 c4"},
        {"after the last", 4, 5, "c0 c1 c2 c3 c4 new"},
        {"after the first", 0, 1, "c0 new c1 c2 c3 c4"},
        {"not a child", -1, 5, "c0 c1 c2 c3 c4 new"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FiveChildren t;
        // A fresh item that is not a child: the table expects the new item at the end, index 5.
        const TreeItemPtr before = c.before >= 0 ? t.kids[size_t(c.before)] : std::make_shared<TreeItem>();
        // Starts at -7 so a call that never writes index would show.
        int index = -7;
        const TreeItemPtr added = insertChildItem(t.parent, before, row("new"), index);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(t.order(), QLatin1String(c.order));
        // The reported index must address the new child.
        EXPECT_EQ(t.parent->getChildItem(index), added);
        EXPECT_EQ(added->getParentItem(), t.parent);
    }
}

TEST(Tree, InsertIntoAnEmptyListAndAtLast)
{
    auto parent = std::make_shared<TreeItem>();
    int index = -1;
    // Even with a stranger as the anchor, an empty list takes the item at 0, and the AtLast
    // variant then reports 1.
    insertChildItem(parent, std::make_shared<TreeItem>(), row("a"), index);
    EXPECT_EQ(index, 0);
    const TreeItemPtr last = insertChildItemAtLast(parent, row("b"), index);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(last->getParentItem(), parent);
}

TEST(Tree, DuplicateChildIsFoundAtItsFirstPlace)
{
    FiveChildren t;
    addChildItem(t.parent, t.kids[1]);  // c1 now stands at 1 and at 5
    EXPECT_EQ(t.parent->getChildItemIndex(t.kids[1]), 1);
    int index = 0;
    // Inserting after the duplicated item uses its first place, 1, so the new item gets index 2.
    insertChildItem(t.parent, t.kids[1], row("new"), index);
    EXPECT_EQ(index, 2);
    // Removes only the first occurrence, leaving the appended copy of c1 at the end.
    t.parent->deleteChildItem(t.kids[1]);
    EXPECT_EQ(t.order(), QStringLiteral("c0 new c2 c3 c4 c1"));
}

TEST(Tree, ChildLookupBounds)
{
    FiveChildren t;
    EXPECT_FALSE(t.parent->getChildItem(-1));
    EXPECT_FALSE(t.parent->getChildItem(5));
    EXPECT_EQ(t.parent->getChildItem(4), t.kids[4]);
    EXPECT_FALSE(t.parent->getChildItemIndex(std::make_shared<TreeItem>()));
    EXPECT_FALSE(t.parent->getChildItemIndex(nullptr));
}

TEST(Tree, DeleteChild)
{
    FiveChildren t;
    // Gives c2 two levels below it, to see deletion empty the removed subtree.
    addChildItem(addChildItem(t.kids[2], row("grandchild")), row("deeper"));

    // An item that is not a child changes nothing, not even its own subtree.
    auto stranger = std::make_shared<TreeItem>();
    addChildItem(stranger, row("s"));
    t.parent->deleteChildItem(stranger);
    EXPECT_EQ(t.parent->getChildItemCount(), 5);
    EXPECT_EQ(stranger->getChildItemCount(), 1);

    const TreeItemPtr grandchild = t.kids[2]->getChildItem(0);
    t.parent->deleteChildItem(t.kids[2]);
    EXPECT_EQ(t.order(), QStringLiteral("c0 c1 c3 c4"));
    // The caller still holding it finds it empty and still naming its former parent.
    EXPECT_EQ(t.kids[2]->getChildItemCount(), 0);
    EXPECT_EQ(t.kids[2]->getParentItem(), t.parent);
    // The grandchild is emptied as well, so deletion clears the removed subtree level by level
    // rather than only detaching it.
    EXPECT_EQ(grandchild->getChildItemCount(), 0);
}

TEST(Tree, DeleteAllItemsEmptiesEveryLevel)
{
    ZipTree tree;
    tree.setTreeType(TreeType::LocalArchiveFile);
    const TreeItemPtr a = addChildItem(tree.getRootItem(), row("a"));
    const TreeItemPtr b = addChildItem(a, row("a/b"));
    addChildItem(b, row("a/b/c"));
    const TreeItemPtr root = tree.getRootItem();
    // Keeps the root object and the tree type; a and b, still held here, are emptied, but b keeps
    // its parent link.
    tree.deleteAllItems();
    EXPECT_EQ(tree.getRootItem(), root);
    EXPECT_EQ(tree.getTreeType(), TreeType::LocalArchiveFile);
    EXPECT_EQ(root->getChildItemCount(), 0);
    EXPECT_EQ(a->getChildItemCount(), 0);
    EXPECT_EQ(b->getChildItemCount(), 0);
    EXPECT_EQ(b->getParentItem(), a);
}

TEST(Tree, TopLevelAncestor)
{
    ZipTree tree;
    const TreeItemPtr a = addChildItem(tree.getRootItem(), row("a"));
    const TreeItemPtr b = addChildItem(a, row("a/b"));
    const TreeItemPtr c = addChildItem(b, row("a/b/c"));
    // Climbs to the child of the root on the path, not to the root itself; a top-level item has no
    // such ancestor.
    EXPECT_EQ(tree.getSuperParentItem(c), a);
    EXPECT_EQ(tree.getSuperParentItem(b), a);
    EXPECT_FALSE(tree.getSuperParentItem(a));
    EXPECT_FALSE(tree.getSuperParentItem(std::make_shared<TreeItem>()));

    ZipTree other;
    const TreeItemPtr x = addChildItem(other.getRootItem(), row("x"));
    // An item under another tree's root has no ancestor in this tree.
    EXPECT_FALSE(tree.getSuperParentItem(addChildItem(x, row("x/y"))));
}

TEST(Tree, ParentLinksAreWeak)
{
    auto child = std::make_shared<TreeItem>(row("c"));
    {
        auto parent = std::make_shared<TreeItem>();
        addChildItem(parent, child);
        EXPECT_EQ(child->getParentItem(), parent);
    }
    // Once the parent's only owner is gone, the link reads null, so the child does not keep its
    // parent alive.
    EXPECT_FALSE(child->getParentItem());
}

TEST(Tree, ItemDataSetters)
{
    auto item = std::make_shared<TreeItem>();
    EXPECT_FALSE(item->getItemData());
    const FileInfoPtr first = row("1");
    item->setItemData(first);
    EXPECT_EQ(item->getItemData(), first);
    const FileInfoPtr second = row("2");
    item->updateItemData(second);
    EXPECT_EQ(item->getItemData(), second);
}

// Hostile archives nest entries very deeply; neither clearing nor releasing may recurse.
TEST(Tree, VeryDeepChainsClearAndReleaseWithoutRecursion)
{
    constexpr int kDepth = 200'000;
    // One pass clears the tree before destroying it and the other destroys it directly, since each
    // path releases the chain.
    for (const bool clearFirst : {true, false}) {
        SCOPED_TRACE(clearFirst);
        auto tree = std::make_unique<ZipTree>();
        TreeItemPtr item = tree->getRootItem();
        std::weak_ptr<TreeItem> deepest;
        for (int i = 0; i < kDepth; ++i)
            item = addChildItem(item, row("d"));
        deepest = item;
        // Drops the local handle so only the tree owns the chain; deepest expiring then shows the
        // whole chain was freed.
        item.reset();
        if (clearFirst)
            tree->deleteAllItems();
        tree.reset();
        EXPECT_TRUE(deepest.expired());
    }
}

TEST(Tree, ReleasingKeepsSubtreesThatOthersHold)
{
    auto root = std::make_shared<TreeItem>();
    const TreeItemPtr kept = addChildItem(root, row("kept"));
    addChildItem(kept, row("kept/child"));
    // Releasing the root must not empty a subtree someone else holds: kept keeps its child, and
    // its parent link reads null.
    root.reset();
    EXPECT_EQ(kept->getChildItemCount(), 1);
    EXPECT_FALSE(kept->getParentItem());
}
