#pragma once

#include "itemviews/selection_kinds.h"
#include "model/tree_item.h"

#include <QList>
#include <QStringList>

// What an action acts on, from a pane's selected rows given in outline order (top to bottom). A
// selected folder stands for everything below it: rows inside a folder that is itself taken are left
// out, at any depth, so that a folder and some of its contents are never handled twice (extracted,
// compressed or trashed once as the folder and again on their own).

// The selected rows that are not below another taken folder; rows without a file record are skipped.
QList<TreeItemPtr> globalGetUserSelectItemsFromTable(const QList<TreeItemPtr>& sSelectedRows);

// The file paths of those rows (local paths, or paths inside the shown archive).
void globalGetUserSelectFileFromTable(const QList<TreeItemPtr>& sSelectedRows, QStringList& sSelectFiles);

// The paths of the selected files that are images or PDF files, by their names' extensions, in row
// order; folders are not entered.
void getUserSelectImageFileFromTable(const QList<TreeItemPtr>& sSelectedRows, QStringList& sSelectFiles);

// The selection summary that menus and drags are built from: how many items are acted on, what they
// hold, whether a file among them is an image or PDF, and whether every local one may be deleted.
// The caller initialises the values; with no item, iSelectState is left as it was.
void globalGetUserSelectTableItemsState(const QList<TreeItemPtr>& sSelectedRows, int& iSelectCount,
                                        ChooseFileState& iSelectState, QList<TreeItemPtr>& sTreeItems,
                                        bool& bHaveImageFile, bool& bAllDeletable);
