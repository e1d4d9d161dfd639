/*
 * Builds the window's File, Edit, View and Help menus, each item a QAction added to its menu and
 * to the window so its key works with the menus closed. updateStates recomputes which items are
 * enabled and checked: before a menu opens, when one of the items' keys is pressed, and after sort
 * or sidebar changes. Delete, Return, Space, Backspace and keypad Enter act only inside the
 * archive and workspace outlines, through outline-bound shortcuts that refresh the states and
 * trigger the item only while it is enabled. Commands go to the workspace pane (pane 0) or the
 * archive pane (pane 1), chosen by where the keyboard focus is.
 */
#include "shell/main_menu_bar.h"

#include "browser/archive_view_controller.h"
#include "dialogs/alerts.h"
#include "itemviews/path_control.h"
#include "itemviews/selection_paths.h"
#include "model/strings.h"
#include "operations/extract_launchers.h"
#include "services/path_strings.h"
#include "shell/main_view.h"
#include "shell/main_window.h"
#include "workspace/workspace_view_controller.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QShortcut>
#include <QToolButton>

namespace {

QString msg(const char* key)
{
    return localizedString(QLatin1String(key));
}

// The selected rows' summary, as the context menus judge them.
struct RowsState {
    QList<TreeItemPtr> items;
    int count = 0;
    ChooseFileState state = ChooseFileState::SingleNorArchive;
    bool allDeletable = true;
    // Exactly one row that is a file or an archive of its own, not an entry inside an archive.
    bool single() const
    {
        return count == 1 && (state == ChooseFileState::SingleNorArchive || state == ChooseFileState::SingleArchive);
    }
    // Any rows, none of them entries inside an archive.
    bool local() const
    {
        return count > 0 && state != ChooseFileState::SingleInArchive && state != ChooseFileState::MultipleInArchive;
    }
};

RowsState rowsState(const QList<TreeItemPtr>& rows)
{
    RowsState s;
    bool hasImage = false;
    // The image flag is filled but not used.
    globalGetUserSelectTableItemsState(rows, s.count, s.state, s.items, hasImage, s.allDeletable);
    return s;
}

bool hasRows(const QAbstractItemView* view)
{
    // False for a missing view, one hidden within its window, one without a model, or an empty top
    // level.
    return view && view->isVisibleTo(view->window()) && view->model() && view->model()->rowCount() > 0;
}

}  // namespace

