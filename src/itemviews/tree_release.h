#pragma once

#include "model/zip_tree.h"

// Frees a large tree a piece at a time on the GUI thread: a listing of a million entries takes a good
// part of a second to free in one go. Each turn of the event loop frees a few thousand items; the tree
// must already be out of every view. Items that something else still holds keep their rows below them,
// as when a tree is freed at once.
void releaseTreeInPieces(ZipTreePtr tree);
void releaseItemsInPieces(TreeItemPtr item);

// True while a tree handed over above is still being freed.
bool isReleasingTrees();
