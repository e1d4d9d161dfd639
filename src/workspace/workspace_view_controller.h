#pragma once

#include "itemviews/outline_view.h"
#include "model/settings_enums.h"
#include "model/zip_tree.h"

#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class ArchiveDragMimeData;
class ArchiveViewController;
class QMenu;
class QMessageBox;
class QTimer;
class QToolButton;
class WorkspaceModel;
struct ShareService;

// What the pane asks of the panes around it; each hook may be left empty (the shell fills them).
struct WorkspaceViewHooks {
    // The user selected rows (a click, a context menu): the toolbar acts on them.
    std::function<void(const QList<TreeItemPtr>& sSelectedRows)> rowSelectionChanged;
    // Rows left the tree because their files went to the Trash: they leave the toolbar's selection.
    std::function<void(const QList<TreeItemPtr>& sRemovedItems)> itemsRemoved;
    // True while the toolbar acts on this pane's rows (empty: it does). A selection that changes while
    // the pane neither has the focus nor owns the toolbar's selection is not reported.
    std::function<bool()> ownsToolbarSelection;
};

// What a workspace row is, for its menu: decided afresh at each request, never stored.
struct WorkspaceRowKind {
    bool bRoot = false;       // one of the workspace folders
    bool bDeletable = false;  // may go to the Trash (never a workspace folder)
    bool bArchive = false;    // an existing archive file
};
WorkspaceRowKind classifyWorkspaceRow(const QString& strPath);

// The workspace: the left pane of the main window. It keeps the folders the user added (stored across
// runs), shows each with its subfolders and archives as a tree read from disk on demand, shows a
// clicked row in the archive pane, and offers the row commands in its context menu.
class WorkspaceViewController : public QWidget, public ZipOutlineViewDelegate, public ZipTableHeaderViewDelegate {
    Q_OBJECT
public:
    explicit WorkspaceViewController(QWidget* parent = nullptr);
    ~WorkspaceViewController() override;

    WorkspaceViewHooks m_hooks;

    ZipTreePtr m_sWorkspaceTree;
    SortBy m_iSortBy = SortBy::kind;
    SortWay m_iSortWay = SortWay::ascend;
    TreeItemPtr m_sEditTableItem;
    QPointer<ArchiveViewController> m_sArchiveViewController;
    QMenu* m_ctrlTableHeaderMenu = nullptr;
    ZipOutlineView* m_ctrlWorkspaceTable = nullptr;
    QMenu* m_ctrlWorkspaceMenu = nullptr;
    WorkspaceModel* m_model = nullptr;
    QToolButton* m_ctrlAddButton = nullptr;
    QToolButton* m_ctrlRemoveButton = nullptr;

    // ---- start-up -----------------------------------------------------------------------------------
    void initCtrl();

    // ---- workspace folders (workspace_folders.cpp) ---------------------------------------------------
    // Restores the workspace folders; tells the user a second later when the folder grants of earlier
    // runs could not be restored (bBookmarksLoaded: what loading them at start said).
    void initData(bool bBookmarksLoaded);
    void popupBookmarkExceptionInfo();
    void addWorkspaceDir(const QString& strPath);
    void clickAddButton();
    // What the add panel hands back: "/" is refused with a notice, anything else is added.
    void didChooseWorkspaceDir(const QString& strPath);
    void clickDecreseButton() { removeSelectWorkspaceDir(); }
    void removeSelectWorkspaceDir();
    // Takes the path out of the list and the stored list only; true when it was there.
    bool removeFromWorkspaceDir(const QString& strDirPath);
    QString getBelongToWorkspacePath(const TreeItemPtr& sTreeItem) const;

    // ---- rows that leave (workspace_row_removal.cpp) --------------------------------------------------
    // True when the row's file exists; otherwise asks whether to remove the row (answered later) and
    // gives false.
    bool checkFileExist(const TreeItemPtr& sFileItem);
    // The missing-row prompt's answer: Remove takes that one row out (and its folder out of the list
    // when it is a workspace folder); nothing is moved to the Trash.
    void answerMissingItem(const TreeItemPtr& sFileItem, bool bRemove);
    QMessageBox* missingItemPrompt() const { return m_missingPrompt; }
    // Moves the selected rows to the Trash, but only when every one of them may go there and none is
    // a workspace folder; the archive pane closes when it shows a moved item or something inside one.
    // What the Trash refuses stays, and one alert says why. True when anything moved.
    bool moveToTrashWorkspace();
    // A receiver moved these files away: their rows leave (never a workspace folder's own row, and only
    // rows whose files are gone), and the archive pane closes when it showed one of them.
    void removeRowsOfMovedPaths(const QStringList& sPaths);
    // The rows read so far that show one of the (cleaned) paths, below the workspace folders' own rows;
    // a row's rows below it are not looked at once it matches.
    QList<TreeItemPtr> rowsShowing(const QSet<QString>& sCleanPaths) const;
    // An item was renamed (in this pane or another): its rows that still show the old path take the new one,
    // with the rows read below them.
    void followRenamedPath(const QString& strOldPath, const QString& strNewPath);

