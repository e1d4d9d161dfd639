// The archive pane's side of drag and drop: what the shared drop and drag-out code asks of it. The code
// below it reaches the pane only through these; nothing here calls down into it.

#include "browser/archive_view_controller.h"
#include "browser/result_rows.h"
#include "itemviews/row_removal.h"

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
    ArchiveResultRows(this).globalShowResultInArchiveViewTable(results);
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
    QList<TreeItemPtr> rows;
    for (const QString& path : paths) {
        // Looked up now: a row that left the tree meanwhile is never used.
        const TreeItemPtr item = globalFindTreeItemFromTable(m_model->showItem(), shown, path);
        if (item && item->getParentItem())
            rows << item;
    }
    globalOnlyRemoveItemFromTable(m_ctrlArchiveTable, m_model, rows);
}
