#pragma once

#include "model/tree_item_list.h"

// Trees that nothing shows any more are freed on a thread of their own once the application names one:
// a listing of a million entries takes a good part of a second to free, which must neither hold the GUI
// thread nor meet another large release in the allocator (freeing millions of small blocks on two
// threads into one arena makes each wait for the other's locks). The operations layer names the engine's
// release thread, on which the archive a listing came from is closed too, one after the other.
using BackgroundRelease = void (*)(void (*release)(void* context), void* context);
// Gives the one named before.
BackgroundRelease setBackgroundRelease(BackgroundRelease release);
bool hasBackgroundRelease();

// Hands the item and its subtree over to that thread (none installed: it is let go of here). Whatever
// something else still holds stays alive with its subtree, whichever thread lets go of it last.
void releaseInBackground(TreeItemPtr item);
// Whether an item handed over is not yet freed.
bool isReleasingInBackground();
