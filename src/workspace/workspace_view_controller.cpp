#include "workspace/workspace_view_controller.h"

#include "browser/archive_view_controller.h"
#include "dialogs/alerts.h"
#include "dialogs/open_panel_ex.h"
#include "dialogs/sheet_placement.h"
#include "dragdrop/drag_out.h"
#include "dragdrop/drag_sets.h"
#include "dragdrop/outline_drag_source.h"
#include "itemviews/selection_paths.h"
#include "model/strings.h"
#include "services/access_check.h"
#include "services/access_verification.h"
#include "services/app_sound.h"
#include "services/bookmark_manager.h"
#include "services/file_queries.h"
#include "services/file_removal.h"
#include "services/path_strings.h"
#include "workspace/workspace_listing.h"
#include "workspace/workspace_model.h"
#include "workspace/workspace_roots.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

QPointer<WorkspaceViewController> g_sWorkspaceViewController;

namespace {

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

WorkspaceViewController::WorkspaceViewController(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("workspaceView"));
    g_sWorkspaceViewController = this;
    m_ctrlWorkspaceTable = new ZipOutlineView(this);
    m_ctrlWorkspaceTable->setObjectName(QStringLiteral("workspaceTable"));
    m_model = new WorkspaceModel(this);
    m_ctrlWorkspaceMenu = new QMenu(this);
    m_ctrlTableHeaderMenu = new QMenu(this);
    m_ctrlAddButton = new QToolButton(this);
    m_ctrlRemoveButton = new QToolButton(this);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 4, 2);
    bar->setSpacing(2);
    m_ctrlAddButton->setText(QStringLiteral("+"));
    m_ctrlAddButton->setToolTip(localizedString(QStringLiteral("msg.addToWorkspace")));
    m_ctrlAddButton->setAutoRaise(true);
    m_ctrlRemoveButton->setText(QStringLiteral("\u2212"));
    m_ctrlRemoveButton->setToolTip(localizedString(QStringLiteral("msg.removeFromWorkspace")));
    m_ctrlRemoveButton->setAutoRaise(true);
    bar->addWidget(m_ctrlAddButton);
    bar->addWidget(m_ctrlRemoveButton);
    bar->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_ctrlWorkspaceTable, 1);
    layout->addLayout(bar);

    connect(m_ctrlAddButton, &QToolButton::clicked, this, [this] { clickAddButton(); });
    connect(m_ctrlRemoveButton, &QToolButton::clicked, this, [this] { clickDecreseButton(); });
    connect(m_ctrlWorkspaceTable, &QAbstractItemView::clicked, this, [this] { clickWorkspaceTable(); });
    connect(m_ctrlWorkspaceTable, &QAbstractItemView::doubleClicked, this, [this] { doubleClickWorkspaceTable(); });
    initCtrl();
}

WorkspaceViewController::~WorkspaceViewController() = default;

void WorkspaceViewController::initCtrl()
{
    ZipOutlineView* table = m_ctrlWorkspaceTable;
    table->setModel(m_model);
    m_model->followExpansion(table);
    table->setOutlineDelegate(this);
    table->setHeaderHidden(true);
    table->header()->setMinimumSectionSize(100);
    table->header()->setStretchLastSection(true);
    table->setUniformRowHeights(true);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The double click is the pane's own (it toggles the row); the view must not toggle it a second time.
    table->setExpandsOnDoubleClick(false);
    // Nothing can be dropped onto the workspace; its rows can be dragged out.
    table->setAcceptDrops(false);
    g_sWorkspaceOutline = table;
    new OutlineDragSource(table, [this] { return dragDataForItems(selectedItems()); });
    if (auto* header = qobject_cast<ZipTableHeaderView*>(table->header()))
        header->m_sHeaderViewDelegate = this;
    // The toolbar acts on the rows selected on screen, however the selection changed.
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { selectionMayHaveChanged(); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { selectionMayHaveChanged(); });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] { selectionMayHaveChanged(); });
}

