// The archive pane's side of drag and drop: what the shared drop and drag-out code asks of it, and the
// drag data of its selection.

#include "browser/archive_view_controller.h"
#include "browser/result_rows.h"
#include "dragdrop/drag_out.h"

namespace {

// What rows of the shown archive hold: every item below a folder row counts, and the files' sizes.
void measureTreeItems(const QList<TreeItemPtr>& items, qint64& size, qint64& count)
{
    QList<TreeItemPtr> pending = items;
    while (!pending.isEmpty()) {
        const TreeItemPtr item = pending.takeLast();
        if (!item)
            continue;
        ++count;
        if (const FileInfoPtr& info = item->getItemData(); info && !info->isDirectory())
            size += info->m_dwSize;
        for (int i = 0; i < item->getChildItemCount(); ++i)
            pending << item->getChildItem(i);
    }
}

}  // namespace

QWidget* ArchiveViewController::dropPanelAnchor()
{
    return m_ctrlArchiveTable->viewport();
}

TreeItemPtr ArchiveViewController::shownFolderItem() const
{
    return m_model->showItem();
}

bool ArchiveViewController::isShownFolderItem(const TreeItemPtr& item) const
{
    return item && m_sTableTree && (item == m_sTableTree->getRootItem() || (m_model && item == m_model->showItem()));
}

void ArchiveViewController::insertResultRows(const QList<ResultInfo>& results)
{
    ArchiveResultRows(this).showResultInTable(results);
}

void ArchiveViewController::trashSourceRows(const QList<ResultInfo>& results)
{
    ArchiveResultRows(this).moveSourceFilesToTrash(results);
}

void ArchiveViewController::removeRowsOfPaths(const QStringList& paths)
{
    if (!m_model || !m_model->tree())
        return;
    const QString shown = m_sViewContentInfo.strContentPath;
    for (const QString& path : paths) {
        // Looked up now: a row that left the tree meanwhile is never used.
        const TreeItemPtr item = globalFindTreeItemFromTable(m_model->showItem(), shown, path);
        if (item && item->getParentItem())
            m_model->removeItem(item);
    }
}

ArchiveDragMimeData* globalDragDataForSelection(ArchiveViewController* pane)
{
    if (!pane)
        return nullptr;
    const QList<TreeItemPtr> items = pane->selectedTreeItems();
    QList<FileInfoPtr> rows;
    for (const TreeItemPtr& item : items)
        rows << (item ? item->getItemData() : FileInfoPtr());
    ArchiveDragMimeData* data = globalOutlineViewWriteItems(pane, pane->m_ctrlArchiveTable, rows);
    if (data && !data->plan().sEntries.isEmpty()) {
        // Folders of the archive hold more than their rows tell: their items count for "large".
        QList<TreeItemPtr> chosen;
        for (const TreeItemPtr& item : items)
            if (item && data->request().sRows.contains(item->getItemData()))
                chosen << item;
        qint64 size = 0;
        qint64 count = 0;
        measureTreeItems(chosen, size, count);
        data->setKnownSize(size, count);
    }
    return data;
}
