/*
 * Keeps the toolbar's one selection record and sets Compress, Extract and Test from it.
 * globalUpdateSelectTableInfoAndState classifies the items with globalGetTreeItemsState, enables
 * the buttons for that kind, then stores pane, outline and items. Entries inside an archive are
 * replaced by the archive the browser shows, through selectBrowsedArchive. The row variant also
 * turns an empty row selection into that browsed archive. Everything reads and writes
 * g_sCurSelectTableInfo and the main window global, which may be null.
 */
#include "shell/selection_state.h"

#include "browser/archive_view_controller.h"
#include "itemviews/selection_kinds.h"
#include "operations/zip_manager.h"
#include "services/local_file_attributes.h"
#include "shell/main_window.h"
#include "shell/window_status_bar.h"

#include <QAbstractItemView>

UserSelectTableInfo g_sCurSelectTableInfo;

void UserSelectTableInfo::clearUp()
{
    sViewController = nullptr;
    sOutlineView = nullptr;
    sSelectItems.reset();
}

void UserSelectTableInfo::removeItem(const QList<TreeItemPtr>& sRemoveItems)
{
    // An empty request, or no stored list, changes nothing.
    if (sRemoveItems.isEmpty() || !sSelectItems)
        return;
    for (const TreeItemPtr& item : sRemoveItems) {
        // Once the stored list is empty, the remaining items are skipped.
        if (sSelectItems->isEmpty())
            continue;
        // removeAt takes out the first match only, so an item stored twice leaves one copy behind.
        const qsizetype at = sSelectItems->indexOf(item);  // shared pointers compare by identity
        if (at >= 0)
            sSelectItems->removeAt(at);
    }
}

namespace {

void setToolbar(bool compress, bool uncompress, bool test)
{
    if (MainWindowController* window = g_sMainWindowController) {
        window->enableTestButton(test);
        window->enableCompressButton(compress);
        window->enableUncompressButton(uncompress);
    }
}

void disableAll()
{
    // Without a main window there are no buttons, so only the record is cleared; with one, the
    // record is left as it is.
    if (MainWindowController* window = g_sMainWindowController)
        window->disableAllOptionButtons();
    else
        g_sCurSelectTableInfo.clearUp();
}

void store(QWidget* pane, QAbstractItemView* outline, const QList<TreeItemPtr>& items)
{
    g_sCurSelectTableInfo.sViewController = pane;
    g_sCurSelectTableInfo.sOutlineView = outline;
    g_sCurSelectTableInfo.sSelectItems = items;
}

// The archive that the browser shows stands for the selection: only Extract acts on it, as a whole.
void selectBrowsedArchive()
{
    ArchiveViewController* browser = g_sArchiveViewController;
    const std::optional<QString> path = browser ? browser->getLocalPathInPathControl() : std::nullopt;
    // No browser, no path, an empty path, or a path not judged an archive package turns everything
    // off.
    if (!path || path->isEmpty() || !ZipManager::isArchiveFilePackage(*path)) {
        disableAll();
        return;
    }
    auto info = std::make_shared<FileInfo>();
    info->m_strFilePath = *path;
    auto item = std::make_shared<TreeItem>(info);
    // Fills in the new FileInfo's attributes for the path before the item is stored.
    globalGetLocalFileAttribute(*info);
    // The record names the browser and its table as pane and outline, with the archive as its only
    // item.
    store(browser, browser->m_ctrlArchiveTable, {item});
    if (MainWindowController* window = g_sMainWindowController) {
        window->enableCompressButton(false);
        window->enableUncompressButton(true);
        window->enableTestButton(false);
    }
}

}  // namespace

void globalUpdateSelectTableInfoAndState(QWidget* sViewController, QAbstractItemView* sOutlineView,
                                         const QList<TreeItemPtr>& sSelectItems)
{
    // The status line shows the selection before it is classified, an empty selection included.
    if (MainWindowController* window = g_sMainWindowController)
        window->statusLine()->showSelection(sSelectItems);
    if (sSelectItems.isEmpty()) {
        disableAll();
        return;
    }
    ChooseFileState state = ChooseFileState::SingleNorArchive;
    bool hasImage = false;
    bool allDeletable = true;
    globalGetTreeItemsState(sSelectItems, state, hasImage, allDeletable);
    switch (state) {
    case ChooseFileState::SingleNorArchive: {
        // A folder cannot be tested; a file not named like an archive may be one after all.
        const FileInfoPtr first = sSelectItems.first() ? sSelectItems.first()->getItemData() : nullptr;
        // With no first item, or no data for it, Test keeps its previous state.
        if (MainWindowController* window = g_sMainWindowController; window && first)
            window->enableTestButton(!first->isDirectory());
        if (MainWindowController* window = g_sMainWindowController) {
            window->enableCompressButton(true);
            window->enableUncompressButton(false);
        }
        break;
    }
    case ChooseFileState::MultipleNorArchive:
    case ChooseFileState::MultipleMixture: setToolbar(true, false, false); break;
    case ChooseFileState::SingleArchive: setToolbar(false, true, true); break;
    case ChooseFileState::MultipleArchive: setToolbar(true, true, false); break;
    case ChooseFileState::SingleInArchive:
    // Returns before store, so the record holds the browsed archive rather than these entries (or
    // everything is off).
    case ChooseFileState::MultipleInArchive: selectBrowsedArchive(); return;
    }
    // Stored only after the buttons are set; an empty selection returned earlier and left the
    // record to disableAll.
    store(sViewController, sOutlineView, sSelectItems);
}

void globalUpdateSelectTableInfoAndStateFromRows(QWidget* sViewController, QAbstractItemView* sOutlineView,
                                                 const QList<TreeItemPtr>& sSelectedRows)
{
    if (sSelectedRows.isEmpty()) {
        if (MainWindowController* window = g_sMainWindowController)
            window->statusLine()->showSelection({});
        // An empty row selection falls back to the archive the browser shows, whichever pane
        // reported it.
        selectBrowsedArchive();
    }
    else
        globalUpdateSelectTableInfoAndState(sViewController, sOutlineView, sSelectedRows);
}
