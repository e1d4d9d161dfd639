// The workspace folders: restored at start, added through the panel, removed from the list.

#include "workspace/workspace_view_controller.h"

#include "dialogs/alerts.h"
#include "dialogs/open_panel_ex.h"
#include "dialogs/sheet_placement.h"
#include "model/strings.h"
#include "services/access_check.h"
#include "services/bookmark_manager.h"
#include "services/file_queries.h"
#include "workspace/workspace_listing.h"
#include "workspace/workspace_model.h"
#include "workspace/workspace_roots.h"

#include <QDir>
#include <QTimer>
#include <QUrl>

namespace {

// Fills the row's attributes from disk, then sets its kind last so that the disk read cannot
// change it.
FileInfoPtr newRootRow(const QString& strPath)
{
    auto info = std::make_shared<FileInfo>();
    info->m_strFilePath = strPath;
    fillWorkspaceRow(*info);
    // A workspace folder is a folder row even while it is missing.
    info->m_iType = OperateFileType::LocalDirectory;
    return info;
}

}  // namespace

void WorkspaceViewController::initData(bool bBookmarksLoaded)
{
    // Rebuilds the tree and g_sWorkspaceDirs together from the saved list, so the top-level rows
    // and the list hold the same paths.
    m_sWorkspaceTree = std::make_shared<ZipTree>();
    m_sWorkspaceTree->setTreeType(TreeType::LocalDirectory);
    g_sWorkspaceDirs.clear();
    const TreeItemPtr& root = m_sWorkspaceTree->getRootItem();
    for (const QString& path : loadWorkspaceDirs()) {
        addChildItem(root, newRootRow(path));
        g_sWorkspaceDirs.append(path);
    }
    // The sorted copy has the same size as the child list, so it is written back slot by slot
    // without resizing.
    if (root->m_sChildItems.size() > 1) {
        std::vector<TreeItemPtr> roots(root->m_sChildItems.begin(), root->m_sChildItems.end());
        sortWorkspaceRows(roots, m_iSortBy, m_iSortWay);
        for (size_t i = 0; i < roots.size(); ++i)
            root->m_sChildItems[i] = roots[i];
    }
    // The order is set before setTree because later folder reads take it from the model.
    m_model->setFolderOrder(m_iSortBy, m_iSortWay);
    m_model->setTree(m_sWorkspaceTree);
    if (bBookmarksLoaded)
        return;
    BookmarkManager& bookmarks = BookmarkManager::share();
    const bool fileThere = bookmarks.isBookmarksExist();
    // With no bookmark file and no workspace folder, there is nothing to grant access to again, so
    // no alert is needed.
    if (!fileThere && g_sWorkspaceDirs.isEmpty())
        return;
    if (fileThere)
        bookmarks.recreateBookmarks();
    // The alert waits a second and is dropped if the window is not visible by then.
    QTimer::singleShot(1000, this, [this] { popupBookmarkExceptionInfo(); });
}

void WorkspaceViewController::popupBookmarkExceptionInfo()
{
    if (QWidget* w = window(); w && w->isVisible())
        globalPopupAlertMessageInSheetModal(w, localizedString(QStringLiteral("msg.regrantAccessInfo")));
}

void WorkspaceViewController::addWorkspaceDir(const QString& strPath)
{
    // An empty path, or one that isDirectoryInWorkspaceDir accepts, adds nothing, so the list
    // gains no duplicates.
    if (strPath.isEmpty() || isDirectoryInWorkspaceDir(strPath))
        return;
    // The bookmark is stored, then the row and the list entry are added in the same order, and the
    // list is saved last.
    BookmarkManager::share().storeBookmark({QUrl::fromLocalFile(strPath)});
    m_model->appendRoot(newRootRow(strPath));
    g_sWorkspaceDirs.append(strPath);
    saveWorkspaceDirs();
}

void WorkspaceViewController::clickAddButton()
{
    // A single-folder chooser that deletes itself on close; only the first chosen path is used.
    auto* panel = new OpenPanelEx(window());
    panel->setShouldEnable(&globalPanelShouldEnable);
    panel->setCanChooseFiles(false);
    panel->setCanChooseDirectories(true);
    panel->setCanCreateDirectories(true);
    panel->setAllowsMultipleSelection(false);
    panel->setPrompt(localizedString(QStringLiteral("msg.add")));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    makeSheetOf(panel, window());
    connect(panel, &QDialog::accepted, this, [this, panel] {
        const QStringList chosen = panel->chosenPaths();
        if (!chosen.isEmpty())
            didChooseWorkspaceDir(chosen.first());
    });
    panel->open();
}

void WorkspaceViewController::didChooseWorkspaceDir(const QString& strPath)
{
    if (strPath.isEmpty())
        return;
    // Cleaning makes a path with a trailing slash such as "/a/" equal to "/a", and it makes a path
    // such as "//" equal to "/", which is refused.
    const QString path = QDir::cleanPath(strPath);
    if (path == QLatin1String("/")) {
        globalPopupAlertMessageInSheetModal(window(), localizedString(QStringLiteral("msg.promptRootDir")));
        return;
    }
    addWorkspaceDir(path);
}

void WorkspaceViewController::removeSelectWorkspaceDir()
{
    const TreeItemPtr item = selectedItem();
    if (!item || !item->getItemData())
        return;
    const QString path = item->getItemData()->m_strFilePath;
    // Only a workspace folder's own row removes it: a subfolder row of the same folder under another
    // workspace folder stays a subfolder (the tree and the list stay in step).
    if (item->getParentItem() != m_sWorkspaceTree->getRootItem() || !removeFromWorkspaceDir(path))
        return;
    m_model->removeItem(item);
    reportSelection();
}

bool WorkspaceViewController::removeFromWorkspaceDir(const QString& strDirPath)
{
    if (strDirPath.isEmpty())
        return false;
    // Only the first matching entry is removed and saved; false tells the caller to keep the row.
    for (qsizetype i = 0; i < g_sWorkspaceDirs.size(); ++i) {
        if (globalIsSameDirectory(g_sWorkspaceDirs[i], strDirPath)) {
            g_sWorkspaceDirs.removeAt(i);
            saveWorkspaceDirs();
            return true;
        }
    }
    return false;
}

QString WorkspaceViewController::getBelongToWorkspacePath(const TreeItemPtr& sTreeItem) const
{
    if (!sTreeItem || !m_sWorkspaceTree)
        return {};
    // Without a top-level ancestor, the item itself gives the path.
    TreeItemPtr top = m_sWorkspaceTree->getSuperParentItem(sTreeItem);
    if (!top)
        top = sTreeItem;
    return top->getItemData() ? top->getItemData()->m_strFilePath : QString();
}
