#include "browser/archive_drop_target.h"

#include "browser/archive_view_controller.h"
#include "dragdrop/archive_drop.h"
#include "dragdrop/drag_sets.h"
#include "dragdrop/drop_access.h"
#include "dragdrop/file_drag_view.h"
#include "dragdrop/outline_drag_source.h"
#include "services/file_queries.h"

#include <QDropEvent>
#include <QMimeData>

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
    ZipOutlineView* view = m_pane->m_ctrlArchiveTable;
    const QModelIndex index = view->indexAt(event->position().toPoint());
    TreeItemPtr target = index.isValid() ? m_pane->m_model->itemFromIndex(index.siblingAtColumn(0)) : nullptr;
    QRect popover;
    if (target) {
        popover = view->visualRect(index.siblingAtColumn(0));
    } else {
        target = m_pane->m_model->showItem() ? m_pane->m_model->showItem() : m_pane->m_sTableTree->getRootItem();
        popover = QRect(event->position().toPoint(), QSize(1, 1));
    }
    const QString folder = globalDropFolderOfItem(*m_pane, target);
    // The set is reduced to its top-level items here, once for the whole drop.
    const DragSet set(paths);
    const QStringList& sources = set.paths();
    if (folder.isEmpty() || globalIsAllFilesInSameDirectory(sources, folder)
        || globalIsDestinationInsideDragSet(sources, folder)) {
        event->ignore();
        return false;
    }
    // The source is told "copy" whatever runs here, so that it never removes what it dragged.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (globalDropFolderNeedsGrant(folder))
        globalGrantAccessThenDrop(*m_pane, target, sources, folder, popover);
    else
        dragFilesFromOutsideToApp(*m_pane, target, set, popover);
    return true;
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
