// The workspace row's context menu and the commands it carries.

#include "browser/archive_view_controller.h"
#include "itemviews/name_editing.h"
#include "itemviews/rebuilt_menus.h"
#include "itemviews/share_services.h"
#include "model/strings.h"
#include "operations/compress_launchers.h"
#include "operations/extract_launchers.h"
#include "operations/zip_manager.h"
#include "platform/file_revealer.h"
#include "services/file_opening.h"
#include "services/file_queries.h"
#include "services/path_strings.h"
#include "workspace/workspace_model.h"
#include "workspace/workspace_roots.h"
#include "workspace/workspace_view_controller.h"

#include <QMenu>
#include <QUrl>

#include <utility>

// bRoot and bDeletable never both hold, but bArchive is checked on its own, so a workspace folder
// that is an archive still gets the extract submenu.
WorkspaceRowKind classifyWorkspaceRow(const QString& strPath)
{
    WorkspaceRowKind kind;
    kind.bRoot = isDirectoryInWorkspaceDir(strPath);
    kind.bDeletable = !kind.bRoot && globalIsDeletablePath(strPath);
    kind.bArchive = ZipManager::isArchiveFilePackage(strPath);
    return kind;
}

// The title is the localized text of key, while the object name is the raw key, so the action can
// be found by name in any language. The callback is moved into a lambda owned by the connection,
// with this as its context, so it stops firing once the controller is destroyed.
void WorkspaceViewController::addMenuAction(QMenu* menu, const char* key, std::function<void()> action)
{
    QAction* item = menu->addAction(localizedString(QString::fromLatin1(key)));
    item->setObjectName(QString::fromLatin1(key));
    connect(item, &QAction::triggered, this, [action = std::move(action)] { action(); });
}

// Rebuilds the shared row menu for the clicked row and returns it. Returns nullptr for a click
// outside any row or on a row without file data.
QMenu* WorkspaceViewController::menuForItem(ZipOutlineView*, const QModelIndex& index, int row)
{
    if (row < 0 || !index.isValid())
        return nullptr;
    // The same QMenu object is reused on every call, so its previous entries must be emptied
    // first.
    emptyRebuiltMenu(m_ctrlWorkspaceMenu);
    // Reports the selection before the menu is built, so the selection hook sees the rows the
    // menu's commands will read through selectedPaths and selectedItem.
    reportSelection();
    const TreeItemPtr item = m_model->itemFromIndex(index);
    if (!item || !item->getItemData())
        return nullptr;
    // Only the clicked row's path chooses which entries appear; the commands themselves act on the
    // current selection.
    const WorkspaceRowKind kind = classifyWorkspaceRow(item->getItemData()->m_strFilePath);
    QMenu* menu = m_ctrlWorkspaceMenu;
    // Each submenu is a child of menu, so Qt deletes it with the menu. It carries its title key as
    // its object name, like the actions.
    const auto submenu = [&](const char* titleKey) {
        auto* sub = new QMenu(localizedString(QString::fromLatin1(titleKey)), menu);
        sub->menuAction()->setObjectName(QString::fromLatin1(titleKey));
        menu->addMenu(sub);
        return sub;
    };
    // Archives get the extract commands; every other row, folders and plain files alike, gets the
    // compress and package commands instead.
    if (kind.bArchive) {
        QMenu* extract = submenu("msg.extract");
        addMenuAction(extract, "msg.extractDefault", [this] { UncompressAsDefaultWorkspace(); });
        addMenuAction(extract, "msg.extractDeskstop", [this] { UncompressAsDesktopWorkspace(); });
        addMenuAction(extract, "msg.extract...", [this] { UncompressAsCustomWorkspace(); });
    } else {
        QMenu* compress = submenu("msg.compress");
        addMenuAction(compress, "msg.compressDefault", [this] { compressAsDefaultWorkspace(); });
        addMenuAction(compress, "msg.compressDesktop", [this] { compressAsDesktopWorkspace(); });
        addMenuAction(compress, "msg.compress...", [this] { compressAsCustomWorkspace(); });
        menu->addSeparator();
        QMenu* package = submenu("msg.package");
        addMenuAction(package, "msg.packageDefault", [this] { packageAsDefaultWorkspace(); });
        addMenuAction(package, "msg.packageDesktop", [this] { packageAsDesktopWorkspace(); });
        addMenuAction(package, "msg.package...", [this] { packageAsCustomWorkspace(); });
    }
    // A workspace folder offers removal from the workspace instead of the Trash. Because bRoot and
    // bDeletable exclude each other, at most one of these two entries appears.
    if (kind.bRoot) {
        menu->addSeparator();
        addMenuAction(menu, "msg.removeFromWorkspace", [this] { removeSelectWorkspaceDir(); });
    } else if (kind.bDeletable) {
        menu->addSeparator();
        addMenuAction(menu, "msg.moveToTrash", [this] { moveToTrashWorkspace(); });
    }
    menu->addSeparator();
    addMenuAction(menu, "msg.refresh", [this] { refreshAtMenu(); });
    // Rename appears only for deletable rows, so workspace folders never offer it.
    if (kind.bDeletable)
        addMenuAction(menu, "msg.rename", [this] { renameWorkspace(); });
    // The Share submenu depends on the paths selected at the moment the menu is built.
    addShareMenu(menu);
    // The sort menu is the table header's own menu, refilled by getSortMenu and given a localized
    // title here. QMenu::addMenu does not take ownership of it.
    QMenu* sort = getSortMenu();
    sort->setTitle(localizedString(QStringLiteral("msg.sortBy")));
    sort->menuAction()->setObjectName(QStringLiteral("msg.sortBy"));
    menu->addMenu(sort);
    menu->addSeparator();
    addMenuAction(menu, "msg.showInFinder", [this] { showInFinderWorkspace(); });
    return menu;
}

