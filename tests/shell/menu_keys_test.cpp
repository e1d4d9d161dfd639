// The menu bar's keys: each reaches its item's action on what is selected, and does nothing while the
// item has nothing to act on.

#include "window_fixture.h"

#include "preview/quick_look_window.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

#include <functional>

namespace {

using window_test::WindowTest;

// One row of the key table. The loop runs inapplicable first (when it is set), then applies, then
// the key press, then done. done checks the key's effect and may also close what the key opened,
// so the next row starts from the top folder with nothing left on screen.
struct KeyCase {
    const char* name;
    QKeyCombination key;
    const char* item;
    // Selects what the item acts on; then the key must trigger it once and `done` hold.
    std::function<void(WindowTest&)> applies;
    std::function<bool(WindowTest&)> done;
    // Leaves it nothing to act on (null: the item always applies); the key must then do nothing.
    std::function<void(WindowTest&)> inapplicable;
};

// An empty selection. For items that act on the shown folder rather than on rows, this is the
// setup in which they apply.
void nothingSelected(WindowTest& t)
{
    t.select({});
}

void paneClosed(WindowTest& t)
{
    t.archive->closeContentView();
    // Lets events queued by closing the pane be handled before the next key is pressed.
    QCoreApplication::processEvents();
}

QWidget* visibleDialog()
{
    // Returns the first visible top-level dialog, or null. The open case relies on the file panel
    // being the only dialog up.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && qobject_cast<QDialog*>(w))
            return w;
    return nullptr;
}

using MenuKeysTest = WindowTest;

TEST_F(MenuKeysTest, EachKeyReachesItsActionOnlyWhenItApplies)
{
    // The factory only counts its calls and returns no widget, so the preferences case checks the
    // count rather than a window.
    int settingsOpened = 0;
    window.mainViewController()->setSettingsFactory([&](QWidget*) {
        ++settingsOpened;
        return nullptr;
    });
    // A key goes where a user's key goes: to the focused widget, the outline while it is shown.
    const auto press = [&](QKeyCombination key) {
        archive->m_ctrlArchiveTable->setFocus();
        QWidget* focus = QApplication::focusWidget();
        // When no widget holds the focus, the click is sent to the window itself.
        QTest::keyClick(focus ? focus : &window, key.key(), key.keyboardModifiers());
    };
    const KeyCase cases[] = {
        {"Ctrl+O opens the open panel", Qt::CTRL | Qt::Key_O, "open", nothingSelected,
         [](WindowTest&) {
             QWidget* panel = visibleDialog();
             const bool shown = qobject_cast<QFileDialog*>(panel) != nullptr;
             // The dialog is closed whatever its type, so none stays up into the next case.
             if (panel)
                 panel->close();
             return shown;
         },
         nullptr},
        {"F2 renames the one selected row", Qt::Key_F2, "rename", [](WindowTest& t) { t.select({"a.txt"}); },
         [](WindowTest& t) {
             const bool editing = t.archive->m_ctrlArchiveTable->nameEditor() != nullptr;
             // Ends the edit so the following keys are not typed into the name editor. With two
             // rows selected, F2 must do nothing.
             t.archive->m_ctrlArchiveTable->endNameEditing(t.row("a.txt"));
             return editing;
         },
         [](WindowTest& t) { t.select({"a.txt", "c.txt"}); }},
        {"Delete moves the selected rows to the Trash", Qt::Key_Delete, "moveToTrash",
         [](WindowTest& t) { t.select({"c.txt"}); },
         [](WindowTest& t) { return !globalIsPathExist(t.path("c.txt")) && !t.row("c.txt").isValid(); },
         nothingSelected},
        {"Return opens the selected folder", Qt::Key_Return, "openSelected", [](WindowTest& t) { t.select({"sub"}); },
         [](WindowTest& t) {
             // Opening a folder loads its listing asynchronously, so this polls until a row from
             // inside sub appears.
             return WindowTest::waitUntil([&] { return t.row("inner.txt").isValid(); });
         },
         nothingSelected},
        {"Backspace goes back to the enclosing folder", Qt::Key_Backspace, "goUp",
         [](WindowTest& t) { ASSERT_TRUE(t.showFolder("sub")); },
         [](WindowTest& t) { return WindowTest::waitUntil([&] { return t.row("sub").isValid(); }); },
         [](WindowTest& t) { ASSERT_TRUE(t.showFolder()); }},
        {"Alt+Left goes back", Qt::ALT | Qt::Key_Left, "goUp", [](WindowTest& t) { ASSERT_TRUE(t.showFolder("sub")); },
         [](WindowTest& t) { return WindowTest::waitUntil([&] { return t.row("sub").isValid(); }); },
         [](WindowTest& t) { ASSERT_TRUE(t.showFolder()); }},
        {"Alt+Up goes to the parent", Qt::ALT | Qt::Key_Up, "goUp", [](WindowTest& t) { ASSERT_TRUE(t.showFolder("sub")); },
         [](WindowTest& t) { return WindowTest::waitUntil([&] { return t.row("sub").isValid(); }); },
         [](WindowTest& t) { ASSERT_TRUE(t.showFolder()); }},
        {"Space shows the quick look window", Qt::Key_Space, "quickLook", [](WindowTest& t) { t.select({"a.txt"}); },
         [](WindowTest& t) {
             // The quick look window may not exist before it is first used, so the pointer is
             // checked before visibility.
             const bool shown = t.archive->quickLookWindow() && t.archive->quickLookWindow()->isVisible();
             if (shown)
                 t.archive->quickLookWindow()->hide();
             return shown;
         },
         nothingSelected},
        {"Ctrl+A selects every row", Qt::CTRL | Qt::Key_A, "selectAll", nothingSelected,
         [](WindowTest& t) { return t.archive->selectedTreeItems().size() == t.archive->m_model->rowCount(); },
         paneClosed},
        {"F5 reads the shown folder again", Qt::Key_F5, "refresh",
         [](WindowTest& t) {
             // Clears the selection so that F5 acts on the folder. The file written next appears
             // only if the folder is read again.
             t.select({});
             window_test::writeFile(t.path("new.txt"));
         },
         [](WindowTest& t) { return WindowTest::waitUntil([&] { return t.row("new.txt").isValid(); }); }, paneClosed},
        {"Ctrl+Shift+N makes a folder in the shown folder", Qt::CTRL | Qt::SHIFT | Qt::Key_N, "newFolder",
         nothingSelected,
         [](WindowTest& t) {
             // Folders are matched by prefix, and exactly one must exist, so a single key press
             // made a single folder.
             const QStringList made = QDir(t.folder).entryList({"new folder*"}, QDir::Dirs);
             // The new folder opens a name editor; taking its focus away frees the keyboard for
             // the next case.
             if (QLineEdit* editor = t.archive->m_ctrlArchiveTable->nameEditor())
                 editor->clearFocus();
             return made.size() == 1;
         },
         [](WindowTest& t) {
             // Inside an archive nothing can be made.
             ASSERT_TRUE(t.waitLoaded([&] { t.archive->showLocalFileContent(t.path("entries.zip")); }));
             // A row is selected, so the item is disabled because the archive is shown and not
             // because nothing is selected.
             t.select({"top.txt"});
         }},
        {"Ctrl+, opens the settings", Qt::CTRL | Qt::Key_Comma, "preferences", nothingSelected,
         [&](WindowTest&) { return settingsOpened == 1; }, nullptr},
        {"Ctrl+Q closes the window", Qt::CTRL | Qt::Key_Q, "quit", nothingSelected,
         [](WindowTest& t) { return !t.window.isVisible(); }, nullptr},
    };

    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A panel closed by the case before leaves no window active here, where a window manager would
        // give the focus back to the main window.
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        ASSERT_TRUE(showFolder());
        // item looks up the menu action by its name; an unknown name gives null and stops the
        // case.
        QAction* action = item(c.item);
        ASSERT_NE(action, nullptr);
        // One spy spans both presses, so the later check for exactly one trigger also proves that
        // the inapplicable press triggered nothing.
        QSignalSpy triggered(action, &QAction::triggered);
        if (c.inapplicable) {
            c.inapplicable(*this);
            press(c.key);
            EXPECT_FALSE(action->isEnabled());
            EXPECT_EQ(triggered.count(), 0);
            // Returns to the top folder, because inapplicable may have opened an archive or closed
            // the pane.
            ASSERT_TRUE(showFolder());
        }
        c.applies(*this);
        press(c.key);
        EXPECT_EQ(triggered.count(), 1);
        EXPECT_TRUE(c.done(*this));
    }
}

