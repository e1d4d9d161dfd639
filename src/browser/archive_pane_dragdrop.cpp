// The archive pane's side of drag and drop: what the shared drop and drag-out code asks of it. The code
// below it reaches the pane only through these; nothing here calls down into it.

#include "browser/archive_view_controller.h"
#include "browser/result_rows.h"
#include "itemviews/row_removal.h"
#include "services/file_queries.h"
#include "services/path_strings.h"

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

void ArchiveViewController::insertResultRows(const TreeItemPtr& sDropItem, const QList<ResultInfo>& results)
{
    // Dropped on a folder row that is not open: the results that went into that folder are shown by
    // reading it again and opening it, with them selected. An open folder, the shown folder and a file's
    // row take the rows in place. The folder's read (on a worker) makes the rows: the records handed on
    // only name the rows to select, and the disk is not asked about them here.
    QList<ResultInfo> inPlace = results;
    const FileInfoPtr dropped = sDropItem && !isShownFolderItem(sDropItem) ? sDropItem->getItemData() : nullptr;
    const QModelIndex row = dropped ? m_model->indexForItem(sDropItem) : QModelIndex();
    if (row.isValid() && !m_ctrlArchiveTable->isExpanded(row) && globalIsLocalDirectoryPath(dropped->m_strFilePath)) {
        QList<FileInfoPtr> inside;
        inPlace.clear();
        for (const ResultInfo& result : results) {
            if (result.strDstPath.isEmpty()
                || !globalIsTheSamePath(globalGetParentDirectoryPath(result.strDstPath), dropped->m_strFilePath)) {
                inPlace << result;
                continue;
            }
            auto made = std::make_shared<FileInfo>();
            made->m_strFilePath = result.strDstPath;
            inside << made;
        }
        if (!inside.isEmpty())
            insertNewItemInTable(sDropItem, inside);
    }
    ArchiveResultRows(this).globalShowResultInArchiveViewTable(inPlace);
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
