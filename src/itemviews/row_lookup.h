#pragma once

// Finding the rows of local paths in a pane's tree of a folder on disk, as far as its folders were read.

#include "model/tree_item.h"

#include <QList>
#include <QString>

// The item of a path among the rows below the shown folder (strRootPath): the shown folder's own rows,
// or the rows of its subfolders as far as they were read. Paths compare exactly (cleaned). Null when
// the path is empty, lies elsewhere, or has no row.
TreeItemPtr globalFindTreeItemFromTable(const TreeItemPtr& sRootItem, const QString& strRootPath,
                                        const QString& strFindPath);
// The item of the path's folder: sRootItem for the shown folder itself, a folder row below it, or null.
TreeItemPtr globalFindParentTreeItemFromTable(const TreeItemPtr& sRootItem, const QString& strRootPath,
                                              const QString& strFindPath);

// The rows among the item's children that stand for the files, in the children's order: each file
// matches at most one child with its path (exactly), each child at most one file; children without a
// record are passed over.
QList<TreeItemPtr> findItemsInTable(const TreeItemPtr& sParentItem, const QList<FileInfoPtr>& sFindFiles);
