/*
 * Checks that listing entries, each a path, a folder flag and a date, become a tree of TreeItem
 * nodes whose folders are made once and reused. Every listing case is fed both to the free
 * function addListedEntryToTree and to a ListingTreeBuilder on a fresh root, and the two trees
 * must dump to the same lines. dump flattens a tree so that whole trees compare as string vectors.
 * The other tests pin the lookups both builders rely on: finding a child by name, walking up to a
 * named ancestor, and building the folder chain of a path over items that already exist.
 */
#include "services/tree_builders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr auto kDir = OperateFileType::ArchiveSubDir;

// The tree as lines "path|kind|date" in depth-first order, two spaces per level.
std::vector<std::string> dump(const TreeItemPtr& root)
{
    // An explicit stack takes the place of recursion, and children are pushed last-first so that
    // popping visits them in their stored order, which the expected lines follow.
    std::vector<std::string> lines;
    std::vector<std::pair<TreeItemPtr, int>> stack;
    for (auto it = root->m_sChildItems.rbegin(); it != root->m_sChildItems.rend(); ++it)
        stack.emplace_back(*it, 0);
    while (!stack.empty()) {
        auto [item, depth] = stack.back();
        stack.pop_back();
        const FileInfoPtr& row = item->getItemData();
        // One line per item. For example, a file a/b/c.txt two levels down with date d1 gives "
        // a/b/c.txt|F|d1", because the text is the item's whole stored path and not just its last
        // name.
        lines.push_back(std::string(depth * 2, ' ') + row->m_strFilePath.toStdString() + "|" +
                        (row->isDirectory() ? "D" : "F") + "|" + row->m_strModifyDateTime.toStdString());
        // Top-level items must name root as their parent.
        EXPECT_EQ(item->getParentItem(), depth == 0 ? root : item->getParentItem());
        for (auto it = item->m_sChildItems.rbegin(); it != item->m_sChildItems.rend(); ++it)
            stack.emplace_back(*it, depth + 1);
    }
    return lines;
}

// One listing line as the builders receive it.
struct Entry {
    const char* path;
    bool folder;
    const char* date;
};

// what labels the case in failure output. entries are fed in order, because the first entry that
// creates a folder fixes its date. tree is the expected dump.
struct ListingCase {
    const char* what;
    std::vector<Entry> entries;
    std::vector<std::string> tree;
};

