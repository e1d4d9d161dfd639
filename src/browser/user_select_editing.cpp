// The archive pane's chosen-file list commands: adding files through the open panel or a drop, and
// taking entries off the list (the user's files stay where they are).

#include "browser/archive_view_controller.h"
#include "browser/user_select_list.h"
#include "dialogs/open_panel_ex.h"
#include "dialogs/sheet_placement.h"
#include "itemviews/selection_paths.h"
#include "model/strings.h"
#include "services/access_check.h"
#include "services/access_verification.h"
#include "services/dispatch.h"
#include "services/path_strings.h"

bool ArchiveViewController::isShowingUserSelectList() const
{
    return m_sViewContentInfo.iContentSources == ContentSources::userSelect && m_sTableTree
           && m_sTableTree->getRootItem() == m_sUserSelectFileTree.getRootItem();
}

void ArchiveViewController::addUserSelectNewFilesToTable(const QList<FileInfoPtr>& sNewFileInfos)
{
    const TreeItemPtr list = m_sUserSelectFileTree.getRootItem();
    if (sNewFileInfos.isEmpty() || !list || m_sViewContentInfo.iContentSources != ContentSources::userSelect)
        return;
    QList<FileInfoPtr> present;
    for (const TreeItemPtr& child : list->m_sChildItems)
        if (child->getItemData())
            present << child->getItemData();
    const QList<FileInfoPtr> fresh = globalNewUserSelectEntries(present, sNewFileInfos);
    if (fresh.isEmpty())
        return;
    if (!isShowingUserSelectList()) {
        // A folder opened from the list shows what is on disk there; the list takes the entries unseen.
        for (const FileInfoPtr& info : fresh)
            addChildItem(list, info);
        return;
    }
    // At the end, unsorted, as the only selected rows: the user sees what came in.
    insertNewItemInTable(m_model->showItem(), fresh);
}

void ArchiveViewController::dropFilesOnUserSelectList(const QStringList& sFilePaths)
{
    if (sFilePaths.isEmpty())
        return;
    QPointer<ArchiveViewController> self(this);
    // The list shown, or a folder opened from it: either way the list takes the files.
    const auto listShown = [](const ArchiveViewController* pane) {
        return pane && pane->m_sViewContentInfo.iContentSources == ContentSources::userSelect;
    };
    mainTaskAsync([self, sFilePaths, listShown] {
        if (!listShown(self))
            return;
        // The files' details are read from their folder, which the user may have to open to us first.
        if (!globalVerifyGrantAccessOptional(globalGetParentDirectoryPath(sFilePaths.first()), ReadWriteAccess::readOnly))
            return;
        // The prompt may have been open long enough for the pane to go or show something else.
        if (!listShown(self))
            return;
        self->addUserSelectNewFilesToTable(globalUserSelectRecords(sFilePaths));
    });
}

void ArchiveViewController::chooseNewFilesAddToTable()
{
    auto* panel = new OpenPanelEx(window());
    panel->setCanChooseFiles(true);
    panel->setCanChooseDirectories(true);
    panel->setAllowsMultipleSelection(true);
    panel->setCanCreateDirectories(false);
    panel->setShouldEnable(&globalPanelShouldEnable);
    panel->setPrompt(localizedString(QStringLiteral("msg.add")));
    makeSheetOf(panel, window());
    panel->setAttribute(Qt::WA_DeleteOnClose);
    connect(panel, &QFileDialog::filesSelected, this, [this](const QStringList& paths) {
        addUserSelectNewFilesToTable(globalUserSelectRecords(paths));
    });
    panel->open();
}

void ArchiveViewController::removeAtMenu()
{
    const QList<TreeItemPtr> items = globalGetUserSelectItemsFromTable(selectedTreeItems());
    if (!isSupportRemove(items))
        return;
    QList<TreeItemPtr> removed;
    for (const TreeItemPtr& item : items) {
        // Each row is looked up in the tree just before it goes; one that already left is not used again.
        if (!m_model->indexForItem(item).isValid())
            continue;
        m_bRowsRemovedFromList = true;
        m_model->removeItem(item);
        removed << item;
    }
    if (m_hooks.itemsRemoved)
        m_hooks.itemsRemoved(removed);
}