TEST_F(MenuKeysTest, MenusNameTheirKeysAndFollowTheSelection)
{
    ASSERT_TRUE(showFolder());
    QStringList titles;
    for (QMenu* menu : window.menuItems()->menus())
        titles << menu->title();
    // The ampersands mark each title's mnemonic letter.
    EXPECT_EQ(titles, QStringList({"&File", "&Edit", "&View", "&Help"}));
    // Keys that act in the outlines only are named beside the title.
    EXPECT_TRUE(item("moveToTrash")->text().endsWith("\tDel"));
    EXPECT_TRUE(item("openSelected")->text().endsWith("\tReturn"));
    // rename, unlike the two items above, carries a real shortcut.
    EXPECT_EQ(item("rename")->shortcut(), QKeySequence(Qt::Key_F2));

    // The File items follow the toolbar, which follows the selection.
    const struct {
        QStringList rows;
        // Expected states per selection: a single text file can be compressed and tested, the zip
        // extracted and tested, and both together only compressed.
        bool compress, extract, test;
    } selections[] = {
        {{"a.txt"}, true, false, true},
        {{"entries.zip"}, false, true, true},
        {{"a.txt", "entries.zip"}, true, false, false},
    };
    for (const auto& s : selections) {
        SCOPED_TRACE(s.rows.join(",").toStdString());
        select(s.rows);
        // States are recomputed explicitly after each selection before they are read.
        window.menuItems()->updateStates();
        EXPECT_EQ(item("compress")->isEnabled(), s.compress);
        EXPECT_EQ(item("extract")->isEnabled(), s.extract);
        EXPECT_EQ(item("test")->isEnabled(), s.test);
        // The menu's compress item must match the toolbar button for every selection.
        EXPECT_EQ(item("compress")->isEnabled(), window.toolbarButton(MainToolbarPos::compress)->isEnabled());
    }

    // The Edit items act in the workspace while it has the focus.
    QTreeView* outline = workspace->m_ctrlWorkspaceTable;
    outline->setFocus();
    // Selects the first workspace row while the workspace has the focus, so the Edit items judge
    // the workspace rather than the archive table.
    outline->selectionModel()->select(outline->model()->index(0, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    window.menuItems()->updateStates();
    EXPECT_FALSE(item("rename")->isEnabled());  // a workspace folder is not renamed from here
    EXPECT_FALSE(item("moveToTrash")->isEnabled());
    EXPECT_FALSE(item("newFolder")->isEnabled());
    // Opening still applies to a workspace folder.
    EXPECT_TRUE(item("openSelected")->isEnabled());
}

}  // namespace