TEST(TreeBuilders, ListingsBecomeTrees)
{
    // A folder implied by a file takes that file's date, as "a|D|d1" in the first case shows, and
    // a later folder entry for the same path never replaces it.
    const ListingCase cases[] = {
        {"folders implied by files are made once and reused",
         {{"a/b/c.txt", false, "d1"}, {"a/d.txt", false, "d2"}},
         {"a|D|d1", "  a/b|D|d1", "    a/b/c.txt|F|d1", "  a/d.txt|F|d2"}},
        {"a late folder entry changes nothing and keeps the first date",
         {{"a/b/c.txt", false, "d1"}, {"a/b/", true, "d9"}, {"a/", true, "d8"}},
         {"a|D|d1", "  a/b|D|d1", "    a/b/c.txt|F|d1"}},
        {"an early folder entry gives the folder its own date",
         {{"a/", true, "d0"}, {"a/x.txt", false, "d1"}},
         {"a|D|d0", "  a/x.txt|F|d1"}},
        {"./ and / prefixes name the same folders",
         {{"./a/b/", true, "d1"}, {"/a/b/", true, "d2"}, {"a/b/f", false, "d3"}},
         {"a|D|d1", "  a/b|D|d1", "    a/b/f|F|d3"}},
        {"a top-level entry listed with ./ gets its row; one under / goes into the folder /",
         {{"./a.txt", false, "d1"}, {"b.txt", false, "d2"}, {"/c.txt", false, "d3"}},
         {"./a.txt|F|d1", "b.txt|F|d2", "/|D|d3", "  /c.txt|F|d3"}},
        {"a file and a folder of one name both get items",
         {{"x", false, "d1"}, {"x/", true, "d2"}, {"x/y", false, "d3"}},
         {"x|F|d1", "x|D|d2", "  x/y|F|d3"}},
        {"names that differ only in case or composition stay apart",
         {{"Docs/", true, "d1"}, {"docs/", true, "d2"}, {"Caf\xc3\xa9/", true, "d3"}, {"Cafe\xcc\x81/", true, "d4"}},
         {"Docs|D|d1", "docs|D|d2", "Caf\xc3\xa9|D|d3", "Cafe\xcc\x81|D|d4"}},
        {"the root folder / is one item named /",
         {{"/", true, "d1"}, {"/", true, "d2"}},
         {"/|D|d1"}},
        {"empty components do not multiply folders",
         {{"a//b/f1", false, "d1"}, {"a//b/f2", false, "d2"}},
         {"a|D|d1", "  a/b|D|d1", "    a//b/f1|F|d1", "    a//b/f2|F|d2"}},
        {"two files of one path both get rows, two folders one item",
         {{"f", false, "d1"}, {"f", false, "d2"}, {"g/", true, "d3"}, {"g", true, "d4"}},
         {"f|F|d1", "f|F|d2", "g|D|d3"}},
        {"nested folder entries one level below the last, in the spellings a listing gives",
         {{"n", true, "d1"}, {"n/m", true, "d2"}, {"n/m/.", true, "d3"}, {"n/m/o", true, "d4"},
          {"n/m/o/p.txt", false, "d5"}, {"n/m", true, "d6"}, {"n/m/o", true, "d7"}, {"./q", true, "d8"},
          {"./q/r", true, "d9"}, {"/", true, "e1"}, {"//s", true, "e2"}, {"t/", true, "e3"}, {"t//u", true, "e4"}},
         {"n|D|d1", "  n/m|D|d2", "    n/m/.|D|d3", "    n/m/o|D|d4", "      n/m/o/p.txt|F|d5", "q|D|d8",
          "  q/r|D|d9", "/|D|e1", "s|D|e2", "t|D|e3", "  t/u|D|e4"}},
        {"paths without components make nothing",
         {{"", true, "d"}, {".", true, "d"}, {"./", true, "d"}},
         {}},
    };
    // Both builders must give one tree for each listing, so a rule changed in one has to be
    // changed in the other.
    for (const ListingCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto root = std::make_shared<TreeItem>();
        for (const Entry& e : c.entries)
            addListedEntryToTree(root, QString::fromUtf8(e.path), QString::fromLatin1(e.date), e.folder, 1);
        EXPECT_EQ(dump(root), c.tree);

        auto indexedRoot = std::make_shared<TreeItem>();
        ListingTreeBuilder builder(indexedRoot);
        for (const Entry& e : c.entries)
            builder.addListedEntry(QString::fromUtf8(e.path), QString::fromLatin1(e.date), e.folder, 1);
        EXPECT_EQ(dump(indexedRoot), c.tree);
    }
}