    // ---- selection (workspace_selection.cpp) ----------------------------------------------------------
    // Shows the selected row in the archive pane: a click, Return, or keys that moved the selection once it
    // has rested kKeyMoveSettleMs (a held arrow key does not start a folder listing per row).
    void clickWorkspaceTable();
    static constexpr int kKeyMoveSettleMs = 150;
    void doubleClickWorkspaceTable();
    // The selected rows from the top down, a row below a selected row left out (it goes with it).
    QList<TreeItemPtr> selectedItems() const;
    QStringList selectedPaths() const;
    TreeItemPtr selectedItem() const;

    // ---- row menu and commands (workspace_row_menu.cpp) ---------------------------------------------
    QMenu* menuForItem(ZipOutlineView* outlineView, const QModelIndex& item, int row) override;
    QMenu* menuForColumn(QTreeView*, int) override { return nullptr; }
    void textBeginEditing(ZipOutlineView* outlineView, const QModelIndex& index) override;
    // Renames the edited row's file; the panes' rows follow the rename (followRenamedPath), and the
    // archive pane's content closes when it showed the renamed item or something inside it.
    void textEndEditing(ZipOutlineView* outlineView, const QModelIndex& index, const QString& strText) override;
    QMenu* getSortMenu();
    // Orders the workspace by the key and direction and lists the folders it has read again from disk,
    // off the GUI thread; open folders stay open and selected rows selected where they are still there.
    void sortWorkspace(SortBy iSortBy, SortWay iSortWay);
    // The sort submenu's commands: a key keeps the current direction, a direction the current key.
    void sortByNameWorkspace() { sortWorkspace(SortBy::name, m_iSortWay); }
    void sortByKindWorkspace() { sortWorkspace(SortBy::kind, m_iSortWay); }
    void sortByAddTimeWorkspace() { sortWorkspace(SortBy::addTime, m_iSortWay); }
    void sortByModifyTimeWorkspace() { sortWorkspace(SortBy::modifytime, m_iSortWay); }
    void sortByCreateTimeWorkspace() { sortWorkspace(SortBy::createTime, m_iSortWay); }
    void sortWayAscendWorkspace() { sortWorkspace(m_iSortBy, SortWay::ascend); }
    void sortWayDescendWorkspace() { sortWorkspace(m_iSortBy, SortWay::descend); }
    // The extract, compress and package commands hand the selected rows' paths to the launchers.
    void UncompressAsDefaultWorkspace();
    void UncompressAsDesktopWorkspace();
    void UncompressAsCustomWorkspace();
    void compressAsDefaultWorkspace();
    void compressAsDesktopWorkspace();
    void compressAsCustomWorkspace();
    void packageAsDefaultWorkspace();
    void packageAsDesktopWorkspace();
    void packageAsCustomWorkspace();
    // Shares the files of the rows selected now with the service.
    void shareWorkspace(const ShareService& sShareServer);
    void refreshAtMenu();
    void renameWorkspace();
    void showInFinderWorkspace();

    // ---- drags out (workspace_drag_out.cpp) ----------------------------------------------------------
    // The drag data for the rows (outline order), from the archive pane's shared writer: the same data
    // it writes for the same paths. A drag that holds a workspace folder never moves it away (only a
    // copy is offered), and every drag offers a link, which the archive pane shows and then refuses.
    ArchiveDragMimeData* dragDataForItems(const QList<TreeItemPtr>& sItems) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addMenuAction(QMenu* menu, const char* key, std::function<void()> action);
    // The share item: a submenu of the ways to share the selected rows' files (none when there is nothing).
    void addShareMenu(QMenu* menu);
    // Closes the archive pane's content when it shows one of the paths or something inside one.
    void closeArchivePaneShowing(const std::optional<QString>& strShownPath, const QList<FileInfoPtr>& sGone);
    void reportSelection();
    // The outline's selection changed, however (a click on empty space, keys, rows removed).
    void selectionMayHaveChanged();
    bool m_reportPending = false;
    void followKeyMoves();
    QTimer* m_keyMoveSettle = nullptr;

    QPointer<QMessageBox> m_missingPrompt;
};

// The workspace pane of the run, once it exists.
extern QPointer<WorkspaceViewController> g_sWorkspaceViewController;
