#pragma once

#include "model/zip_tree.h"

#include <QList>

// Frees a large tree that is already out of every view: on the background release thread where the
// application names one (background_release.h), else a piece at a time on the GUI thread, a few thousand
// items each turn of the event loop; a listing of a million entries takes a good part of a second to
// free in one go. Items that something else still holds keep their rows below them, as when a tree is
// freed at once.
void releaseTreeInPieces(ZipTreePtr tree);
void releaseItemsInPieces(TreeItemPtr item);
// The same for rows the caller is the last to hold, all in one release (the selection of a closed
// archive may be every one of its rows); rows held elsewhere are only let go of.
void releaseRowsInPieces(QList<TreeItemPtr> rows);

// True while a tree handed over above is still being freed.
bool isReleasingTrees();