TEST(TreeBuilders, BuilderReturnsTheDeepestFolderAndReusesItems)
{
    auto root = std::make_shared<TreeItem>();
    // The trailing "/" is dropped from the stored path, and the folder's size starts at 0.
    const TreeItemPtr b = buildParentTreeItem(root, QStringLiteral("a/b/"), kDir, QStringLiteral("d1"));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->getItemData()->m_strFilePath, QStringLiteral("a/b"));
    EXPECT_EQ(b->getItemData()->m_dwSize, 0);
    // Other spellings of the same path return the existing item without touching it: the type and
    // date checked below stay those of the first call.
    EXPECT_EQ(buildParentTreeItem(root, QStringLiteral("./a/b"), kDir, QStringLiteral("d2")), b);
    EXPECT_EQ(buildParentTreeItem(root, QStringLiteral("/a/b/"), OperateFileType::LocalDirectory, QString()), b);
    EXPECT_EQ(b->getItemData()->m_iType, kDir);
    EXPECT_EQ(b->getItemData()->m_strModifyDateTime, QStringLiteral("d1"));
    // Only "a" sits at the top, so the three calls built a single chain.
    EXPECT_EQ(root->getChildItemCount(), 1);

    const TreeItemPtr a = root->getChildItem(0);
    EXPECT_EQ(findChildTreeItem(root, QStringLiteral("a")), a);
    // Names match case-sensitively, and only among the direct children of the given item.
    EXPECT_EQ(findChildTreeItem(root, QStringLiteral("A")), nullptr);
    EXPECT_EQ(findChildTreeItem(b, QStringLiteral("a")), nullptr);
    EXPECT_EQ(findChildTreeItem(nullptr, QStringLiteral("a")), nullptr);
    // A stored path with a trailing "/" keeps its name.
    createDirectoryTreeItem(root, QStringLiteral("z/"), kDir, QString());
    EXPECT_TRUE(findChildTreeItem(root, QStringLiteral("z")));
    // Items without a row are never matched.
    addChildItem(root, std::make_shared<TreeItem>());
    EXPECT_EQ(findChildTreeItem(root, QString()), nullptr);

    // The search starts at the given item itself and walks up to the first item whose stored path
    // equals the text exactly, so "a/" finds nothing though "a" does.
    EXPECT_EQ(getParentTreeItem(b, QStringLiteral("a/b")), b);
    EXPECT_EQ(getParentTreeItem(b, QStringLiteral("a")), a);
    EXPECT_EQ(getParentTreeItem(b, QStringLiteral("a/")), nullptr);
    EXPECT_EQ(getParentTreeItem(b, QString()), nullptr);
    EXPECT_EQ(getParentTreeItem(nullptr, QStringLiteral("a")), nullptr);
}

TEST(TreeBuilders, IndexedBuilderFindsWhatTheTreeAlreadyHolds)
{
    // A tree that holds items before the listing starts: the first folder of a name is the one used,
    // file items of the name are not folders, items without a row are skipped.
    auto root = std::make_shared<TreeItem>();
    addChildItem(root, std::make_shared<TreeItem>());
    auto fileRow = std::make_shared<FileInfo>();
    fileRow->m_strFilePath = QStringLiteral("a");
    fileRow->m_iType = OperateFileType::ArchiveSubFile;
    addChildItem(root, fileRow);
    const TreeItemPtr first = createDirectoryTreeItem(root, QStringLiteral("a"), kDir, QStringLiteral("d1"));
    createDirectoryTreeItem(root, QStringLiteral("a/"), kDir, QStringLiteral("d2"));

    ListingTreeBuilder builder(root);
    EXPECT_EQ(builder.buildParentTreeItem(QStringLiteral("a"), kDir, QStringLiteral("d3")), first);
    // The builder makes folder a/b under the first folder a and returns the file item c inside it.
    const TreeItemPtr file = builder.addListedEntry(QStringLiteral("a/b/c"), QStringLiteral("d4"), false, 7);
    EXPECT_EQ(file->getParentItem()->getParentItem(), first);
    EXPECT_EQ(buildParentTreeItem(root, QStringLiteral("a/b"), kDir, QString()), file->getParentItem());
    // These are still the four items set up above, so the listing added nothing at the top level.
    EXPECT_EQ(root->getChildItemCount(), 4);

    // A folder found under another spelling of its path ("y/"): the item made below it is named as
    // the listing names it.
    createDirectoryTreeItem(root, QStringLiteral("y/"), kDir, QStringLiteral("d5"));
    ListingTreeBuilder again(root);
    again.buildParentTreeItem(QStringLiteral("y"), kDir, QStringLiteral("d6"));
    // The new folder's path joins the listing's spelling "y" with c rather than using the stored
    // "y/", which is why the free function finds it by "y/c".
    const TreeItemPtr below = again.buildParentTreeItem(QStringLiteral("y/c"), kDir, QStringLiteral("d7"));
    EXPECT_EQ(below->getItemData()->m_strFilePath, QStringLiteral("y/c"));
    EXPECT_EQ(buildParentTreeItem(root, QStringLiteral("y/c"), kDir, QString()), below);
}

}  // namespace
