#pragma once

#include "model/settings_enums.h"
#include "model/tree_item.h"

#include <vector>

// Display order of item trees.
//
// Every order is total and the sort is stable: rows that the chosen key cannot tell apart are put in
// name order, then in exact name order, then by path, so the same rows always come out the same way.
// Names compare by `compareNamesForOrder` (numbers as numbers, case ignored, no locale).
//
// Orders by key: `modifytime` compares the modification texts, `size` puts folders first (last when
// descending) in ascending name order and files by size, `kind` puts folders first in both directions
// and files by type identifier; every other key is the name order. Kinds of archive entries come from
// their extension, kinds of local files from the file on disk.

// Where the rows come from decides how the date keys are read.
enum class SortRows {
    // A pane's tree: only the modification text is a date key; `addTime` and `createTime` sort by name,
    // and an empty date orders before every other.
    tree,
    // A folder just read from disk: `addTime`, `createTime` and `modifytime` compare their dates, and a
    // row without a date goes after the rows with one in both directions.
    folderListing,
};

// Orders the children of `sTreeItem`, and with `bSkipsSubItemDescendants` false every child list below
// it, parent before children. Walks the tree without recursion, so any depth is fine.
void globalSortAllTreeItem(const TreeItemPtr& sTreeItem, SortBy iSortBy, SortWay iSortWay,
                           bool bSkipsSubItemDescendants);

// The same as the whole-tree form of `globalSortAllTreeItem`, with the child lists spread over the
// pool's threads. Only for a tree that no other thread can see yet (a listing before it is shown).
void sortPrivateTreeInParallel(const TreeItemPtr& sTreeItem, SortBy iSortBy, SortWay iSortWay);

// Orders a list of rows in place (rows without a FileInfo go last, in their order).
void sortTreeItems(std::vector<TreeItemPtr>& items, SortBy iSortBy, SortWay iSortWay,
                   SortRows rows = SortRows::tree);

// Sorts a tree that a view shows without holding its thread: the keys are copied on the thread that
// owns the tree, a piece at a time (copyKeys), the new orders worked out on any thread (order), and the
// lists put in their new order on the owning thread (apply). Between the first call and apply no row may
// be put in or taken out below `top` (the caller starts again when one was).
class TreeOrderJob {
public:
    TreeOrderJob(TreeItemPtr top, bool wholeTree, SortBy by, SortWay way);
    ~TreeOrderJob();
    TreeOrderJob(const TreeOrderJob&) = delete;
    TreeOrderJob& operator=(const TreeOrderJob&) = delete;

    // Copies the keys of more lists for about `budgetNs`; true once every list is copied.
    bool copyKeys(qint64 budgetNs);
    void order();
    void apply();

private:
    struct List;
    TreeItemPtr m_top;
    bool m_wholeTree;
    SortBy m_by;
    SortWay m_way;
    std::vector<TreeItem*> m_pending;
    std::vector<List> m_lists;
    size_t m_rows = 0;
};
