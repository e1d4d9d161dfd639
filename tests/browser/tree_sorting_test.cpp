/*
 * Checks the name comparison behind ordering, and the sorting of tree items by key and direction.
 * The two helpers build a parent from rows in a given order and read its children back as file
 * paths. Each table case is sorted, then sorted the other way and back, to show the result does
 * not depend on the order it started from. Further tests contrast sorting only the children with
 * sorting every level, run a chain 100000 levels deep, and sort local rows by kind and by listing
 * dates.
 */
#include "itemviews/name_order.h"
#include "itemviews/tree_sorting.h"
#include "browser_fixtures.h"

#include <gtest/gtest.h>

#include <clocale>

using namespace browser_test;

namespace {

// Reads the direct children in their current order, by file path, so a test can compare the order
// a sort left.
QStringList namesOf(const TreeItemPtr& parent)
{
    QStringList out;
    for (const auto& c : parent->m_sChildItems)
        out << c->getItemData()->m_strFilePath;
    return out;
}

// Adds the rows as children in the given order; this unsorted order is the input of each sorting
// case.
TreeItemPtr parentWith(const std::vector<FileInfoPtr>& rows)
{
    auto root = std::make_shared<TreeItem>();
    for (const auto& r : rows)
        addChildItem(root, r);
    return root;
}

}  // namespace

