// The workspace's selection: what the toolbar and the archive pane are told, and the selected rows.

#include "workspace/workspace_view_controller.h"

#include "browser/archive_view_controller.h"
#include "itemviews/outline_order.h"
#include "itemviews/selection_paths.h"
#include "services/access_verification.h"
#include "services/file_queries.h"
#include "workspace/workspace_model.h"
#include "workspace/workspace_roots.h"

#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QSet>
#include <QTimer>

void WorkspaceViewController::selectionMayHaveChanged()
{
    // One report per turn of the event loop.
    if (m_reportPending)
        return;
    m_reportPending = true;
    QTimer::singleShot(0, this, [this] {
        m_reportPending = false;
        // With no ownsToolbarSelection hook the pane counts as the owner. Otherwise the report
        // goes out only when the hook agrees or the table has focus.
        const bool owns = !m_hooks.ownsToolbarSelection || m_hooks.ownsToolbarSelection();
        if (owns || m_ctrlWorkspaceTable->hasFocus())
            reportSelection();
    });
}

// Hands the filtered selection from selectedItems to the rowSelectionChanged hook; with no hook
// set, nothing happens.
void WorkspaceViewController::reportSelection()
{
    if (m_hooks.rowSelectionChanged)
        m_hooks.rowSelectionChanged(selectedItems());
}

// Each qualifying key move restarts the single-shot timer, so clickWorkspaceTable runs once,
// kKeyMoveSettleMs after the last move, rather than on every key. This must run before key presses
// reach eventFilter, which uses m_keyMoveSettle.
void WorkspaceViewController::followKeyMoves()
{
    m_keyMoveSettle = new QTimer(this);
    m_keyMoveSettle->setSingleShot(true);
    m_keyMoveSettle->setInterval(kKeyMoveSettleMs);
    connect(m_keyMoveSettle, &QTimer::timeout, this, [this] { clickWorkspaceTable(); });
    m_ctrlWorkspaceTable->installEventFilter(this);
}

bool WorkspaceViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ctrlWorkspaceTable && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        static const QSet<int> moves{Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right,
                                     Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End};
        // Arrows and the like, and typing a name's first letters: keys that only move the selection.
        const bool typed = !key->text().isEmpty() && key->text().at(0).isPrint() && !key->text().at(0).isSpace()
                           && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (moves.contains(key->key()) || typed) {
            // The outline moves the selection when it handles the key, after this.
            const QPersistentModelIndex before = m_ctrlWorkspaceTable->currentIndex();
            QTimer::singleShot(0, this, [this, before] {
                const QModelIndex now = m_ctrlWorkspaceTable->currentIndex();
                // The timer starts only when the current row actually changed and is selected. A
                // key that moves nothing, such as Down on the last row, reports nothing.
                if (now.isValid() && now != before && m_ctrlWorkspaceTable->selectionModel()->isSelected(now))
                    m_keyMoveSettle->start();
            });
        }
    }
    // The base filter is used for the result, so the key still reaches the outline.
    return QWidget::eventFilter(watched, event);
}

// Acts as a click on the selected row; stopping the timer keeps a pending key settle from
// repeating it. A missing file stops here, because checkFileExist may open its prompt and returns
// false. A folder whose access is granted is refreshed, and then the archive pane is asked to show
// the row through its root and sub parts.
void WorkspaceViewController::clickWorkspaceTable()
{
    m_keyMoveSettle->stop();
    reportSelection();
    const TreeItemPtr item = selectedItem();
    if (!item || !item->getItemData() || !checkFileExist(item))
        return;
    const FileInfoPtr info = item->getItemData();
    const QString path = info->m_strFilePath;
    if (globalIsLocalDirectoryPath(path)) {
        bool granted = false;
        // A false return ends the click; granted separately decides whether the folder is
        // refreshed.
        if (!globalVerifyGrantAccess(path, ReadWriteAccess::readOnly, granted))
            return;
        if (granted) {
            const QModelIndex index = m_model->indexForItem(item);
            m_model->refreshItem(index, m_ctrlWorkspaceTable->isExpanded(index));
        }
    }
    // A row that belongs to no workspace folder gives an empty path and is never sent to the
    // archive pane.
    const QString workspacePath = getBelongToWorkspacePath(item);
    if (workspacePath.isEmpty())
        return;
    QString rootPart;
    QString subPart;
    getSplitFilePath(path, workspacePath, rootPart, subPart);
    if (m_sArchiveViewController)
        m_sArchiveViewController->autoJudgeShowContent(rootPart, subPart, info->m_iType, ContentSources::workspace);
}

void WorkspaceViewController::doubleClickWorkspaceTable()
{
    const TreeItemPtr item = selectedItem();
    const QModelIndex index = m_model->indexForItem(item);
    if (!index.isValid())
        return;
    m_ctrlWorkspaceTable->setExpanded(index, !m_ctrlWorkspaceTable->isExpanded(index));
}

// Prefers the current row when it is selected. Otherwise it falls back to the last entry of
// selectedRows, whose order follows the selection model, not the outline.
TreeItemPtr WorkspaceViewController::selectedItem() const
{
    const QModelIndex current = m_ctrlWorkspaceTable->currentIndex();
    if (current.isValid() && m_ctrlWorkspaceTable->selectionModel()->isSelected(current))
        return m_model->itemFromIndex(current);
    const QModelIndexList rows = m_ctrlWorkspaceTable->selectionModel()->selectedRows();
    return rows.isEmpty() ? nullptr : m_model->itemFromIndex(rows.last());
}

QList<TreeItemPtr> WorkspaceViewController::selectedItems() const
{
    // selectedRows gives one column-0 index for each row whose every column is selected.
    QModelIndexList rows = m_ctrlWorkspaceTable->selectionModel()->selectedRows();
    // A folder before what lies inside it.
    sortInOutlineOrder(rows);
    QList<TreeItemPtr> items;
    for (const QModelIndex& index : rows)
        if (TreeItemPtr item = m_model->itemFromIndex(index))
            items.append(std::move(item));
    // The sorted list goes to globalGetUserSelectItemsFromTable, which decides the final set of
    // items.
    return globalGetUserSelectItemsFromTable(items);
}

QStringList WorkspaceViewController::selectedPaths() const
{
    // Rows without file data are skipped, so the list can be shorter than the selection.
    QStringList paths;
    for (const TreeItemPtr& item : selectedItems())
        if (item->getItemData())
            paths.append(item->getItemData()->m_strFilePath);
    return paths;
}