// Refills the header menu with one checkable entry per sort key and one per direction, checked
// from m_iSortBy and m_iSortWay.
QMenu* WorkspaceViewController::getSortMenu()
{
    QMenu* menu = m_ctrlTableHeaderMenu;
    // clear() deletes the actions the menu owns, so repeated calls do not pile up entries.
    menu->clear();
    struct Key {
        const char* titleKey;
        SortBy by;
        void (WorkspaceViewController::*command)();
    };
    // Member-function pointers are constant expressions, so this table is built once and shared by
    // all calls.
    static constexpr Key keys[] = {
        {"msg.name", SortBy::name, &WorkspaceViewController::sortByNameWorkspace},
        {"msg.kind", SortBy::kind, &WorkspaceViewController::sortByKindWorkspace},
        {"msg.dateAdded", SortBy::addTime, &WorkspaceViewController::sortByAddTimeWorkspace},
        {"msg.dateModified", SortBy::modifytime, &WorkspaceViewController::sortByModifyTimeWorkspace},
        {"msg.dateCreated", SortBy::createTime, &WorkspaceViewController::sortByCreateTimeWorkspace},
    };
    // Keys no command here sets (size, path) mark the name.
    const SortBy marked = m_iSortBy == SortBy::size || m_iSortBy == SortBy::path ? SortBy::name : m_iSortBy;
    for (const Key& key : keys) {
        QAction* item = menu->addAction(localizedString(QString::fromLatin1(key.titleKey)));
        item->setObjectName(QString::fromLatin1(key.titleKey));
        item->setCheckable(true);
        item->setChecked(key.by == marked);
        // Triggering an entry runs the matching sort command directly. The check marks change only
        // when the menu is built again.
        connect(item, &QAction::triggered, this, key.command);
    }
    menu->addSeparator();
    const struct {
        const char* titleKey;
        SortWay way;
        void (WorkspaceViewController::*command)();
    } ways[] = {{"msg.ascending", SortWay::ascend, &WorkspaceViewController::sortWayAscendWorkspace},
                {"msg.descending", SortWay::descend, &WorkspaceViewController::sortWayDescendWorkspace}};
    for (const auto& way : ways) {
        QAction* item = menu->addAction(localizedString(QString::fromLatin1(way.titleKey)));
        item->setObjectName(QString::fromLatin1(way.titleKey));
        item->setCheckable(true);
        item->setChecked(way.way == m_iSortWay);
        connect(item, &QAction::triggered, this, way.command);
    }
    return menu;
}

// Stores the key and direction before the model sorts, so a menu rebuilt afterwards checks the new
// choice.
void WorkspaceViewController::sortWorkspace(SortBy iSortBy, SortWay iSortWay)
{
    m_iSortBy = iSortBy;
    m_iSortWay = iSortWay;
    m_model->sortFolders(iSortBy, iSortWay);
}

// The extract, compress and package commands below each pass the paths from selectedPaths at
// trigger time. The Custom variants also pass the controller itself.
void WorkspaceViewController::UncompressAsDefaultWorkspace()
{
    globalUncompressAsDefault(selectedPaths());
}

void WorkspaceViewController::UncompressAsDesktopWorkspace()
{
    globalUncompressAsDesktop(selectedPaths());
}

void WorkspaceViewController::UncompressAsCustomWorkspace()
{
    globalUncompressAsCustom(this, selectedPaths());
}

void WorkspaceViewController::compressAsDefaultWorkspace()
{
    globalCompressAsDefault(selectedPaths());
}

void WorkspaceViewController::compressAsDesktopWorkspace()
{
    globalCompressAsDesktop(selectedPaths());
}

void WorkspaceViewController::compressAsCustomWorkspace()
{
    // Only the custom compress call names a CompressViewSetModel mode; packaging goes through its
    // own launcher.
    globalCompressAsCustom(this, selectedPaths(), CompressViewSetModel::compress);
}