MainMenuBar::MainMenuBar(MainWindowController* window) : QObject(window), m_window(window)
{
    QMenuBar* bar = window->menuBar();
    bar->setObjectName(QStringLiteral("mainMenuBar"));
    const auto menu = [&](const char* key, const char* name) {
        QMenu* m = bar->addMenu(msg(key));
        m->setObjectName(QLatin1String(name));
        // Each top-level menu refreshes all states just before it opens.
        connect(m, &QMenu::aboutToShow, this, &MainMenuBar::updateStates);
        m_menus << m;
        return m;
    };

    QMenu* file = menu("msg.menuFile", "fileMenu");
    add(file, "open", "msg.menuOpen", &MainMenuBar::openFiles, {QKeySequence::Open});
    add(file, "addFolder", "msg.menuAddFolder", &MainMenuBar::addFolder);
    file->addSeparator();
    add(file, "compress", "msg.menuCompress", &MainMenuBar::compress);
    add(file, "extract", "msg.menuExtract", &MainMenuBar::extract);
    add(file, "test", "msg.menuTest", &MainMenuBar::test);
    file->addSeparator();
    add(file, "quit", "msg.menuQuit", &MainMenuBar::quit, {QKeySequence(Qt::CTRL | Qt::Key_Q)});

    QMenu* edit = menu("msg.menuEdit", "editMenu");
    add(edit, "rename", "msg.menuRename", &MainMenuBar::rename, {QKeySequence(Qt::Key_F2)});
    add(edit, "newFolder", "msg.menuNewFolder", &MainMenuBar::newFolder, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)});
    add(edit, "newTextFile", "msg.menuNewTextFile", &MainMenuBar::newTextFile);
    add(edit, "comment", "msg.menuComment", &MainMenuBar::comment);
    edit->addSeparator();
    // Shift+Delete (deleting for good) is not offered: files leave only for the Trash.
    addOutlineKey(add(edit, "moveToTrash", "msg.menuMoveToTrash", &MainMenuBar::moveToTrash), QKeySequence(Qt::Key_Delete));
    // Delete goes through addOutlineKey rather than as a shortcut, so it never fires outside the
    // outlines.
    edit->addSeparator();
    add(edit, "selectAll", "msg.menuSelectAll", &MainMenuBar::selectAll, {QKeySequence(Qt::CTRL | Qt::Key_A)});
    edit->addSeparator();
    // Ctrl+, and the desktop's own Preferences key, where it names one.
    QList<QKeySequence> preferenceKeys{QKeySequence(Qt::CTRL | Qt::Key_Comma)};
    for (const QKeySequence& key : QKeySequence::keyBindings(QKeySequence::Preferences))
        if (!preferenceKeys.contains(key))
            preferenceKeys << key;
    add(edit, "preferences", "msg.menuPreferences", &MainMenuBar::preferencesMainMenu, preferenceKeys);

    QMenu* view = menu("msg.menuView", "viewMenu");
    add(view, "showWorkspace", "msg.menuShowWorkspace", &MainMenuBar::toggleWorkspace)->setCheckable(true);
    add(view, "showPreview", "msg.menuShowPreview", &MainMenuBar::togglePreview)->setCheckable(true);
    view->addSeparator();
    addOutlineKey(add(view, "openSelected", "msg.menuOpenSelected", &MainMenuBar::openSelected),
                  QKeySequence(Qt::Key_Return));
    addOutlineKey(add(view, "quickLook", "msg.menuQuickLook", &MainMenuBar::quickLook), QKeySequence(Qt::Key_Space));
    QAction* up = add(view, "goUp", "msg.menuGoUp", &MainMenuBar::goUp,
                      {QKeySequence(Qt::ALT | Qt::Key_Left), QKeySequence(Qt::ALT | Qt::Key_Up)});
    // Alt+Left and Alt+Up go up from anywhere in the window; Backspace only inside an outline.
    m_outlineKeys.insert(QKeySequence(Qt::Key_Backspace), up);
    add(view, "refresh", "msg.menuRefresh", &MainMenuBar::refresh, {QKeySequence(Qt::Key_F5)});
    view->addSeparator();
    QMenu* sort = view->addMenu(msg("msg.menuSortBy"));
    sort->setObjectName(QStringLiteral("sortMenu"));
    auto* columns = new QActionGroup(this);
    const std::pair<const char*, const char*> sortItems[] = {{"sortByName", "msg.menuSortName"},
                                                             {"sortByModified", "msg.menuSortModified"},
                                                             {"sortBySize", "msg.menuSortSize"},
                                                             {"sortByKind", "msg.menuSortKind"}};
    // The index is the column handed to sortBy and must match the order in its table and in
    // updateStates: 0 name, 1 modified, 2 size, 3 kind.
    for (int column = 0; column < 4; ++column) {
        // No slot here: the click is connected below to sortBy with its column.
        QAction* item = add(sort, QLatin1String(sortItems[column].first), sortItems[column].second, nullptr);
        item->setCheckable(true);
        columns->addAction(item);
        connect(item, &QAction::triggered, this, [this, column] { sortBy(column); });
    }
    sort->addSeparator();
    auto* ways = new QActionGroup(this);
    // Both ways sit in an exclusive group, so checking one unchecks the other.
    for (QAction* item : {add(sort, QStringLiteral("sortAscending"), "msg.menuAscending", &MainMenuBar::sortAscending),
                          add(sort, QStringLiteral("sortDescending"), "msg.menuDescending", &MainMenuBar::sortDescending)}) {
        item->setCheckable(true);
        ways->addAction(item);
    }

    QMenu* help = menu("msg.menuHelp", "helpMenu");
    add(help, "about", "msg.menuAbout", &MainMenuBar::about);

    // The items' keys act only while the item is enabled: the states are refreshed as such a key comes.
    qApp->installEventFilter(this);
    // Each pane is told apart by its type, not its position, before its outline gets the keys.
    for (QWidget* pane : {window->mainViewController()->pane(0), window->mainViewController()->pane(1)}) {
        if (auto* archive = qobject_cast<ArchiveViewController*>(pane))
            attachOutlineKeys(archive->m_ctrlArchiveTable);
        else if (auto* workspace = qobject_cast<WorkspaceViewController*>(pane))
            attachOutlineKeys(workspace->m_ctrlWorkspaceTable);
    }
    // Initial states, before any menu opens or key is pressed.
    updateStates();
}

