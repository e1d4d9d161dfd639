#pragma once

// A drop on a folder the application may not write: instead of failing, the folder panel opens on that
// folder to grant access. Folder permissions on this system are the file system's own, so a grant cannot
// make that folder writable; the panel explains so when it is chosen again, and lets the user choose a
// folder that may be written instead, into which the drop then goes.

#include "model/tree_item.h"

#include <QRect>
#include <QStringList>

class DropPane;

// True when the drop folder exists and may not be written (a folder that does not exist is not asked
// about here: the drop itself fails on it).
bool globalDropFolderNeedsGrant(const QString& strDropFolder);

// Opens the grant panel on the drop folder; once a writable folder is confirmed the drop goes on there,
// by the drag settings or the drop choice panel, as if made on it. Cancel handles nothing.
void globalGrantAccessThenDrop(DropPane& pane, const TreeItemPtr& sDragToItem,
                               const QStringList& sSelectFiles, const QString& strDropFolder, const QRect& rPopover);
