#pragma once

// Files dropped from outside the application on a pane's outline: the drop place gives the folder, the
// drag settings (or the drop choice panel) give the way, and the files are copied, moved, extracted,
// compressed or packaged there; the results become rows of the pane.

#include "dragdrop/drag_sets.h"
#include "model/compress_format.h"
#include "model/settings_records.h"
#include "model/tree_item.h"
#include "operations/operation_results.h"

#include <QRect>
#include <QStringList>

class DropPane;

// The folder a drop on the item goes to: the shown folder for the tree's root (the folder of the shown
// file when the path control names a file), a folder row itself, else the folder that holds the row's
// file. Empty when there is none.
QString globalDropFolderOfItem(const DropPane& pane, const TreeItemPtr& sTreeItem);

// Moves the sources of each finished result to the Trash, each result's in order, whatever each move
// answers; a result without sources moves nothing. Rows are not touched. Every result handed here is a
// success (one that wrote nothing has no destination, and its sources go all the same).
void globalOnlyMoveSourceFileToTrash(const QList<ResultInfo>& sResultInfo);

// Copies (or moves) the items into the folder under free names as a job on the engine worker, under the
// progress sheet; back on the GUI thread the new items become rows of the pane (a folder row dropped
// on, sDropItem, that is not open is opened to show them), and the rows of moved items it shows (a drop
// within the pane) leave it. An item that is already gone is neither moved nor counted. The
// move-and-copy sound plays when everything went; otherwise the window names what failed. False when
// another job holds the manager.
bool globalMoveOrCopyTreeItemToPath(bool bMoveOperate, DropPane& pane, const TreeItemPtr& sDropItem,
                                    const QStringList& sources, const QString& strDstPath);

// The name of the one archive a drop makes: as the compress launchers name it, and "Archive" for several
// items at the root of the file system, which has no folder name to lend.
QString globalDropArchiveName(const QStringList& sources, CompressFormat format);

// Carries out a drop on the item with the ways of sDragDropConfig.sOutsideToApp (ask-me is never
// resolved here). False when nothing could be done: no paths, no folder, a folder inside the dropped
// set, or a job already running. Every way runs as a job of the operations manager (copy and move on its
// worker too, under the progress sheet) and puts its rows in when the job ends. The files go to the
// item's drop folder, or to strDropFolder when one is given (a folder the user chose because that one
// may not be written).
bool processDragFromOutsideToApp(DropPane& pane, const TreeItemPtr& sTreeItem,
                                 const DragSet& sSelectFiles, const DragDropConfig& sDragDropConfig,
                                 const QString& strDropFolder = {});
// The same for paths not yet reduced to their top-level items.
bool processDragFromOutsideToApp(DropPane& pane, const TreeItemPtr& sTreeItem,
                                 const QStringList& sSelectFiles, const DragDropConfig& sDragDropConfig,
                                 const QString& strDropFolder = {});

// The way choice for a drop: runs the configured way at once, or opens the drop choice panel at
// rPopover (in the outline's viewport) when the way is ask-me or a move of undeletable files.
bool dragFilesFromOutsideToApp(DropPane& pane, const TreeItemPtr& sDragToItem,
                               const DragSet& sSelectFiles, const QRect& rPopover,
                               const QString& strDropFolder = {});
// The same for paths not yet reduced to their top-level items.
bool dragFilesFromOutsideToApp(DropPane& pane, const TreeItemPtr& sDragToItem,
                               const QStringList& sSelectFiles, const QRect& rPopover,
                               const QString& strDropFolder = {});