TEST(NameOrder, NumbersAsNumbersCaseIgnoredWithoutLocale)
{
    // The C locale must not change the order.
    std::setlocale(LC_ALL, "C");
    // expected is the sign of compareNamesForOrder(a, b): "file10" vs "file9" gives 1 because 10
    // and 9 are compared as numbers, "x1y" vs "x01y" gives 0 because leading zeros do not count,
    // and a 21-digit run still beats 99.
    struct Case { const char* a; const char* b; int expected; };
    const Case cases[] = {
        {"file1", "File2", -1},  {"File2", "file10", -1}, {"file10", "file9", 1},
        {"a", "B", -1},          {"B", "a", 1},           {"x1y", "x01y", 0},
        {"2", "a", -1},          {"abc", "abd", -1},      {"a100000000000000000000", "a99", 1},
        {"Ärger", "ärger", 0},   {"a", "a", 0},           {"", "a", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(compareNamesForOrder(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.expected);
        // The swapped pair must give the negated result, so each case also checks that the
        // comparison is antisymmetric.
        EXPECT_EQ(compareNamesForOrder(QString::fromUtf8(c.b), QString::fromUtf8(c.a)), -c.expected);
    }
}

TEST(TreeSorting, OrdersByKeyAndDirection)
{
    using T = OperateFileType;
    struct Case {
        const char* what;
        SortBy by;
        SortWay way;
        std::vector<FileInfoPtr> rows;
        QStringList expected;
    };
    // The size and kind cases show that folders are not reversed by a descending sort under size,
    // but are under kind; the last case shows that names comparing equal still get a fixed order,
    // with "A" ahead of "a".
    const std::vector<Case> cases = {
        {"name interleaves folders and files", SortBy::name, SortWay::ascend,
         {row("b", T::ArchiveSubDir), row("a.txt", T::ArchiveSubFile), row("c", T::ArchiveSubDir)},
         {"a.txt", "b", "c"}},
        {"numbers in names", SortBy::name, SortWay::ascend,
         {row("file10", T::ArchiveSubFile), row("File2", T::ArchiveSubFile), row("file1", T::ArchiveSubFile)},
         {"file1", "File2", "file10"}},
        {"addTime sorts by name in a tree", SortBy::addTime, SortWay::descend,
         {row("a", T::ArchiveSubFile), row("c", T::ArchiveSubFile), row("b", T::ArchiveSubFile)},
         {"c", "b", "a"}},
        {"path sorts by name", SortBy::path, SortWay::ascend,
         {row("d/z", T::ArchiveSubFile), row("a/y", T::ArchiveSubFile)},
         {"a/y", "d/z"}},
        {"size ascending: folders by name, then small to large", SortBy::size, SortWay::ascend,
         {row("z", T::ArchiveSubDir), row("ten", T::ArchiveSubFile, 10), row("a", T::ArchiveSubDir),
          row("five", T::ArchiveSubFile, 5)},
         {"a", "z", "five", "ten"}},
        {"size descending: large to small, then folders still A to Z", SortBy::size, SortWay::descend,
         {row("z", T::ArchiveSubDir), row("ten", T::ArchiveSubFile, 10), row("a", T::ArchiveSubDir),
          row("five", T::ArchiveSubFile, 5)},
         {"ten", "five", "a", "z"}},
        {"equal sizes fall back to the name", SortBy::size, SortWay::descend,
         {row("b", T::ArchiveSubFile, 3), row("a", T::ArchiveSubFile, 3)},
         {"a", "b"}},
        {"kind ascending: folders first, files by identifier", SortBy::kind, SortWay::ascend,
         {row("z.txt", T::ArchiveSubFile), row("b", T::ArchiveSubDir), row("noext", T::ArchiveSubFile),
          row("a", T::ArchiveSubDir), row("p.png", T::ArchiveSubFile)},
         {"a", "b", "noext", "p.png", "z.txt"}},
        {"kind descending: folders still first, Z to A", SortBy::kind, SortWay::descend,
         {row("z.txt", T::ArchiveSubFile), row("b", T::ArchiveSubDir), row("noext", T::ArchiveSubFile),
          row("a", T::ArchiveSubDir), row("p.png", T::ArchiveSubFile)},
         {"b", "a", "z.txt", "p.png", "noext"}},
        {"same kind ordered by name", SortBy::kind, SortWay::ascend,
         {row("b.txt", T::ArchiveSubFile), row("A.txt", T::ArchiveSubFile)},
         {"A.txt", "b.txt"}},
        {"empty date first ascending", SortBy::modifytime, SortWay::ascend,
         {row("x", T::ArchiveSubFile, 0, "2020-01-02 00:00:00"), row("y", T::ArchiveSubFile),
          row("z", T::ArchiveSubFile, 0, "2020-01-01 00:00:00")},
         {"y", "z", "x"}},
        {"names equal in order, different in letters, keep a fixed order", SortBy::name, SortWay::ascend,
         {row("a", T::ArchiveSubFile), row("A", T::ArchiveSubFile), row("a", T::ArchiveSubDir)},
         {"A", "a", "a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto parent = parentWith(c.rows);
        // Going by DepthAndDeepChains, a final true orders only the parent's direct children,
        // which is all these flat parents have.
        globalSortAllTreeItem(parent, c.by, c.way, true);
        EXPECT_EQ(namesOf(parent), c.expected);
        // Sorting again, from the other direction and back, gives the same rows: the order is total.
        globalSortAllTreeItem(parent, c.by, c.way == SortWay::ascend ? SortWay::descend : SortWay::ascend, true);
        globalSortAllTreeItem(parent, c.by, c.way, true);
        EXPECT_EQ(namesOf(parent), c.expected);
    }
}

TEST(TreeSorting, DepthAndDeepChains)
{
    // Entries go in unsorted, b before a and 2.txt before 1.txt, so each sort mode's effect on
    // each level shows.
    ZipTree tree;
    EntryTreeBuilder b(tree);
    b.add("top/b/2.txt");
    b.add("top/b/1.txt");
    b.add("top/a/x/z");
    b.add("top/a/x/y");
    const TreeItemPtr top = tree.getRootItem()->getChildItem(0);

    // Only the root's direct children, top alone, are ordered here, so top's children stay b then
    // a.
    globalSortAllTreeItem(tree.getRootItem(), SortBy::name, SortWay::ascend, true);
    EXPECT_EQ(namesOf(top), (QStringList{"top/b", "top/a"})) << "children only leaves grandchildren alone";

    // With false, every level below the root is ordered.
    globalSortAllTreeItem(tree.getRootItem(), SortBy::name, SortWay::ascend, false);
    EXPECT_EQ(namesOf(top), (QStringList{"top/a", "top/b"}));
    // After the full sort, top's first child is top/a, and its only child is top/a/x.
    EXPECT_EQ(namesOf(top->getChildItem(0)->getChildItem(0)), (QStringList{"top/a/x/y", "top/a/x/z"}));
    EXPECT_EQ(namesOf(top->getChildItem(1)), (QStringList{"top/b/1.txt", "top/b/2.txt"}));

    // A chain far deeper than a recursive walk would survive (names kept short: only they are sorted).
    ZipTree deep;
    TreeItemPtr at = deep.getRootItem();
    // Each level gets a file "i/b" and then a folder "i/a", and the walk goes down into the
    // folder, so every level starts with b ahead of a.
    for (int i = 0; i < 100000; ++i) {
        const QString level = QString::number(i) + u'/';
        addChildItem(at, row(level + u'b', OperateFileType::ArchiveSubFile));
        at = addChildItem(at, row(level + u'a', OperateFileType::ArchiveSubDir));
    }
    globalSortAllTreeItem(deep.getRootItem(), SortBy::name, SortWay::ascend, false);
    // globalGetNameOfFilePath keeps the last part of the path, so "a" means the deepest level was
    // sorted as well.
    EXPECT_EQ(globalGetNameOfFilePath(at->getParentItem()->getChildItem(0)->getItemData()->m_strFilePath), "a");
}

TEST(TreeSorting, LocalRowsByDiskKindAndListingDates)
{
    const QString dir = scratch("sortlocal");
    writeFile(dir + "/b.txt");
    writeFile(dir + "/a.png", QByteArray::fromHex("89504e470d0a1a0a"));
    QDir().mkpath(dir + "/sub");
    auto parent = parentWith({row(dir + "/b.txt", OperateFileType::LocalNormalFile),
                              row(dir + "/sub", OperateFileType::LocalDirectory),
                              row(dir + "/a.png", OperateFileType::LocalNormalFile)});
    globalSortAllTreeItem(parent, SortBy::kind, SortWay::ascend, true);
    // The folder comes first, then the files, a.png ahead of b.txt.
    EXPECT_EQ(namesOf(parent), (QStringList{dir + "/sub", dir + "/a.png", dir + "/b.txt"}));

    std::vector<TreeItemPtr> items;
    auto dated = row("x", OperateFileType::LocalNormalFile);
    dated->m_strCreateDateTime = QStringLiteral("2021-01-01 00:00:00");
    // Only x gets a create time; w keeps the row's default.
    auto undated = row("w", OperateFileType::LocalNormalFile);
    for (const auto& r : {undated, dated})
        items.push_back(std::make_shared<TreeItem>(r));
    for (SortWay way : {SortWay::ascend, SortWay::descend}) {
        std::vector<TreeItemPtr> copy = items;
        // In a folder listing an undated row goes last in both directions, unlike the tree case
        // above, where an empty modify time came first when ascending.
        sortTreeItems(copy, SortBy::createTime, way, SortRows::folderListing);
        EXPECT_EQ(copy.front()->getItemData(), dated) << "a row without a date goes last in both directions";
    }
}
