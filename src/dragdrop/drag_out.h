#pragma once

// Rows dragged out of the panes that list files (the archive pane and the workspace): one shared writer
// makes the drag data for both, and one runner carries the drag out. What leaves depends on the rows and
// on the application-to-outside way of the drag settings:
// - entries of the shown archive are always extracted for the receiver;
// - local files and folders leave as themselves for copy (the receiver copies them) and for move (the
//   receiver may move them; rows whose files it took away leave the archive pane);
// - for extract, compress and package the drag makes its result in a private folder of its own and
//   hands that over; a large drag makes it before it starts, under the progress sheet with Cancel;
// - for ask, the drop choice panel opens at the dragged row and the drag starts from its OK.
// See drag_out_data.h for the data the receiver reads.

#include "dragdrop/drag_out_data.h"
#include "model/file_info.h"
#include "model/settings_records.h"
#include "model/tree_item.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>

class DragViewController;
class DropPane;
class QAbstractItemView;
class QDrag;

// The rows' records (a row without one is passed over); the rows of a folder's direct children that
// follow the folder's row are not listed again.
void globalConvertTableItemToFileInfo(const QList<TreeItemPtr>& items, QList<FileInfoPtr>& sSelectFiles);
// The same rows' paths.
void globalConvertTableItemToFile(const QList<TreeItemPtr>& items, QStringList& sSelectFiles);
// The records' paths, one per record.
void getFilesFromFileInfo(const QList<FileInfoPtr>& sFileInfos, QStringList& sSelectFiles);
// The items that are there, in order.
void globalConvertTableItem(const QList<TreeItemPtr>& sItems, QList<TreeItemPtr>& sTreeItems);

// The shared writer: the drag data for rows of an outline, given as its tree items in outline order
// (the rows' records under the children rule above), with the settings' ways. A folder stands for the
// rows below it and a path is carried once. pane is the archive pane when the rows may be entries of
// the archive it shows (folders of that archive then count with everything below them for the size of
// the drag), null for rows of local files only (the workspace). Null when nothing can be dragged (no
// row, or only rows without a path). The data offers a copy, and a move too when the way is move; for
// the way ask it carries nothing yet (see the runner below).
ArchiveDragMimeData* globalOutlineView(DropPane* pane, const QAbstractItemView* sOutline,
                                       const QList<TreeItemPtr>& items);

// The runner: carries out a drag of the data (which it takes over) out of the view, with the actions
// the data offers. The way ask opens the drop choice panel at the first dragged row instead (none
// when no dragged row is shown); its OK starts the drag with the choice. A large drag that makes files makes them first; its Cancel means
// no drag and nothing left behind. Returns the action the receiver took (IgnoreAction also when the
// panel opened or nothing was dragged).
Qt::DropAction globalOutlineView(QWidget* sSourceView, ArchiveDragMimeData* data);

// The panel's OK: the drag of the request with the ways of sDragDropConfig.sAppToOutside (ask is never
// resolved here: it drags nothing), offering no more than `allowed` of copy and move (plus a link when
// allowed holds one).
Qt::DropAction processDragFromAppToOutside(const DragOutRequest& request, const DragDropConfig& sDragDropConfig,
                                           Qt::DropActions allowed);

// The plan for a request with the given ways; its way is `ask` when the panel must ask, `none` when
// nothing can be dragged.
DragOutPlan globalDragOutPlan(const DragOutRequest& request, const DragWayConfig& sWays);

// Runs a drag to its end and returns the receiver's action; tests put a stand-in receiver here
// (nullptr restores QDrag::exec).
using DragExecutor = std::function<Qt::DropAction(QDrag& drag, Qt::DropActions actions, Qt::DropAction preferred)>;
void setDragExecutor(DragExecutor executor);

// Opens a fresh panel for a drag out of a pane, at rPopover in `at`; its OK starts the drag with the
// chosen way, offering no more than `allowed`. The destination is where the user then drops the files.
DragViewController* popupDragOutPanel(const DragOutRequest& sRequest, const QStringList& sDragFiles,
                                      Qt::DropActions allowed, QWidget* at, const QRect& rPopover);
