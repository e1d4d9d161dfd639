/*
 * Filters a pane's selected rows down to the ones an action acts on, then derives paths and the
 * selection summary from that filtered list. The filter relies on the rows coming top to bottom,
 * so that a folder is recorded before any row beneath it is checked. Only the image lookup reads
 * the rows as given.
 */
#include "itemviews/selection_paths.h"

#include "services/file_kind.h"

#include <QSet>

QList<TreeItemPtr> globalGetUserSelectItemsFromTable(const QList<TreeItemPtr>& sSelectedRows)
{
    QList<TreeItemPtr> kept;
    // Holds the raw pointers of folders already kept. With A, A/b and A/c/d selected, A is kept.
    // A/b finds A as its parent, and A/c/d finds A as its grandparent, so both are skipped.
    QSet<const TreeItem*> keptFolders;
    for (const TreeItemPtr& item : sSelectedRows) {
        if (!item || !item->getItemData())
            continue;
        bool covered = false;
        // Walking up costs the depth of the row; selections are made by hand, so that stays small.
        for (TreeItemPtr up = item->getParentItem(); up && !covered; up = up->getParentItem())
            covered = keptFolders.contains(up.get());
        if (covered)
            continue;
        kept.append(item);
        // Only folders are recorded, since no row can lie below a file.
        if (item->getItemData()->isDirectory())
            keptFolders.insert(item.get());
    }
    return kept;
}

void globalGetUserSelectFileFromTable(const QList<TreeItemPtr>& sSelectedRows, QStringList& sSelectFiles)
{
    sSelectFiles.clear();
    // The filter has already dropped rows without a file record, so getItemData() is non-null
    // here.
    for (const TreeItemPtr& item : globalGetUserSelectItemsFromTable(sSelectedRows))
        sSelectFiles.append(item->getItemData()->m_strFilePath);
}

void globalGetUserSelectTableItemsState(const QList<TreeItemPtr>& sSelectedRows, int& iSelectCount,
                                        ChooseFileState& iSelectState, QList<TreeItemPtr>& sTreeItems,
                                        bool& bHaveImageFile, bool& bAllDeletable)
{
    // The outputs are reset before filtering, so an empty selection yields a count of 0, no image
    // and all deletable.
    bHaveImageFile = false;
    bAllDeletable = true;
    sTreeItems = globalGetUserSelectItemsFromTable(sSelectedRows);
    iSelectCount = int(sTreeItems.size());
    if (iSelectCount < 1)
        return;
    globalGetTreeItemsState(sTreeItems, iSelectState, bHaveImageFile, bAllDeletable);
}

void getUserSelectImageFileFromTable(const QList<TreeItemPtr>& sSelectedRows, QStringList& sSelectFiles)
{
    sSelectFiles.clear();
    // Unlike the functions above, this reads the unfiltered rows: a file selected together with
    // its folder is still listed.
    for (const TreeItemPtr& row : sSelectedRows) {
        const FileInfoPtr info = row ? row->getItemData() : nullptr;
        if (!info || info->isDirectory())
            continue;
        const FileType type = globalGetPathType(info->m_strFilePath);
        if (type == FileType::image || type == FileType::pdf)
            sSelectFiles << info->m_strFilePath;
    }
}