// Records the item by name for updateStates, and its keys in m_keys for the event filter. With a
// null run the caller connects the item itself.
QAction* MainMenuBar::add(QMenu* menu, const QString& name, const char* titleKey, void (MainMenuBar::*run)(),
                          const QList<QKeySequence>& keys)
{
    auto* action = new QAction(msg(titleKey), menu);
    action->setObjectName(name);
    action->setShortcuts(keys);
    // The menu bar's keys work wherever the focus is in the window, also while its menus are closed.
    m_window->addAction(action);
    menu->addAction(action);
    if (run)
        connect(action, &QAction::triggered, this, run);
    m_actions.insert(name, action);
    m_keys << keys;
    return action;
}

// The tab puts the key in the menu's key column without making it a shortcut; the key acts only
// through attachOutlineKeys.
void MainMenuBar::addOutlineKey(QAction* action, const QKeySequence& key)
{
    action->setText(action->text() + u'\t' + key.toString(QKeySequence::NativeText));
    m_outlineKeys.insert(key, action);
}

void MainMenuBar::attachOutlineKeys(QWidget* outline)
{
    if (!outline)
        return;
    m_outlines << outline;
    // A copy, so keypad Enter is added for this outline without changing the shared map.
    QHash<QKeySequence, QAction*> keys = m_outlineKeys;
    // Enter on the keypad opens as Return does.
    keys.insert(QKeySequence(Qt::Key_Enter), m_outlineKeys.value(QKeySequence(Qt::Key_Return)));
    // The pane's own keys that an item takes over here (two shortcuts on one key would both be refused).
    for (QShortcut* own : outline->findChildren<QShortcut*>(Qt::FindDirectChildrenOnly))
        if (keys.contains(own->key()))
            own->setEnabled(false);
    // Each outline key gets its own shortcut; the map holds the Return entry under two keys,
    // Return and keypad Enter.
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        // Only the outline itself: a name being typed in it keeps its keys.
        auto* shortcut = new QShortcut(it.key(), outline, nullptr, nullptr, Qt::WidgetShortcut);
        QAction* action = it.value();
        // One press opens once: held down, the key would hand the file to the desktop at every repeat.
        shortcut->setAutoRepeat(action != m_outlineKeys.value(QKeySequence(Qt::Key_Return)));
        // States are refreshed first, as they may be stale since the last menu opened; a disabled
        // item's key does nothing.
        connect(shortcut, &QShortcut::activated, this, [this, action] {
            updateStates();
            if (action->isEnabled())
                action->trigger();
        });
    }
}

