// Rows that leave the workspace (a missing file's row, rows moved to the Trash, files a drag receiver moved
// away) and rows that follow a rename.

#include "workspace/workspace_view_controller.h"

#include "browser/archive_view_controller.h"
#include "itemviews/trash_refusals.h"
#include "dialogs/alert_kinds.h"
#include "dialogs/alerts.h"
#include "dialogs/sheet_placement.h"
#include "itemviews/name_editing.h"
#include "itemviews/row_removal.h"
#include "model/strings.h"
#include "operations/zip_manager.h"
#include "services/file_queries.h"
#include "services/path_strings.h"
#include "workspace/workspace_model.h"
#include "workspace/workspace_roots.h"

#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>

bool WorkspaceViewController::checkFileExist(const TreeItemPtr& sFileItem)
{
    if (!sFileItem || !sFileItem->getItemData())
        return false;
    const QString path = sFileItem->getItemData()->m_strFilePath;
    if (globalIsFileExists(path))
        return true;
    if (m_missingPrompt)
        return false;
    auto* alert = new QMessageBox(window());
    setAlertKind(alert, AlertKind::question);
    alert->setTextFormat(Qt::PlainText);
    alert->setText(u'"' + globalGetNameOfFilePath(path) + u'"');
    setPlainInformativeText(alert, localizedString(QStringLiteral("msg.notExistAskRemoveIt")));
    QPushButton* remove = alert->addButton(localizedString(QStringLiteral("msg.remove")), QMessageBox::AcceptRole);
    alert->addButton(localizedString(QStringLiteral("msg.cancel")), QMessageBox::RejectRole);
    alert->setDefaultButton(remove);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    makeSheetOf(alert, window());
    const std::weak_ptr<TreeItem> weak = sFileItem;
    connect(alert, &QMessageBox::finished, this, [this, alert, remove, weak] {
        m_missingPrompt = nullptr;
        if (const TreeItemPtr item = weak.lock())
            answerMissingItem(item, alert->clickedButton() == static_cast<QAbstractButton*>(remove));
    });
    m_missingPrompt = alert;
    alert->open();
    return false;
}

void WorkspaceViewController::answerMissingItem(const TreeItemPtr& sFileItem, bool bRemove)
{
    if (!bRemove || !sFileItem || !sFileItem->getItemData())
        return;
    const FileInfoPtr info = sFileItem->getItemData();
    if (sFileItem->getParentItem() == m_sWorkspaceTree->getRootItem())
        removeFromWorkspaceDir(info->m_strFilePath);
    const std::optional<QString> shown =
        g_sArchiveViewController ? g_sArchiveViewController->getLocalPathInPathControl() : std::nullopt;
    m_model->removeItem(sFileItem);
    if (m_hooks.itemsRemoved)
        m_hooks.itemsRemoved({sFileItem});
    closeArchivePaneShowing(shown, {info});
}

void WorkspaceViewController::closeArchivePaneShowing(const std::optional<QString>& strShownPath,
                                                      const QList<FileInfoPtr>& sGone)
{
    if (!strShownPath || strShownPath->isEmpty() || !g_sArchiveViewController)
        return;
    for (const FileInfoPtr& info : sGone) {
        const QString& path = info->m_strFilePath;
        const bool inside = strShownPath->startsWith(path.endsWith(u'/') ? path : path + u'/');
        if (globalIsTheSamePath(*strShownPath, path) || inside) {
            g_sArchiveViewController->closeContentView();
            return;
        }
    }
}

