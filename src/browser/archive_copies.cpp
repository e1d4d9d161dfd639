// The copies the archive pane keeps of the archive it shows (entries extracted for viewing, the inner
// tar of a compressed tar) stand for the archive only while it is the file it was when it was listed.
// Another program may replace it or rewrite it in place at any time: before a copy is used the archive
// is looked at again (a stat call per file), and when it changed every copy goes and it is listed anew.

#include "browser/archive_view_controller.h"

#include "services/file_removal.h"

bool ArchiveViewController::shownArchiveChanged() const
{
    const ArchiveIdentity& listed = m_sViewContentInfo.sArchiveIdentity;
    return !listed.isEmpty() && !listed.isCurrent();
}

void ArchiveViewController::dropArchiveCopies()
{
    m_sViewContentInfo.strTempViewRootPath.clear();
    if (!g_strTempViewPath().isEmpty())
        globalDeleteAllInDirectory(g_strTempViewPath());
    m_sViewContentInfo.setTempTarPath({});
    m_sViewContentInfo.sArchiveIdentity = {};
}

namespace {

// The entry at an archive path, found folder by folder from the root.
TreeItemPtr findEntry(const TreeItemPtr& root, const QString& strEntryPath)
{
    TreeItemPtr item = root;
    QString path;
    for (const QString& component : strEntryPath.split(u'/', Qt::SkipEmptyParts)) {
        path = path.isEmpty() ? component : path + u'/' + component;
        item = ArchiveViewController::findItemInTable(item, path);
        if (!item)
            return nullptr;
    }
    return item == root ? nullptr : item;
}

}  // namespace

void ArchiveViewController::listChangedArchiveAgain(const QStringList& sEntryPaths,
                                                    std::function<void(const QList<FileInfoPtr>&)> redo)
{
    const QString archive = m_sViewContentInfo.strContentPath;
    const TreeItemPtr shownItem = m_sCurShowTreeItem.lock();
    const QString shownFolder = shownItem && shownItem->getItemData() ? shownItem->getItemData()->m_strFilePath : QString();
    dropArchiveCopies();
    if (!isArchive(archive)) {
        tellUnopenedArchive(archive);
        leaveUnopenedArchive();
        return;
    }
    showLocalFileContent(archive, {});
    // Once the archive is listed, the pane stands where it stood and the entries asked for are selected
    // where they still are; the preview follows the selection, reading them from the archive on disk.
    const quint64 generation = m_loadGeneration;
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(this, &ArchiveViewController::contentLoaded, this,
                          [this, connection, generation, shownFolder, sEntryPaths, redo](bool bSuccess) {
        disconnect(*connection);
        if (!bSuccess || m_loadGeneration != generation || !m_sTableTree)
            return;
        if (!shownFolder.isEmpty())
            showTreeItemContent(shownFolder);
        QList<TreeItemPtr> found;
        QList<FileInfoPtr> entries;
        for (const QString& path : sEntryPaths) {
            const TreeItemPtr item = findEntry(m_sTableTree->getRootItem(), path);
            if (!item || !item->getItemData())
                continue;
            for (TreeItemPtr above = item->getParentItem(); above; above = above->getParentItem())
                if (const QModelIndex index = m_model->indexForItem(above); index.isValid())
                    m_ctrlArchiveTable->expand(index);
            found << item;
            entries << item->getItemData();
        }
        globalSelectTableRow(found);
        if (redo && !entries.isEmpty())
            redo(entries);
        else
            previewSelection();
    });
}