void WorkspaceViewController::packageAsDefaultWorkspace()
{
    globalPackageAsDefault(selectedPaths());
}

void WorkspaceViewController::packageAsDesktopWorkspace()
{
    globalPackageAsDesktop(selectedPaths());
}

void WorkspaceViewController::packageAsCustomWorkspace()
{
    globalPackageAsCustom(this, selectedPaths());
}

// For a file row, its parent folder is refreshed instead of the file. The view's current expanded
// state of that folder is passed to the model.
void WorkspaceViewController::refreshAtMenu()
{
    TreeItemPtr item = selectedItem();
    if (!item || !item->getItemData())
        return;
    if (!item->getItemData()->isDirectory())
        item = item->getParentItem();
    // When the parent is not in the model, the index is invalid and nothing is refreshed.
    const QModelIndex index = m_model->indexForItem(item);
    if (!index.isValid())
        return;
    m_model->refreshItem(index, m_ctrlWorkspaceTable->isExpanded(index));
}

// Reveals only the single selected item, not the whole selection.
void WorkspaceViewController::showInFinderWorkspace()
{
    const TreeItemPtr item = selectedItem();
    if (item && item->getItemData())
        globalShowInFinder(QStringList{item->getItemData()->m_strFilePath});
}

// The Share entry is always added. It gets a services submenu only when the selected paths convert
// to at least one URL; otherwise it stays a plain action with no command connected.
void WorkspaceViewController::addShareMenu(QMenu* menu)
{
    QAction* share = menu->addAction(localizedString(QStringLiteral("msg.share")));
    share->setObjectName(QStringLiteral("msg.share"));
    const QStringList paths = selectedPaths();
    QList<QUrl> urls;
    globalConvertToURL(paths, urls);
    if (urls.isEmpty())
        return;
    // Parented to menu, so the services submenu is deleted along with the row menu.
    auto* services = new QMenu(menu);
    for (const ShareService& service : globalShareServicesForItems(urls)) {
        // Titles come from desktop entries: shown as they stand, "&" included.
        auto* action = services->addAction(service.icon, QString(service.strTitle).replace(u'&', QStringLiteral("&&")));
        // The service is captured by value, so each action shares through the service listed when
        // the menu was built.
        connect(action, &QAction::triggered, this, [this, service] { shareWorkspace(service); });
    }
    share->setMenu(services);
}

// Reads the selection again at trigger time, so it shares whatever is selected then, not
// necessarily the paths the services were listed for.
void WorkspaceViewController::shareWorkspace(const ShareService& sShareServer)
{
    globalShare(selectedPaths(), sShareServer);
}

// Opens the selected row's name cell for editing; textBeginEditing and textEndEditing then handle
// the edit.
void WorkspaceViewController::renameWorkspace()
{
    const TreeItemPtr item = selectedItem();
    if (item)
        globalSetTableTextEditable(m_ctrlWorkspaceTable, m_model->indexForItem(item), true);
}

void WorkspaceViewController::textBeginEditing(ZipOutlineView*, const QModelIndex& index)
{
    // Remembers the row by its column-0 sibling, whichever column the edit started in, for
    // textEndEditing to pick up.
    m_sEditTableItem = m_model->itemFromIndex(index.siblingAtColumn(0));
}

void WorkspaceViewController::textEndEditing(ZipOutlineView*, const QModelIndex&, const QString& strText)
{
    // std::exchange clears the remembered row at once, so an end of editing with no matching begin
    // does nothing and a second end cannot reuse the row.
    const TreeItemPtr item = std::exchange(m_sEditTableItem, nullptr);
    if (!item)
        return;
    // What the archive pane shows, asked before the rename: when that is the renamed item or lies inside
    // the renamed folder, the pane's content closes once the rename has been made (a refused rename
    // leaves it as it is).
    ArchiveViewController* archive = g_sArchiveViewController;
    const std::optional<QString> shown = archive ? archive->getLocalPathInPathControl() : std::nullopt;
    // The old path is copied into a separate FileInfo because the item's own data takes the new
    // path during the rename, while closeArchivePaneShowing must compare against the old one.
    auto before = std::make_shared<FileInfo>();
    if (const FileInfoPtr& info = item->getItemData())
        before->m_strFilePath = info->m_strFilePath;
    // The flag is raised only around the rename call and is lowered afterwards whatever the
    // rename's result.
    if (archive)
        archive->m_bLeavesRenamedContent = true;
    const bool renamed = globalEditTableItemText(m_ctrlWorkspaceTable, item, strText);
    if (archive)
        archive->m_bLeavesRenamedContent = false;
    // Only a rename that went through can close the archive pane; shown is tested against the old
    // path and anything under it.
    if (renamed)
        closeArchivePaneShowing(shown, {before});
}
