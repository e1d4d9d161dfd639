#pragma once

#include <QHash>
#include <QKeySequence>
#include <QObject>
#include <QPointer>

class ArchiveViewController;
class MainWindowController;
class QAction;
class QEvent;
class QMenu;
class QWidget;
class WorkspaceViewController;

// The main window's menu bar: File, Edit, View and Help, with the keys a Linux desktop uses. Every item
// calls what the toolbar, the panes' buttons and their context menus call, on the pane the user works
// in (the one holding the keyboard focus, else the archive pane), and is enabled only while it has
// something to act on. The states are brought up to date when a menu opens and when one of the keys is
// pressed, so that a key never acts on anything but what is selected on screen.
//
// Keys that mean something else in a text field or on a button (Return, Space, Backspace, Delete) act
// only while a pane's outline has the focus; the menu names them all the same.
class MainMenuBar : public QObject {
    Q_OBJECT
public:
    explicit MainMenuBar(MainWindowController* window);

    // The item by its name ("open", "addFolder", "compress", "extract", "test", "quit", "rename",
    // "newFolder", "newTextFile", "comment", "moveToTrash", "selectAll", "preferences", "showWorkspace",
    // "showPreview", "refresh", "goBack", "goUp", "openSelected", "quickLook", "sortByName", ...,
    // "about"); null for an unknown name.
    QAction* action(const QString& name) const { return m_actions.value(name); }
    QList<QMenu*> menus() const { return m_menus; }

    // Sets every item's enabled and checked state from the selection of the moment.
    void updateStates();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* add(QMenu* menu, const QString& name, const char* titleKey, void (MainMenuBar::*run)(),
                 const QList<QKeySequence>& keys = {});
    // A key that acts only while the outline has the focus; the item shows it beside its title.
    void addOutlineKey(QAction* action, const QKeySequence& key);
    void attachOutlineKeys(QWidget* outline);

    ArchiveViewController* archivePane() const;
    WorkspaceViewController* workspacePane() const;
    // True when the workspace holds the keyboard focus: its rows are what the Edit items act on.
    bool workspaceActive() const;

    void openFiles();
    void addFolder();
    void compress();
    void extract();
    void test();
    void quit();
    void rename();
    void newFolder();
    void newTextFile();
    void comment();
    void moveToTrash();
    void selectAll();
    void preferencesMainMenu();
    void toggleWorkspace();
    void togglePreview();
    void refresh();
    void goUp();
    void openSelected();
    void quickLook();
    void about();
    void sortBy(int column);
    void sortAscending();
    void sortDescending();

    MainWindowController* m_window;
    QHash<QString, QAction*> m_actions;
    QList<QMenu*> m_menus;
    // The keys of the items, for finding a key press that needs fresh states.
    QList<QKeySequence> m_keys;
    // The keys that act only in the panes' outlines, and their items.
    QHash<QKeySequence, QAction*> m_outlineKeys;
    QList<QPointer<QWidget>> m_outlines;
    // The last key event the states were refreshed for, and the widget that received it first.
    const QEvent* m_lastOverride = nullptr;
    QPointer<QWidget> m_lastReceiver;
};