// Never consumes an event: it only refreshes the states before Qt matches a key against the items'
// shortcuts.
bool MainMenuBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->keyCombination());
        // Only for this window's keys, and once per press: the event travels on from its receiver up to
        // the window, and is not handled again there.
        auto* widget = qobject_cast<QWidget*>(watched);
        // A ShortcutOverride goes from the focused widget up through its parents, and each step
        // reaches this filter with the same event. A step from an ancestor of the widget that
        // already refreshed is recognised as the same press.
        const bool passedUp = event == m_lastOverride && m_lastReceiver && widget && widget != m_lastReceiver
                              && widget->isAncestorOf(m_lastReceiver);
        if (widget && widget->window() == m_window && m_keys.contains(pressed) && !passedUp) {
            m_lastOverride = event;
            m_lastReceiver = widget;
            updateStates();
        }
        // At the window the memory is cleared, so a later event at the same address is not taken
        // for this one.
        if (widget && widget->isWindow())
            m_lastOverride = nullptr;
    }
    return QObject::eventFilter(watched, event);
}

ArchiveViewController* MainMenuBar::archivePane() const
{
    // Null when pane 1 is not an archive view, and likewise for pane 0 below.
    return qobject_cast<ArchiveViewController*>(m_window->mainViewController()->pane(1));
}

WorkspaceViewController* MainMenuBar::workspacePane() const
{
    return qobject_cast<WorkspaceViewController*>(m_window->mainViewController()->pane(0));
}

bool MainMenuBar::workspaceActive() const
{
    // True only when the focus is the workspace pane or inside it; the edit and view commands use
    // this to choose their pane.
    WorkspaceViewController* workspace = workspacePane();
    QWidget* focus = QApplication::focusWidget();
    return workspace && focus && (focus == workspace || workspace->isAncestorOf(focus));
}

