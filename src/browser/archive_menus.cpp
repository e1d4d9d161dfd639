// The archive pane's context menu and column header menu.

#include "browser/archive_view_controller.h"
#include "itemviews/rebuilt_menus.h"
#include "itemviews/selection_paths.h"
#include "itemviews/share_services.h"
#include "model/settings_records.h"
#include "model/strings.h"
#include "operations/compress_launchers.h"
#include "operations/extract_launchers.h"
#include "operations/zip_manager.h"
#include "services/file_opening.h"
#include "services/file_queries.h"
#include "services/path_strings.h"
#include "services/standard_folders.h"

#include <QMenu>
#include <QTimer>

namespace {

// Menu titles come from the string table; names shown in them are escaped by their builders.
QAction* makeAction(QObject* parent, const char* titleKey, const char* actionName, std::function<void()> run)
{
    // The action is a child of parent and its triggered connection uses parent as context, so
    // deleting the parent deletes the action and cuts the connection; run is moved into the slot
    // and only called on trigger.
    auto* action = new QAction(localizedString(QString::fromLatin1(titleKey)), parent);
    action->setObjectName(QString::fromLatin1(actionName));
    QObject::connect(action, &QAction::triggered, parent, [run = std::move(run)] { run(); });
    return action;
}

// An entry that opens a submenu. The submenu belongs to the entry's menu and goes when it is emptied.
QAction* makeSubmenu(QMenu* owner, const char* titleKey, const char* name)
{
    // Callers reach the submenu to fill it through menu() on the returned action, which is the
    // entry added to the parent menu.
    auto* submenu = new QMenu(localizedString(QString::fromLatin1(titleKey)), owner);
    submenu->menuAction()->setObjectName(QString::fromLatin1(name));
    return submenu->menuAction();
}

// A single & in a menu title marks the next character as a keyboard mnemonic and is not shown;
// doubling each one shows it as written, e.g. "R&D" becomes "R&&D".
QString escapedMenuText(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace

// Read anew on each call: the entries below call it from their trigger lambdas, so they act on the
// selection as it stands when chosen, not when the menu was built.
QStringList ArchiveViewController::selectedFilePaths() const
{
    QStringList paths;
    globalGetUserSelectFileFromTable(selectedTreeItems(), paths);
    return paths;
}

// Null rows and rows inside an archive never allow a new item. A local folder is checked itself
// and anything else by its parent folder, e.g. a row for /a/b.txt checks whether /a is writable.
bool ArchiveViewController::isSupportNewBuild(const TreeItemPtr& sTreeItem) const
{
    const FileInfoPtr info = sTreeItem ? sTreeItem->getItemData() : nullptr;
    if (!info || info->m_iType == OperateFileType::ArchiveSubDir || info->m_iType == OperateFileType::ArchiveSubFile)
        return false;
    return isSupportNewBuild(globalIsLocalDirectoryPath(info->m_strFilePath)
                                 ? info->m_strFilePath
                                 : globalGetParentDirectoryPath(info->m_strFilePath));
}

bool ArchiveViewController::isSupportNewBuild(const QString& strDirPath) const
{
    return globalIsWritableDirPath(strDirPath);
}

// Only a user-selected list lets rows be removed, and only when every row is a direct child of the
// table tree's root: one nested or null row refuses the whole selection, while an empty list
// passes.
bool ArchiveViewController::isSupportRemove(const QList<TreeItemPtr>& sTreeItems) const
{
    if (m_sViewContentInfo.iContentSources != ContentSources::userSelect)
        return false;
    const TreeItemPtr root = m_sTableTree ? m_sTableTree->getRootItem() : nullptr;
    for (const TreeItemPtr& item : sTreeItems)
        if (!item || item->getParentItem() != root)
            return false;
    return true;
}

QAction* ArchiveViewController::getCompressMenuItem()
{
    // The three entries differ only in target: the default place, the desktop, or a dialog
    // parented to the pane and opened in compress mode.
    QAction* item = makeSubmenu(m_ctrlArchiveMenu, "msg.compress", "compressMenu");
    QMenu* menu = item->menu();
    menu->addAction(makeAction(menu, "msg.compressDefault", "compressAsDefaultAtMenu",
                               [this] { globalCompressAsDefault(selectedFilePaths()); }));
    menu->addAction(makeAction(menu, "msg.compressDesktop", "compressAsDesktopAtMenu",
                               [this] { globalCompressAsDesktop(selectedFilePaths()); }));
    menu->addAction(makeAction(menu, "msg.compress...", "compressAsCustomAtMenu", [this] {
        globalCompressAsCustom(this, selectedFilePaths(), CompressViewSetModel::compress);
    }));
    return item;
}

QAction* ArchiveViewController::getPackageMenuItem()
{
    // Offered both beside Compress for ordinary rows and beside Extract when several archives are
    // selected, with the same three targets.
    QAction* item = makeSubmenu(m_ctrlArchiveMenu, "msg.package", "packageMenu");
    QMenu* menu = item->menu();
    menu->addAction(makeAction(menu, "msg.packageDefault", "packageAsDefaultAtMenu",
                               [this] { globalPackageAsDefault(selectedFilePaths()); }));
    menu->addAction(makeAction(menu, "msg.packageDesktop", "packageAsDesktopAtMenu",
                               [this] { globalPackageAsDesktop(selectedFilePaths()); }));
    menu->addAction(makeAction(menu, "msg.package...", "packageAsCustomAtMenu",
                               [this] { globalPackageAsCustom(this, selectedFilePaths()); }));
    return item;
}

QAction* ArchiveViewController::getUncompressMenuItem()
{
    // Offered when the selection is local archive files; each entry extracts the files selected at
    // the moment it is triggered.
    QAction* item = makeSubmenu(m_ctrlArchiveMenu, "msg.extract", "extractMenu");
    QMenu* menu = item->menu();
    menu->addAction(makeAction(menu, "msg.extractDefault", "uncompresAsDefaultAtMenu",
                               [this] { globalUncompressAsDefault(selectedFilePaths()); }));
    menu->addAction(makeAction(menu, "msg.extractDeskstop", "uncompresAsDesktopAtMenu",
                               [this] { globalUncompressAsDesktop(selectedFilePaths()); }));
    menu->addAction(makeAction(menu, "msg.extract...", "uncompresAsCustomAtMenu",
                               [this] { globalUncompressAsCustom(this, selectedFilePaths()); }));
    return item;
}

QAction* ArchiveViewController::getAllFileUncompressMenuItem()
{
    QAction* item = makeSubmenu(m_ctrlArchiveMenu, "msg.allFiles", "allFilesMenu");
    QMenu* menu = item->menu();
    // Rows are ignored here: shown resolves the archive behind the path control each time an entry
    // is triggered, so the whole archive being browsed is extracted.
    auto shown = [this] { return QStringList{getCurrentArchiveFilePath()}; };
    menu->addAction(makeAction(menu, "msg.extractDefault", "uncompressAllAsDefaultAtMenu",
                               [shown] { globalUncompressAsDefault(shown()); }));
    menu->addAction(makeAction(menu, "msg.extractDeskstop", "uncompressAllAsDesktopAtMenu",
                               [shown] { globalUncompressAsDesktop(shown()); }));
    menu->addAction(makeAction(menu, "msg.extract...", "uncompressAllAsCustomAtMenu",
                               [this, shown] { globalUncompressAsCustom(this, shown()); }));
    return item;
}

QAction* ArchiveViewController::getChooseFileUncompressMenuItem()
{
    QAction* item = makeSubmenu(m_ctrlArchiveMenu, "msg.chooseFile", "chosenItemsMenu");
    QMenu* menu = item->menu();
    // Extracts only the rows chosen inside the archive; the destination is passed on as a
    // ChosenExtractTo value instead of a path list.
    menu->addAction(makeAction(menu, "msg.extractDefault", "uncompressChooseAsDefaultAtMenu",
                               [this] { extractChosenItems(ChosenExtractTo::defaultFolder); }));
    menu->addAction(makeAction(menu, "msg.extractDeskstop", "uncompressChooseAsDesktopAtMenu",
                               [this] { extractChosenItems(ChosenExtractTo::desktop); }));
    menu->addAction(makeAction(menu, "msg.extract...", "uncompressChooseAsCustomAtMenu",
                               [this] { extractChosenItems(ChosenExtractTo::askFolder); }));
    return item;
}

QAction* ArchiveViewController::getNewBuildMenuItem(bool bEnable)
{
    QAction* item = makeSubmenu(m_ctrlArchiveMenu, "msg.new", "newMenu");
    QMenu* menu = item->menu();
    menu->addAction(makeAction(menu, "msg.folder", "createNewFloderAtMenu", [this] { createNewFloderAtMenu(); }));
    menu->addSeparator();
    menu->addAction(makeAction(menu, "msg.textFile", "createNewTextFileAtMenu", [this] { createNewTextFileAtMenu(); }));
    // Disabling the entry greys out the whole submenu; both calls in menuForItem pass true after
    // isSupportNewBuild has already agreed.
    item->setEnabled(bEnable);
    return item;
}

QAction* ArchiveViewController::getRenameMenuItem(bool bEnable)
{
    // An action, not a submenu; menuForItem adds it only when every selected row can be deleted.
    QAction* item = makeAction(m_ctrlArchiveMenu, "msg.rename", "renameAtMenu", [this] { renameAtMenu(); });
    item->setEnabled(bEnable);
    return item;
}

QAction* ArchiveViewController::getShareMenuItem()
{
    QAction* item = makeSubmenu(m_ctrlArchiveMenu, "msg.share", "shareMenu");
    // Unlike the other entries, the paths are read once here and captured by value in each action,
    // so a share uses the selection as it was when the menu opened. Each service returned for the
    // URLs gets one action; titles come from the services, not the string table, hence the
    // escaping.
    const QStringList paths = selectedFilePaths();
    QList<QUrl> urls;
    globalConvertToURL(paths, urls);
    QMenu* menu = item->menu();
    for (const ShareService& service : globalShareServicesForItems(urls)) {
        auto* action = new QAction(service.icon, escapedMenuText(service.strTitle), menu);
        action->setObjectName(QStringLiteral("shareAtMenu"));
        connect(action, &QAction::triggered, this, [paths, service] { globalShare(paths, service); });
        menu->addAction(action);
    }
    return item;
}

QMenu* ArchiveViewController::menuForItem(ZipOutlineView*, const QModelIndex&, int)
{
    // Made once and reused, so the aboutToHide hook below is connected a single time.
    if (!m_ctrlArchiveMenu) {
        m_ctrlArchiveMenu = new QMenu(this);
        // A preview that came due while the menu was up, or is still to come, waits for what is chosen
        // from it (a menu closes before its item acts; the timer runs after both).
        connect(m_ctrlArchiveMenu, &QMenu::aboutToHide, this, [this] {
            // Nothing to hold when no preview was queued for after the menu and the settle timer
            // is idle; otherwise the preview is held and the timer restarted from zero.
            if (!m_bPreviewAfterMenu && !m_previewSettle->isActive())
                return;
            holdPreviewForMenu();
            m_previewSettle->start();
        });
    }
    // Entries from the previous opening are removed before this one is built, since every entry is
    // made anew on each call.
    emptyRebuiltMenu(m_ctrlArchiveMenu);
    QMenu* menu = m_ctrlArchiveMenu;

    const QList<TreeItemPtr> rows = selectedTreeItems();
    tellToolbar(rows);
    int count = 0;
    auto state = ChooseFileState::SingleNorArchive;
    QList<TreeItemPtr> items;
    bool hasImage = false;
    bool allDeletable = true;
    // Fills count, state, items, hasImage and allDeletable from the rows; the initial values stand
    // wherever the call leaves an output as it was.
    globalGetUserSelectTableItemsState(rows, count, state, items, hasImage, allDeletable);
    const bool userList = m_sViewContentInfo.iContentSources == ContentSources::userSelect;

    // No selected rows: a click on empty space. No menu is returned when the path control resolves
    // to no local path or the location is an archive package; a list offers only Add, a folder
    // Refresh and, when writable, New.
    if (count < 1) {
        const std::optional<QString> shown = getLocalPathInPathControl();
        if (!shown || shown->isEmpty() || ZipManager::isArchiveFilePackage(*shown))
            return nullptr;
        if (userList) {
            menu->addAction(makeAction(menu, "msg.add", "addAtMenu", [this] { chooseNewFilesAddToTable(); }));
            return menu;
        }
        menu->addAction(makeAction(menu, "msg.refresh", "refreshAtMenu", [this] { refreshAtMenu(); }));
        if (isSupportNewBuild(*shown))
            menu->addAction(getNewBuildMenuItem(true));
        return menu;
    }

    // Rows inside an archive: extract all of it or the chosen rows, and View only for a single
    // file entry, never a folder.
    if (state == ChooseFileState::SingleInArchive || state == ChooseFileState::MultipleInArchive) {
        menu->addAction(getAllFileUncompressMenuItem());
        menu->addSeparator();
        menu->addAction(getChooseFileUncompressMenuItem());
        const FileInfoPtr first = items.first()->getItemData();
        if (state == ChooseFileState::SingleInArchive && first && first->m_iType == OperateFileType::ArchiveSubFile) {
            menu->addSeparator();
            menu->addAction(makeAction(menu, "msg.view", "quickLookArchiveFileAtMenu",
                                       [this] { quickLookArchiveFileAtMenu(); }));
        }
        return menu;
    }

    // Local rows from here on. single counts one archive as well as one other row, so View, Rename
    // and Comment below appear for either.
    const bool archives = state == ChooseFileState::SingleArchive || state == ChooseFileState::MultipleArchive;
    const bool single = state == ChooseFileState::SingleNorArchive || state == ChooseFileState::SingleArchive;
    const bool canMakeNew = single && isSupportNewBuild(items.first());
    // Archives get Extract, and Package too when several are chosen; any other selection gets
    // Compress and Package.
    if (archives) {
        menu->addAction(getUncompressMenuItem());
        if (state == ChooseFileState::MultipleArchive) {
            menu->addSeparator();
            menu->addAction(getPackageMenuItem());
        }
    } else {
        menu->addAction(getCompressMenuItem());
        menu->addSeparator();
        menu->addAction(getPackageMenuItem());
    }
    // In a list, Remove needs every row at top level while Add is always there; in a folder, Move
    // to Trash needs every row deletable.
    if (userList) {
        menu->addSeparator();
        if (isSupportRemove(items))
            menu->addAction(makeAction(menu, "msg.remove", "removeAtMenu", [this] { removeAtMenu(); }));
        menu->addAction(makeAction(menu, "msg.add", "addAtMenu", [this] { chooseNewFilesAddToTable(); }));
    } else if (allDeletable) {
        menu->addSeparator();
        menu->addAction(makeAction(menu, "msg.moveToTrash", "moveToTrashAtMenu", [this] { moveToTrashAtMenu(); }));
    }
    // New is offered beside a single row outside a list, only where the row's folder, or the row
    // itself if it is a folder, is writable.
    if (single && canMakeNew && !userList) {
        menu->addSeparator();
        menu->addAction(getNewBuildMenuItem(true));
    }
    menu->addSeparator();
    if (single) {
        menu->addAction(makeAction(menu, "msg.view", "quickLookAtMenu", [this] { quickLookAtMenu(); }));
        if (allDeletable)
            menu->addAction(getRenameMenuItem(true));
        menu->addAction(makeAction(menu, "msg.comment", "commentAtMenu", [this] { commentAtMenu(); }));
        if (!userList)
            menu->addAction(makeAction(menu, "msg.refresh", "refreshAtMenu", [this] { refreshAtMenu(); }));
    }
    // Share and showInFinderAtMenu end every menu for local rows whatever the count.
    menu->addAction(getShareMenuItem());
    menu->addSeparator();
    menu->addAction(makeAction(menu, "msg.showInFinder", "showInFinderAtMenu", [this] { showInFinderAtMenu(); }));
    return menu;
}

// ---- column header menu -----------------------------------------------------------------------------

std::optional<int> ArchiveViewController::getTableColumn(ColumnIdentifier sIdentifier) const
{
    // The identifier's value is used as the column number directly; a value outside the model's
    // columns, e.g. 6 with 5 columns, gives no column.
    const int column = int(sIdentifier);
    if (column < 0 || column >= m_model->columnCount())
        return std::nullopt;
    return column;
}

bool ArchiveViewController::isColumnHidden(ColumnIdentifier sIdentifier) const
{
    const std::optional<int> column = getTableColumn(sIdentifier);
    // A column the model lacks counts as hidden, so its header entry shows unchecked.
    return !column || m_ctrlArchiveTable->isColumnHidden(*column);
}

void ArchiveViewController::toggleColumn(ColumnIdentifier sIdentifier)
{
    // The name column is never offered: hiding it would leave rows without a name.
    const std::optional<int> column = getTableColumn(sIdentifier);
    if (!column || sIdentifier == ColumnIdentifier::fileName)
        return;
    // Flips the view's current state rather than taking the action's check mark, so the two cannot
    // drift apart.
    m_ctrlArchiveTable->setColumnHidden(*column, !m_ctrlArchiveTable->isColumnHidden(*column));
}

QMenu* ArchiveViewController::menuForColumn(QTreeView*, int)
{
    // Made once and cleared each time; clear() deletes the actions the menu owns, which makeAction
    // parents to it.
    if (!m_sHeaderMenu)
        m_sHeaderMenu = new QMenu(this);
    m_sHeaderMenu->clear();
    struct Entry {
        const char* titleKey;
        const char* actionName;
        ColumnIdentifier column;
    };
    // The name column has no entry. Each check mark is read from the view when the menu is built.
    static const Entry entries[] = {
        {"msg.dateModified", "CheckModifyTimeAtMenu", ColumnIdentifier::modifyTime},
        {"msg.size", "CheckSizeAtMenu", ColumnIdentifier::size},
        {"msg.kind", "CheckKindAtMenu", ColumnIdentifier::kind},
        {"msg.comments", "CheckCommentAtMenu", ColumnIdentifier::comment},
    };
    for (const Entry& entry : entries) {
        const ColumnIdentifier column = entry.column;
        QAction* action =
            makeAction(m_sHeaderMenu, entry.titleKey, entry.actionName, [this, column] { toggleColumn(column); });
        action->setCheckable(true);
        action->setChecked(!isColumnHidden(column));
        m_sHeaderMenu->addAction(action);
    }
    return m_sHeaderMenu;
}
