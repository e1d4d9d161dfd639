#include "browser/archive_drop_target.h"

#include "browser/archive_backend.h"
#include "browser/archive_view_controller.h"
#include "dragdrop/archive_drop.h"
#include "dragdrop/drag_sets.h"
#include "dragdrop/drop_access.h"
#include "dragdrop/file_drag_view.h"
#include "dragdrop/outline_drag_source.h"
#include "services/access_verification.h"
#include "services/dispatch.h"
#include "services/file_queries.h"
#include "services/pasteboard_types.h"
#include "services/path_strings.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QPointer>

#include <algorithm>
#include <cmath>

ArchiveDropTarget::ArchiveDropTarget(ArchiveViewController* pane) : QObject(pane), m_pane(pane)
{
    m_pane->m_ctrlArchiveTable->setAcceptDrops(true);
    m_pane->m_ctrlArchiveTable->viewport()->setAcceptDrops(true);
    m_pane->m_ctrlArchiveTable->setDropIndicatorShown(true);
    m_pane->m_ctrlArchiveTable->viewport()->installEventFilter(this);
}

Qt::DropAction ArchiveDropTarget::validateDrop(const QDropEvent* event) const
{
    // The outline takes file lists only; what they name is looked at when the drag is released.
    if (!event->mimeData() || !event->mimeData()->hasFormat(PasteboardType::filenamesNewType()))
        return Qt::IgnoreAction;
    // Rows of the workspace are shown a link over the pane (a copy where their source offers no link,
    // never a move), and are refused at the release.
    if (globalDragComesFromOutline(event, g_sWorkspaceOutline))
        return event->possibleActions().testFlag(Qt::LinkAction) ? Qt::LinkAction : Qt::CopyAction;
    // The source is told a copy whatever runs here; one that offers no copy would hear a move.
    return event->possibleActions().testFlag(Qt::CopyAction) ? Qt::CopyAction : Qt::IgnoreAction;
}

bool ArchiveDropTarget::acceptDrop(QDropEvent* event)
{
    const auto refuse = [event] {
        event->ignore();
        return false;
    };
    // Rows dragged within the pane, or out of the workspace, are never dropped on it.
    if (validateDrop(event) != Qt::CopyAction || globalDragComesFromOutline(event, m_pane->m_ctrlArchiveTable)
        || globalDragComesFromOutline(event, g_sWorkspaceOutline))
        return refuse();
    // While an archive's contents are shown nothing is dropped into the pane.
    const std::optional<QString> shown = m_pane->getLocalPathInPathControl();
    if (!shown || shown->isEmpty() || browserArchiveBackend().isArchiveFilePackage(*shown))
        return refuse();
    TreeItemPtr target;
    QRect popover;
    dropPlace(event->position().toPoint(), target, popover);
    if (!target)
        return refuse();
    const QStringList paths = FileDragView::droppedFilePaths(event->mimeData(), PasteboardType::filenamesNewType());
    if (paths.isEmpty())
        return refuse();
    const QString folder = globalDropFolderOfItem(*m_pane, target);
    if (folder.isEmpty())
        return refuse();
    // The set is reduced to its top-level items here, once for the whole drop.
    const DragSet set(paths);
    // The chosen-file list takes files from anywhere, from its own folder too; a folder opened from it
    // hands them to the list as well.
    const bool toList = m_pane->m_sViewContentInfo.iContentSources == ContentSources::userSelect;
    if (!toList
        && (globalIsAllFilesInSameDirectory(set.paths(), folder) || globalIsDestinationInsideDragSet(set.paths(), folder)))
        return refuse();
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (toList) {
        m_pane->dropFilesOnUserSelectList(set.paths());
        return true;
    }
    // The dropped files are read from their folder, which the user may have to open to us first. The
    // question is modal, so it is put once the drop has been answered: the source waits for that answer.
    QPointer<ArchiveViewController> pane(m_pane);
    const std::weak_ptr<TreeItem> row = target;
    const QString sourceFolder = globalGetParentDirectoryPath(paths.first());
    mainTaskAsync([pane, row, set, folder, popover, sourceFolder] {
        if (!pane || !globalVerifyGrantAccessOptional(sourceFolder, ReadWriteAccess::readOnly))
            return;
        // The prompt may have been open long enough for the row to go.
        const TreeItemPtr item = row.lock();
        if (!pane || !item)
            return;
        if (globalDropFolderNeedsGrant(folder))
            globalGrantAccessThenDrop(*pane, item, set.paths(), folder, popover);
        else
            dragFilesFromOutsideToApp(*pane, item, set, popover);
    });
    return true;
}

void ArchiveDropTarget::dropPlace(const QPoint& at, TreeItemPtr& sTarget, QRect& rPopover) const
{
    ZipOutlineView* view = m_pane->m_ctrlArchiveTable;
    TreeItemPtr shown = m_pane->m_model->showItem();
    if (!shown && m_pane->m_sTableTree)
        shown = m_pane->m_sTableTree->getRootItem();
    if (!shown) {
        sTarget = nullptr;
        return;
    }
    const QModelIndex index = view->indexAt(at).siblingAtColumn(0);
    if (!index.isValid()) {
        // Onto the view as a whole: the shown folder, the panel at the header.
        sTarget = shown;
        QHeaderView* header = view->header();
        rPopover = header->isVisible() ? header->geometry().translated(-view->viewport()->pos()) : QRect(at, QSize(1, 1));
        return;
    }
    // Near a row's top or bottom edge the drop goes between two rows, as the view's own drop line has it.
    const QRect cell = view->visualRect(index);
    const int margin = std::clamp(int(std::lround(cell.height() / 5.5)), 2, 12);
    const bool above = at.y() - cell.top() < margin;
    const bool below = cell.bottom() - at.y() < margin;
    if (!above && !below) {
        sTarget = m_pane->m_model->itemFromIndex(index);
        rPopover = cell;
        return;
    }
    const QModelIndex parent = index.parent();
    if (below && view->isExpanded(index) && m_pane->m_model->rowCount(index) > 0) {
        // Below an open folder's row the line stands above its first child: into that folder.
        sTarget = m_pane->m_model->itemFromIndex(index);
        rPopover = cell;
        return;
    }
    if (parent.isValid()) {
        // Between two rows inside a folder: into that folder.
        sTarget = m_pane->m_model->itemFromIndex(parent);
        rPopover = view->visualRect(parent);
        return;
    }
    // Between two top-level rows: the row below the line; above the first row or below the last one,
    // the shown folder, the panel at the nearest row.
    const int line = above ? index.row() : index.row() + 1;
    const QModelIndex next = m_pane->m_model->index(line, 0);
    if (line > 0 && next.isValid()) {
        sTarget = m_pane->m_model->itemFromIndex(next);
        rPopover = view->visualRect(next);
    } else {
        sTarget = shown;
        rPopover = line == 0 ? view->visualRect(index) : view->visualRect(m_pane->m_model->index(m_pane->m_model->rowCount() - 1, 0));
    }
}

bool ArchiveDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        const Qt::DropAction offer = validateDrop(drag);
        if (offer == Qt::IgnoreAction) {
            drag->ignore();
        } else {
            drag->setDropAction(offer);
            drag->accept();
        }
        return true;
    }
    case QEvent::Drop:
        acceptDrop(static_cast<QDropEvent*>(event));
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}