void MainMenuBar::updateStates()
{
    ArchiveViewController* archive = archivePane();
    WorkspaceViewController* workspace = workspacePane();
    const bool onWorkspace = workspaceActive();
    const auto set = [this](const char* name, bool enabled) {
        if (QAction* action = m_actions.value(QLatin1String(name)))
            action->setEnabled(enabled);
    };
    const auto toolbar = [this](MainToolbarPos pos) {
        QToolButton* button = m_window->toolbarButton(pos);
        return button && button->isEnabled();
    };

    set("open", archive != nullptr);
    set("addFolder", workspace != nullptr);
    set("compress", toolbar(MainToolbarPos::compress));
    set("extract", toolbar(MainToolbarPos::uncompress));
    set("test", toolbar(MainToolbarPos::test));

    // Archive items stay disabled while its table is hidden.
    const bool archiveShown = archive && !archive->m_ctrlArchiveTable->isHidden();
    // True when the archive pane lists files the user chose rather than a folder or archive;
    // trash, new items and goUp treat it apart.
    const bool userList = archiveShown && archive->m_sViewContentInfo.iContentSources == ContentSources::userSelect;
    bool rename = false, newItem = false, comment = false, trash = false, open = false, look = false;
    if (onWorkspace) {
        const QList<TreeItemPtr> rows = workspace->selectedItems();
        // Deletable needs at least one row, and every row must have item data and be classified
        // deletable.
        bool deletable = !rows.isEmpty();
        for (const TreeItemPtr& item : rows)
            deletable = deletable && item->getItemData()
                        && classifyWorkspaceRow(item->getItemData()->m_strFilePath).bDeletable;
        rename = rows.size() == 1 && deletable;
        trash = deletable;
        open = rows.size() == 1;
    } else if (archiveShown) {
        const RowsState rows = rowsState(archive->selectedTreeItems());
        rename = rows.single() && rows.allDeletable;
        comment = rows.single();
        trash = rows.local() && rows.allDeletable && !userList;
        // With nothing selected, new items go into the folder the path bar shows, only when it is
        // a local folder and no archive is open.
        if (rows.count == 0) {
            const std::optional<QString> shown = archive->getLocalPathInPathControl();
            newItem = !userList && shown && !shown->isEmpty() && archive->getCurrentArchiveFilePath().isEmpty()
                      && archive->isSupportNewBuild(*shown);
        } else {
            newItem = rows.single() && !userList && archive->isSupportNewBuild(rows.items.first());
        }
        const QModelIndex current = archive->m_ctrlArchiveTable->currentIndex();
        // The current row must be selected; currentIndex may sit in any column, so column 0 is
        // checked.
        open = current.isValid()
               && archive->m_ctrlArchiveTable->selectionModel()->isSelected(current.siblingAtColumn(0));
        look = rows.count > 0;
    }
    set("rename", rename);
    set("newFolder", newItem);
    set("newTextFile", newItem);
    set("comment", comment);
    set("moveToTrash", trash);
    set("openSelected", open);
    set("quickLook", look);
    set("selectAll", onWorkspace ? hasRows(workspace->m_ctrlWorkspaceTable)
                                 : archiveShown && hasRows(archive->m_ctrlArchiveTable));
    set("preferences", true);
    set("quit", true);
    set("about", true);

    // Up as far as the top of the path bar: the workspace folder or the chosen-file list.
    const QString value = archiveShown ? archive->m_ctrlPathControl->stringValue() : QString();
    // Up stays off at the top: with no parent, and with parent "/" unless the pane shows a
    // chosen-file list.
    const QString parent = globalGetParentDirectoryPath(value);
    set("goUp", archiveShown && !parent.isEmpty() && (userList || parent != QLatin1String("/")));
    set("refresh", onWorkspace ? workspace->selectedItem() != nullptr
                               : archiveShown && archive->getLocalPathInPathControl().has_value());

    // These two follow the sidebars whether or not the items are enabled.
    m_actions.value(QStringLiteral("showWorkspace"))->setChecked(m_window->isLeftSidebarSelected());
    m_actions.value(QStringLiteral("showPreview"))->setChecked(m_window->isRightSidebarSelected());
    set("showWorkspace", workspace != nullptr);

    const char* sortNames[] = {"sortByName", "sortByModified", "sortBySize", "sortByKind"};
    const SortBy sortColumns[] = {SortBy::name, SortBy::modifytime, SortBy::size, SortBy::kind};
    for (int column = 0; column < 4; ++column) {
        set(sortNames[column], archiveShown);
        // Check marks follow the archive's sort even while its items are disabled.
        m_actions.value(QLatin1String(sortNames[column]))->setChecked(archive && archive->m_iSortBy == sortColumns[column]);
    }
    set("sortAscending", archiveShown);
    set("sortDescending", archiveShown);
    m_actions.value(QStringLiteral("sortAscending"))->setChecked(archive && archive->m_iSortWay == SortWay::ascend);
    m_actions.value(QStringLiteral("sortDescending"))->setChecked(archive && archive->m_iSortWay == SortWay::descend);
}

// ---- File ------------------------------------------------------------------------------------------------

void MainMenuBar::openFiles()
{
    m_window->openFileMain();
}

void MainMenuBar::addFolder()
{
    if (WorkspaceViewController* workspace = workspacePane())
        workspace->clickAddButton();
}

void MainMenuBar::compress()
{
    m_window->compressAsCustomMain();
}

void MainMenuBar::extract()
{
    // Entries chosen inside the shown archive are what is extracted; otherwise what the toolbar acts on.
    ArchiveViewController* archive = archivePane();
    // Entries are extracted only when the archive pane, not the workspace, has the focus.
    if (archive && !workspaceActive() && archive->hasSelectedArchiveEntries()) {
        archive->extractChosenItems(ArchiveViewController::ChosenExtractTo::askFolder);
        return;
    }
    m_window->uncompresAsCustomMain();
}

void MainMenuBar::test()
{
    m_window->clickTestButton();
}

void MainMenuBar::quit()
{
    // Goes through the window's own close handling rather than quitting directly.
    m_window->close();
}

// ---- Edit ------------------------------------------------------------------------------------------------