void WorkspaceViewController::selectionMayHaveChanged()
{
    // One report per turn of the event loop.
    if (m_reportPending)
        return;
    m_reportPending = true;
    QTimer::singleShot(0, this, [this] {
        m_reportPending = false;
        const bool owns = !m_hooks.ownsToolbarSelection || m_hooks.ownsToolbarSelection();
        if (owns || m_ctrlWorkspaceTable->hasFocus())
            reportSelection();
    });
}

void WorkspaceViewController::initData(bool bBookmarksLoaded)
{
    m_sWorkspaceTree = std::make_shared<ZipTree>();
    m_sWorkspaceTree->setTreeType(TreeType::LocalDirectory);
    g_sWorkspaceDirs.clear();
    const TreeItemPtr& root = m_sWorkspaceTree->getRootItem();
    for (const QString& path : loadWorkspaceDirs()) {
        addChildItem(root, newRootRow(path));
        g_sWorkspaceDirs.append(path);
    }
    if (root->m_sChildItems.size() > 1) {
        std::vector<TreeItemPtr> roots(root->m_sChildItems.begin(), root->m_sChildItems.end());
        sortWorkspaceRows(roots, m_iSortBy, m_iSortWay);
        for (size_t i = 0; i < roots.size(); ++i)
            root->m_sChildItems[i] = roots[i];
    }
    m_model->setFolderOrder(m_iSortBy, m_iSortWay);
    m_model->setTree(m_sWorkspaceTree);
    if (bBookmarksLoaded)
        return;
    BookmarkManager& bookmarks = BookmarkManager::share();
    const bool fileThere = bookmarks.isBookmarksExist();
    if (!fileThere && g_sWorkspaceDirs.isEmpty())
        return;
    if (fileThere)
        bookmarks.recreateBookmarks();
    QTimer::singleShot(1000, this, [this] { popupBookmarkExceptionInfo(); });
}

void WorkspaceViewController::popupBookmarkExceptionInfo()
{
    if (QWidget* w = window(); w && w->isVisible())
        globalPopupAlertMessageInSheetModal(w, localizedString(QStringLiteral("msg.regrantAccessInfo")), AlertKind::warning);
}

void WorkspaceViewController::addWorkspaceDir(const QString& strPath)
{
    if (strPath.isEmpty() || isDirectoryInWorkspaceDir(strPath))
        return;
    BookmarkManager::share().storeBookmark({QUrl::fromLocalFile(strPath)});
    m_model->appendRoot(newRootRow(strPath));
    g_sWorkspaceDirs.append(strPath);
    saveWorkspaceDirs();
}

