/*
 * Tests for two functions that take rows out of an OutlineModel shown in a QTreeView.
 * globalOnlyRemoveSelectItemFromTable removes the rows selected in the view, and
 * globalOnlyRemoveItemFromTable removes a given list of items. Each test builds the tree from
 * docsTree, shows it in an expanded view, removes rows, and checks the names the model lists at
 * the top level and under folders. Indexes are looked up again after each removal, because a
 * QModelIndex taken before a removal may point at another row after it.
 */
#include "browser_fixtures.h"
#include "itemviews/outline_model.h"
#include "itemviews/row_removal.h"

#include <QItemSelectionModel>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace browser_test;

namespace {

// Collects the first-column text of each child of parent, in row order. The default parent means
// the top level.
QStringList names(const OutlineModel& model, const QModelIndex& parent = {})
{
    QStringList out;
    for (int r = 0; r < model.rowCount(parent); ++r)
        out << model.index(r, 0, parent).data().toString();
    return out;
}

// Returns the first child of parent whose first-column text equals name. Returns an invalid index
// when no row matches, so a missing row fails select's check.
QModelIndex rowNamed(const OutlineModel& model, const QString& name, const QModelIndex& parent = {})
{
    for (int r = 0; r < model.rowCount(parent); ++r)
        if (model.index(r, 0, parent).data().toString() == name)
            return model.index(r, 0, parent);
    return {};
}

// docs/a.txt, docs/img/b.png, docs/img/c.png, z.bin, y.bin.
ZipTreePtr docsTree()
{
    auto tree = std::make_shared<ZipTree>();
    // The tree is marked as a local archive file.
    tree->setTreeType(TreeType::LocalArchiveFile);
    EntryTreeBuilder b(*tree);
    b.add("docs/a.txt", 1);
    b.add("docs/img/b.png", 2);
    b.add("docs/img/c.png", 3);
    b.add("z.bin", 4);
    b.add("y.bin", 5);
    return tree;
}

}  // namespace

TEST(OnlyRemoveSelectItem, TakesTheSelectedRowsOutOfTreeAndView)
{
    const ZipTreePtr tree = docsTree();

    OutlineModel model;
    model.setTree(tree);
    QTreeView view;
    view.setModel(&model);
    view.expandAll();
    // Adds the row to the selection without clearing what is already selected.
    const auto select = [&](const QModelIndex& index) {
        ASSERT_TRUE(index.isValid());
        view.selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };
    // These are looked up at each call rather than stored, since every removal shifts the rows.
    const auto docsRow = [&] { return rowNamed(model, "docs"); };
    const auto imgRow = [&] { return rowNamed(model, "img", docsRow()); };

    // A nested row and a top-level row, the lower one selected first.
    select(rowNamed(model, "z.bin"));
    select(rowNamed(model, "b.png", imgRow()));
    // The item is kept so the tree itself, not only the model, can be checked to have lost b.png.
    const TreeItemPtr img = model.itemFromIndex(imgRow());
    globalOnlyRemoveSelectItemFromTable(&view, &model);
    EXPECT_EQ(names(model), (QStringList{"docs", "y.bin"}));
    EXPECT_EQ(names(model, imgRow()), QStringList{"c.png"});
    EXPECT_EQ(img->getChildItemCount(), 1);

    // A folder with a row inside it: the folder goes, and that row with it.
    view.selectionModel()->clearSelection();
    select(docsRow());
    select(rowNamed(model, "a.txt", docsRow()));
    globalOnlyRemoveSelectItemFromTable(&view, &model);
    EXPECT_EQ(names(model), QStringList{"y.bin"});
    // The root keeps only y.bin. Removing a.txt, selected inside the folder that goes with it,
    // changes nothing more.
    EXPECT_EQ(tree->getRootItem()->getChildItemCount(), 1);

    // A view of another model: nothing.
    OutlineModel other;
    // y.bin is selected in the view, so only the model mismatch keeps it.
    select(rowNamed(model, "y.bin"));
    globalOnlyRemoveSelectItemFromTable(&view, &other);
    EXPECT_EQ(names(model), QStringList{"y.bin"});
}

// Given rows go in the given order, a top-level one and a nested one each from its own parent; a row
// that left with its folder before it is passed over; the selection plays no part.
TEST(OnlyRemoveItem, TakesTheGivenRowsOutInOrder)
{
    const ZipTreePtr tree = docsTree();
    OutlineModel model;
    model.setTree(tree);
    QTreeView view;
    view.setModel(&model);
    view.expandAll();
    const QModelIndex docs = rowNamed(model, "docs");
    const QModelIndex img = rowNamed(model, "img", docs);
    view.selectionModel()->select(rowNamed(model, "y.bin"), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const TreeItemPtr z = model.itemFromIndex(rowNamed(model, "z.bin"));
    const TreeItemPtr c = model.itemFromIndex(rowNamed(model, "c.png", img));
    const TreeItemPtr imgItem = model.itemFromIndex(img);
    const TreeItemPtr b2 = model.itemFromIndex(rowNamed(model, "b.png", img));

    // z.bin comes from the root and c.png from img, each removed from its own parent.
    globalOnlyRemoveItemFromTable(&view, &model, {z, c});
    EXPECT_EQ(names(model), (QStringList{"docs", "y.bin"}));
    EXPECT_EQ(names(model, rowNamed(model, "img", rowNamed(model, "docs"))), QStringList{"b.png"});

    globalOnlyRemoveItemFromTable(&view, &model, {imgItem, b2});
    EXPECT_EQ(names(model, rowNamed(model, "docs")), QStringList{"a.txt"});
    EXPECT_EQ(names(model), (QStringList{"docs", "y.bin"}));

    OutlineModel other;
    // A model that is not the view's, and an empty list, each leave both rows in place.
    globalOnlyRemoveItemFromTable(&view, &other, {model.itemFromIndex(rowNamed(model, "y.bin"))});
    globalOnlyRemoveItemFromTable(&view, &model, {});
    EXPECT_EQ(names(model), (QStringList{"docs", "y.bin"}));
}