void MainMenuBar::rename()
{
    // Focus decides the pane: the workspace when it holds the focus, else the archive pane if
    // there is one.
    if (workspaceActive())
        workspacePane()->renameWorkspace();
    else if (ArchiveViewController* archive = archivePane())
        archive->renameAtMenu();
}

void MainMenuBar::newFolder()
{
    if (ArchiveViewController* archive = archivePane())
        archive->createNewFloderAtMenu();
}

void MainMenuBar::newTextFile()
{
    if (ArchiveViewController* archive = archivePane())
        archive->createNewTextFileAtMenu();
}

void MainMenuBar::comment()
{
    if (ArchiveViewController* archive = archivePane())
        archive->commentAtMenu();
}

void MainMenuBar::moveToTrash()
{
    if (workspaceActive())
        workspacePane()->moveToTrashWorkspace();
    else if (ArchiveViewController* archive = archivePane())
        archive->moveToTrashAtMenu();
}

void MainMenuBar::selectAll()
{
    if (workspaceActive()) {
        workspacePane()->m_ctrlWorkspaceTable->selectAll();
    } else if (ArchiveViewController* archive = archivePane()) {
        // Focus moves first, so the following commands go to the archive pane rather than the
        // workspace.
        archive->m_ctrlArchiveTable->setFocus(Qt::ShortcutFocusReason);
        archive->m_ctrlArchiveTable->selectAll();
    }
}

void MainMenuBar::preferencesMainMenu()
{
    m_window->mainViewController()->popupConfigViewController();
}

// ---- View ------------------------------------------------------------------------------------------------

void MainMenuBar::toggleWorkspace()
{
    // States refresh at once, so the check mark follows the sidebar.
    m_window->clickSidebar(0);
    updateStates();
}

void MainMenuBar::togglePreview()
{
    m_window->clickSidebar(1);
    updateStates();
}

void MainMenuBar::refresh()
{
    if (workspaceActive())
        workspacePane()->refreshAtMenu();
    else if (ArchiveViewController* archive = archivePane())
        archive->refreshAtMenu();
}

void MainMenuBar::goUp()
{
    if (ArchiveViewController* archive = archivePane())
        archive->clickGoUpButton();
}

void MainMenuBar::openSelected()
{
    // The workspace's row is shown in the archive pane, as a click shows it.
    if (workspaceActive())
        workspacePane()->clickWorkspaceTable();
    else if (ArchiveViewController* archive = archivePane())
        archive->doubleClickArchiveTable();
}

void MainMenuBar::quickLook()
{
    if (ArchiveViewController* archive = archivePane())
        archive->quickLookSelection();
}

void MainMenuBar::sortBy(int column)
{
    const SortBy columns[] = {SortBy::name, SortBy::modifytime, SortBy::size, SortBy::kind};
    // An index outside 0 to 3 sorts nothing; the current way is kept.
    if (ArchiveViewController* archive = archivePane(); archive && column >= 0 && column < 4)
        archive->sortInOrder(columns[column], archive->m_iSortWay);
    updateStates();
}

void MainMenuBar::sortAscending()
{
    if (ArchiveViewController* archive = archivePane())
        archive->sortInOrder(archive->m_iSortBy, SortWay::ascend);
    updateStates();
}

void MainMenuBar::sortDescending()
{
    if (ArchiveViewController* archive = archivePane())
        archive->sortInOrder(archive->m_iSortBy, SortWay::descend);
    updateStates();
}

// ---- Help ------------------------------------------------------------------------------------------------

void MainMenuBar::about()
{
    // Opened without blocking and deleted when closed.
    auto* box = new QMessageBox(m_window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(applicationDisplayName());
    box->setIconPixmap(m_window->windowIcon().pixmap(64, 64));
    // Plain text, so the version and the message are shown as they are and not read as markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(msg("msg.aboutText").arg(QApplication::applicationVersion()));
    box->open();
}
