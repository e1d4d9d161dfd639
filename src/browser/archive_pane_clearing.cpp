// The archive pane's trees and how it is emptied.

#include "browser/archive_view_controller.h"

#include "browser/archive_backend.h"
#include "itemviews/path_control.h"
#include "preview/archive_preview_job.h"

void ArchiveViewController::setTableTree(const ZipTreePtr& tree)
{
    m_sTableTree = tree;
    m_model->setTree(tree, getShowTreeItem());
}

ZipTreePtr ArchiveViewController::createNewTableTree(TreeType iTreeType)
{
    m_sCurShowTreeItem.reset();
    return ::createNewTableTree(iTreeType);
}

TreeItemPtr ArchiveViewController::getShowTreeItem() const
{
    if (!m_sTableTree)
        return nullptr;
    if (m_sTableTree->getTreeType() == TreeType::LocalArchiveFile)
        if (TreeItemPtr item = m_sCurShowTreeItem.lock())
            return item;
    return m_sTableTree->getRootItem();
}

bool ArchiveViewController::isSupportAddFunction() const
{
    return m_sViewContentInfo.iContentSources == ContentSources::userSelect && !m_sViewContentInfo.isArchiveFile();
}

void ArchiveViewController::clearupUserSelectFileTree()
{
    m_sUserSelectFileTree.deleteAllItems();
    m_strUserSelectFolder.clear();
}

void ArchiveViewController::clearupTable()
{
    // A chosen-file list shares its root with the table's tree: give the table a root of its own so that
    // emptying the table keeps the list.
    auto tree = std::make_shared<ZipTree>();
    tree->setTreeType(m_sTableTree ? m_sTableTree->getTreeType() : TreeType::LocalDirectory);
    m_sCurShowTreeItem.reset();
    setTableTree(tree);
}

void ArchiveViewController::clearup()
{
    ++m_loadGeneration;
    m_loading = false;
    clearupTable();
    // Listings unpack every inner tar into a folder of its own that nothing empties later: one that
    // is no longer shown goes now rather than at quit.
    m_sViewContentInfo.setTempTarPath({});
    if (!m_sViewContentInfo.strContentPath.isEmpty()) {
        stopPreviewRead();
        browserArchiveBackend().archiveLeft();
    }
    m_sViewContentInfo.clearup();
    m_ctrlPathControl->setStringValue({});
    clearupUserSelectFileTree();
    m_sEditTableItem.reset();
    m_sCurShowTreeItem.reset();
    hideArchiveTable();
    updateWindowTitle({});
    // The toolbar may follow another pane's selection by now: that one is left alone.
    if (m_hooks.selectionChanged && (!m_hooks.ownsToolbarSelection || m_hooks.ownsToolbarSelection()))
        m_hooks.selectionChanged({});
}