bool WorkspaceViewController::moveToTrashWorkspace()
{
    const QList<TreeItemPtr> items = selectedItems();
    if (items.isEmpty())
        return false;
    // All or nothing: a selection holding a workspace folder, or a row that may not be removed, moves
    // nothing (the menu offers the command only for such selections; the key path must not do more).
    for (const TreeItemPtr& item : items) {
        const FileInfoPtr& info = item->getItemData();
        if (!info || item->getParentItem() == m_sWorkspaceTree->getRootItem()
            || isDirectoryInWorkspaceDir(info->m_strFilePath) || !globalIsDeletablePath(info->m_strFilePath))
            return false;
    }
    const std::optional<QString> shown =
        g_sArchiveViewController ? g_sArchiveViewController->getLocalPathInPathControl() : std::nullopt;
    QList<TreeItemPtr> moved;
    QList<TrashRefusal> refused;
    globalMoveToTrashOfSelectItem(m_model, items, moved, true, &refused);
    globalTellTrashRefusals(window(), refused);
    if (moved.isEmpty())
        return false;
    QList<FileInfoPtr> gone;
    for (const TreeItemPtr& item : moved)
        gone.append(item->getItemData());
    if (m_hooks.itemsRemoved)
        m_hooks.itemsRemoved(moved);
    closeArchivePaneShowing(shown, gone);
    return true;
}

void WorkspaceViewController::removeRowsOfMovedPaths(const QStringList& sPaths)
{
    if (!m_sWorkspaceTree || sPaths.isEmpty())
        return;
    QSet<QString> moved;
    for (const QString& path : sPaths)
        if (!path.isEmpty() && !globalIsPathExist(path))
            moved.insert(QDir::cleanPath(path));
    if (moved.isEmpty())
        return;
    // The same folder may be shown under two workspace folders: every row of it goes.
    const QList<TreeItemPtr> rows = rowsShowing(moved);
    if (rows.isEmpty())
        return;
    const std::optional<QString> shown =
        g_sArchiveViewController ? g_sArchiveViewController->getLocalPathInPathControl() : std::nullopt;
    QList<FileInfoPtr> gone;
    for (const TreeItemPtr& item : rows)
        gone << item->getItemData();
    globalOnlyRemoveItemFromTable(m_ctrlWorkspaceTable, m_model, rows);
    if (m_hooks.itemsRemoved)
        m_hooks.itemsRemoved(rows);
    closeArchivePaneShowing(shown, gone);
}

void WorkspaceViewController::followRenamedPath(const QString& strOldPath, const QString& strNewPath)
{
    // The same item may be shown under two workspace folders: every row of it follows.
    const QList<TreeItemPtr> rows = rowsShowing({QDir::cleanPath(strOldPath)});
    for (const TreeItemPtr& item : rows)
        globalFollowRenamedRow(m_ctrlWorkspaceTable, item, strNewPath);
    // (A rename typed in this pane's own row has already given that row the new path.)
    if (!rows.isEmpty() || !m_sWorkspaceTree || !rowsShowing({QDir::cleanPath(strNewPath)}).isEmpty()
        || !(globalIsLocalDirectoryPath(strNewPath) || ZipManager::isArchiveFilePackage(strNewPath)))
        return;
    // A file the workspace did not list became one it lists (Test gave "x.txt" its archive's
    // extension): every folder row read so far that holds it is read again, in place.
    const QString folder = QDir::cleanPath(globalGetParentDirectoryPath(strNewPath));
    QList<TreeItemPtr> holders = rowsShowing({folder});
    for (const TreeItemPtr& root : m_sWorkspaceTree->getRootItem()->m_sChildItems)
        if (root->getItemData() && QDir::cleanPath(root->getItemData()->m_strFilePath) == folder)
            holders << root;
    for (const TreeItemPtr& holder : holders)
        m_model->readAgain(m_model->indexForItem(holder));
}

QList<TreeItemPtr> WorkspaceViewController::rowsShowing(const QSet<QString>& sCleanPaths) const
{
    QList<TreeItemPtr> rows;
    if (!m_sWorkspaceTree || sCleanPaths.isEmpty())
        return rows;
    std::vector<TreeItemPtr> pending;
    for (const TreeItemPtr& root : m_sWorkspaceTree->getRootItem()->m_sChildItems)
        pending.insert(pending.end(), root->m_sChildItems.begin(), root->m_sChildItems.end());
    while (!pending.empty()) {
        const TreeItemPtr item = pending.back();
        pending.pop_back();
        const FileInfoPtr& info = item->getItemData();
        if (info && sCleanPaths.contains(QDir::cleanPath(info->m_strFilePath)))
            rows << item;
        else
            pending.insert(pending.end(), item->m_sChildItems.begin(), item->m_sChildItems.end());
    }
    return rows;
}