void WorkspaceViewController::clickAddButton()
{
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
    for (qsizetype i = 0; i < g_sWorkspaceDirs.size(); ++i) {
        if (globalIsTheSamePath(g_sWorkspaceDirs[i], strDirPath)) {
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
    TreeItemPtr top = m_sWorkspaceTree->getSuperParentItem(sTreeItem);
    if (!top)
        top = sTreeItem;
    return top->getItemData() ? top->getItemData()->m_strFilePath : QString();
}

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
    QList<FileInfoPtr> gone;
    for (const TreeItemPtr& item : items) {
        const FileInfoPtr info = item->getItemData();
        if (!globalMoveToTrash(QDir::cleanPath(info->m_strFilePath)))
            continue;
        m_model->removeItem(item);
        moved.append(item);
        gone.append(info);
    }
    if (moved.isEmpty())
        return false;
    APPSound::playTrashSound();
    if (m_hooks.itemsRemoved)
        m_hooks.itemsRemoved(moved);
    closeArchivePaneShowing(shown, gone);
    return true;
}

void WorkspaceViewController::reportSelection()
{
    if (m_hooks.rowSelectionChanged)
        m_hooks.rowSelectionChanged(selectedItems());
}

void WorkspaceViewController::clickWorkspaceTable()
{
    reportSelection();
    const TreeItemPtr item = selectedItem();
    if (!item || !item->getItemData() || !checkFileExist(item))
        return;
    const FileInfoPtr info = item->getItemData();
    const QString path = info->m_strFilePath;
    if (globalIsLocalDirectoryPath(path)) {
        bool granted = false;
        if (!globalVerifyGrantAccess(path, ReadWriteAccess::readOnly, granted))
            return;
        if (granted) {
            const QModelIndex index = m_model->indexForItem(item);
            m_model->refreshItem(index, m_ctrlWorkspaceTable->isExpanded(index));
        }
    }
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
    QModelIndexList rows = m_ctrlWorkspaceTable->selectionModel()->selectedRows();
    // Outline order: a folder before what lies inside it.
    const auto treeOrder = [](QModelIndex index) {
        std::vector<int> path;
        for (; index.isValid(); index = index.parent())
            path.insert(path.begin(), index.row());
        return path;
    };
    std::sort(rows.begin(), rows.end(),
              [&](const QModelIndex& a, const QModelIndex& b) { return treeOrder(a) < treeOrder(b); });
    QList<TreeItemPtr> items;
    for (const QModelIndex& index : rows)
        if (TreeItemPtr item = m_model->itemFromIndex(index))
            items.append(std::move(item));
    return globalGetUserSelectItemsFromTable(items);
}

ArchiveDragMimeData* WorkspaceViewController::dragDataForItems(const QList<TreeItemPtr>& sItems) const
{
    QList<FileInfoPtr> rows;
    QStringList paths;
    bool holdsRoot = false;
    for (const TreeItemPtr& item : sItems) {
        const FileInfoPtr& info = item ? item->getItemData() : nullptr;
        if (!info)
            continue;
        rows << info;
        paths << info->m_strFilePath;
        holdsRoot = holdsRoot || item->getParentItem() == m_sWorkspaceTree->getRootItem();
    }
    // A workspace folder may also be dragged as a row of another one, or lie inside a dragged folder.
    for (const QString& dir : g_sWorkspaceDirs)
        holdsRoot = holdsRoot || globalIsDestinationInsideDragSet(paths, dir);
    ArchiveDragMimeData* data = globalOutlineViewWriteItems(nullptr, m_ctrlWorkspaceTable, rows);
    if (!data)
        return nullptr;
    Qt::DropActions actions = data->supportedActions() | Qt::LinkAction;
    // The user's own workspace folders are never moved away by a drag: the receiver may copy them only.
    if (holdsRoot)
        actions &= ~Qt::MoveAction;
    data->setSupportedActions(actions);
    // What a receiver moved away leaves the workspace too.
    QPointer<WorkspaceViewController> guard(const_cast<WorkspaceViewController*>(this));
    data->setRemoveMovedRows([guard](const QStringList& paths) {
        if (guard)
            guard->removeRowsOfMovedPaths(paths);
    });
    return data;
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
    QList<TreeItemPtr> rows;
    std::vector<TreeItemPtr> pending;
    for (const TreeItemPtr& root : m_sWorkspaceTree->getRootItem()->m_sChildItems)
        pending.insert(pending.end(), root->m_sChildItems.begin(), root->m_sChildItems.end());
    while (!pending.empty()) {
        const TreeItemPtr item = pending.back();
        pending.pop_back();
        const FileInfoPtr& info = item->getItemData();
        if (info && moved.contains(QDir::cleanPath(info->m_strFilePath)))
            rows << item;
        else
            pending.insert(pending.end(), item->m_sChildItems.begin(), item->m_sChildItems.end());
    }
    if (rows.isEmpty())
        return;
    const std::optional<QString> shown =
        g_sArchiveViewController ? g_sArchiveViewController->getLocalPathInPathControl() : std::nullopt;
    QList<FileInfoPtr> gone;
    for (const TreeItemPtr& item : rows) {
        gone << item->getItemData();
        m_model->removeItem(item);
    }
    if (m_hooks.itemsRemoved)
        m_hooks.itemsRemoved(rows);
    closeArchivePaneShowing(shown, gone);
}

QStringList WorkspaceViewController::selectedPaths() const
{
    QStringList paths;
    for (const TreeItemPtr& item : selectedItems())
        if (item->getItemData())
            paths.append(item->getItemData()->m_strFilePath);
    return paths;
}
