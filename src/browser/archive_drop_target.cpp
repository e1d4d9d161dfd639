#include "browser/archive_drop_target.h"

#include "browser/archive_view_controller.h"
#include "dragdrop/archive_drop.h"
#include "dragdrop/drag_sets.h"
#include "dragdrop/drop_access.h"
#include "dragdrop/file_drag_view.h"
#include "dragdrop/outline_drag_source.h"
#include "services/access_verification.h"
#include "services/dispatch.h"
#include "services/file_queries.h"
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

QStringList ArchiveDropTarget::acceptablePaths(const QDropEvent* event) const
{
    // Rows dragged within the pane, or out of the workspace, are never dropped on it.
    if (globalDragComesFromOutline(event, m_pane->m_ctrlArchiveTable)
        || globalDragComesFromOutline(event, g_sWorkspaceOutline))
        return {};
    if (!(event->possibleActions() & Qt::CopyAction))
        return {};
    if (m_pane->isShowingUserSelectList())
        return FileDragView::droppedFilePaths(event->mimeData());
    // While an archive's contents, or a folder or archive opened from the chosen-file list, are shown
    // nothing is dropped into the pane.
    if (m_pane->m_sViewContentInfo.iContentSources == ContentSources::userSelect)
        return {};
    const std::optional<QString> shown = m_pane->getLocalPathInPathControl();
    if (!shown || shown->isEmpty() || !globalIsLocalDirectoryPath(m_pane->m_sViewContentInfo.strContentPath))
        return {};
    return FileDragView::droppedFilePaths(event->mimeData());
}

bool ArchiveDropTarget::acceptDrop(QDropEvent* event)
{
    const QStringList paths = acceptablePaths(event);
    if (paths.isEmpty()) {
        event->ignore();
        return false;
    }
    if (m_pane->isShowingUserSelectList()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        m_pane->dropFilesOnUserSelectList(DragSet(paths).paths());
        return true;
    }
    TreeItemPtr target;
    QRect popover;
    dropPlace(event->position().toPoint(), target, popover);
    const QString folder = globalDropFolderOfItem(*m_pane, target);
    // The set is reduced to its top-level items here, once for the whole drop.
    const DragSet set(paths);
    if (folder.isEmpty() || globalIsAllFilesInSameDirectory(set.paths(), folder)
        || globalIsDestinationInsideDragSet(set.paths(), folder)) {
        event->ignore();
        return false;
    }
    // The source is told "copy" whatever runs here, so that it never removes what it dragged.
    event->setDropAction(Qt::CopyAction);
    event->accept();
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
    const TreeItemPtr shown = m_pane->m_model->showItem() ? m_pane->m_model->showItem() : m_pane->m_sTableTree->getRootItem();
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
        // Rows of the workspace are shown a link over the pane, and are never dropped on it.
        if (globalDragComesFromOutline(drag, g_sWorkspaceOutline)) {
            drag->setDropAction(Qt::LinkAction);
            drag->accept();
        } else if (acceptablePaths(drag).isEmpty()) {
            drag->ignore();
        } else {
            drag->setDropAction(Qt::CopyAction);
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
