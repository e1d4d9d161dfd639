#pragma once

#include "browser/archive_backend.h"
#include "browser/archive_view_hooks.h"
#include "browser/view_content_info.h"
#include "dragdrop/drop_pane.h"
#include "itemviews/outline_model.h"
#include "itemviews/outline_view.h"
#include "model/settings_enums.h"
#include "model/zip_tree.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace platform {
class GlobalProgressBarController;
}

class FileDragView;
struct ShareService;
class PathControl;
class PromptView;
class QuickLookWindow;
class QLabel;
class QScrollArea;
class QTimer;
class QToolButton;
class WorkspaceViewController;

// The archive browser: the middle pane of the main window. It shows one of three contents as an
// outline (an archive's entries, a local folder, or a list of files the user chose) with a path control,
// go-up and close buttons above it, and a placeholder while it is empty.
//
// Everything runs on the GUI thread. Archive and folder listings run elsewhere and fill private trees
// that are swapped in when they end; a listing that ends after the pane has moved on is dropped.
class ArchiveViewController : public QWidget,
                              public ZipOutlineViewDelegate,
                              public ZipTableHeaderViewDelegate,
                              public DropPane {
    Q_OBJECT
public:
    explicit ArchiveViewController(QWidget* parent = nullptr);
    ~ArchiveViewController() override;

    ArchiveViewHooks m_hooks;
    // The workspace beside the pane, linked by the main view at start-up. The pane asks nothing of it
    // directly: what it needs of the panes around it goes through the hooks.
    QPointer<WorkspaceViewController> m_sWorkspaceViewController;

    SortBy m_iSortBy = SortBy::kind;
    SortWay m_iSortWay = SortWay::ascend;
    ZipTreePtr m_sTableTree;
    std::weak_ptr<TreeItem> m_sCurShowTreeItem;
    ZipTree m_sUserSelectFileTree;
    ViewContentInfo m_sViewContentInfo;

    // Widgets.
    ZipOutlineView* m_ctrlArchiveTable = nullptr;
    OutlineModel* m_model = nullptr;
    PathControl* m_ctrlPathControl = nullptr;
    QToolButton* m_ctrlGoUpButton = nullptr;
    QToolButton* m_ctrlCloseButton = nullptr;
    // The empty pane's drop zone; it holds the placeholder.
    FileDragView* m_ctrlFileDragView = nullptr;
    PromptView* m_ctrlPromptView = nullptr;
    QWidget* m_ctrlBar = nullptr;

    // ---- content (archive_content.cpp) ------------------------------------------------------------
    void autoJudgeShowContent(const QString& strRootPath, const QString& strSubPath, OperateFileType iFileType,
                              ContentSources iContentSources);
    void initViewContentInfo(const QString& strRootPath, const QString& strSubPath, const QString& strContentPath,
                             ContentSources iContentSources);
    void updateViewContentInfo(const QString& strRootPath, const QString& strSubPath, const QString& strContentPath);
    void ShowLocalDirectoryContent(const QString& strDirPath, const QString& strNeedSelectPath = {});
    ZipTreePtr createNewTableTree(TreeType iTreeType);
    void ShowArchiveFileContent(const QString& strFilePath);
    void showArchiveTable(ContentSources iContentSources);
    void hideArchiveTable();
    void ShowUserSelectFilesInTable(const QStringList& sFilePaths, ContentSources iContentSources);
    void onlyRefreshTable();
    bool isLoading() const { return m_loading; }

    // ---- trees and clearing (archive_pane_clearing.cpp) -----------------------------------------------
    void clearup();
    void clearupUserSelectFileTree();
    void clearupTable();
    TreeItemPtr getShowTreeItem() const;
    bool isSupportAddFunction() const;

    // ---- set-up and widgets (archive_view_controller.cpp) ---------------------------------------------
    // The pane's start-up, run once when it is made: records it as the browser of the run, builds and
    // wires its widgets (initCtrl), then its data (initData, which has nothing to do).
    void initCtrlAndData();
    void initCtrl();
    void initData();
    // The appearance changed: the pane has nothing of its own to restyle.
    void applyThemeChange() {}
    void movePromptViewPosition();

    // ---- the empty pane's chosen files (user_select_start.cpp) ---------------------------------------
    // The placeholder's add button: an open panel whose chosen items become the chosen-file list.
    void clickChooseButton();
    // What the open panel hands back: the chosen files and folders become the chosen-file list, the root
    // folder alone is refused.
    void didChooseFiles(const QStringList& sFilePaths);
    // Files dropped on the empty pane's drop zone become the chosen-file list; while content is shown
    // nothing happens.
    void didFinishDrag(const QStringList& sFilePaths);

    // ---- navigation (archive_navigation.cpp) ---------------------------------------------------------
    void doubleClickArchiveTable();
    // A double click in the chosen-file list: archives open, files open in their application, folders
    // expand or collapse in place.
    void doubleClickArchiveTableForUserSources();
    void doubleClickArchiveFileContent(const FileInfoPtr& sFileInfo);
    void showLocalFileContent(const QString& strPath, const QString& strPrevLocalPath = {});
    void showLocalFileContentForUserSources(const QString& strPath, const QString& strPrevLocalPath = {});
    void showUserSelectFilesContent(const QString& strPath, const QString& strPrevLocalPath = {});
    void showCurrentArchiveItemContent(const TreeItemPtr& sShowItem);
    void showTreeItemContent(const QString& strArchiveSubPath);
    void showCurrentPathContent(const QString& strPath, const QString& strPrevShowPath);
    static QString getSubPath(const QString& strDirPath, const QString& strRootPath);
    static QString getArchiveContentSubPath(const QString& strFullPath);
    void updateWindowTitle(const QString& strTitle);
    void clickGoUpButton();
    void clickCloseButton() { closeContentView(); }
    void closeContentView();
    static TreeItemPtr findItemInTable(const TreeItemPtr& sParentItem, const QString& strFindItemName);
    // Selects exactly these rows (those on screen) and scrolls to the lowest; the toolbar then acts on
    // them, whichever pane it acted on before.
    void globalSelectTableRow(const QList<TreeItemPtr>& sItems);

    // ---- path control (archive_navigation.cpp) -------------------------------------------------------
    void updatePathControl(const QString& strRootPath, const QString& strSubPath, const QString& strArchiveSubPath = {});
    void clickPathControll(const QString& strLocation);
    std::optional<QString> getLocalPathInPathControl() const;
    QString getCurrentArchiveFilePath() const;

    // ---- entry preview hook and quick look (archive_entry_preview.cpp) ------------------------------
    void clickArchiveTable();
    // A left click on the space around the rows: the toolbar hears of the selection it left.
    void clickEmptySpace();
    void clickArchiveFileContent(const FileInfoPtr& sFileInfo, bool bUsePreviewPannel);
    void quickLookAtMenu();
    void quickLookArchiveFileAtMenu();
    // Hands the selected images and PDF files to an image window (see imageProcessWindowRequested);
    // entries of the shown archive are extracted first where they have no copy yet. No menu offers it.
    void imageProcessAtMenu();
    void archiveImageProcessCheck(const QStringList& sFiles);
    // The local path of an entry's extracted copy: under strTempViewRootPath, confined to it. Empty when
    // nothing was extracted yet or the entry's path would leave the folder.
    QString extractedCopyPath(const FileInfo& sFileInfo) const;
    // The entry has a copy that its extraction made whole, and the archive is still the one it came from.
    bool hasExtractedCopy(const FileInfo& sFileInfo) const;
    QuickLookWindow* quickLookWindow() const { return m_quickLook; }
    void showFileInPreviewPanel();
    // Space: the selected item in the quick look window (an entry of the archive once extracted), or
    // the window closed again.
    void quickLookSelection();
    // Sorts the shown rows as a header click would.
    void sortInOrder(SortBy by, SortWay way) { applySort(by, way); }

    // ---- the shown archive's copies (archive_copies.cpp) ------------------------------------------------
    // Whether the shown archive changed on disk since it was listed: the rows, the entries extracted for
    // viewing and the inner tar are then of an archive that is no longer there.
    bool shownArchiveChanged() const;
    // Forgets every copy made of the shown archive: the entries extracted for viewing and the inner tar.
    void dropArchiveCopies();
    // The gate in front of every road that acts on rows of the shown archive (a preview, Quick Look and
    // View, the double-click's open, Extract Chosen Items, a drag out, a copy handed out by the preview):
    // the archive on disk is looked at first. True when it is the archive that was listed: the road goes
    // on now with `sEntries`. Otherwise false, and the archive is listed again: where it is gone or no
    // longer opens, the listing says so once and the pane leaves it; where an entry asked for is no
    // longer in it, that is told once and nothing else is done; else `road` runs with the entries of the
    // new listing at the same paths (the preview follows the selection when `road` is empty).
    bool shownArchiveGate(const QList<FileInfoPtr>& sEntries,
                          std::function<void(const QList<FileInfoPtr>&)> road = {});
    // The gate found the shown archive changed and it is being listed again now: the rows that were on
    // screen are gone.
    bool isListingChangedArchive() const;
    // The rows shown are the entries of the shown archive as it was listed.
    bool isShowingListedArchive() const;
    // Whether the row the preview shows still stands for what is on disk: an entry of an unchanged
    // archive, an archive row whose files are the ones the preview listed, or any other row.
    bool previewedRowIsCurrent(const FileInfo& sFileInfo) const;
    // The preview listed the archive of the row it shows: every file it was read from counts (the parts
    // of a split zip or a RAR set, which its name does not tell).
    void previewedArchiveListed(const QString& strPath, const ArchiveIdentity& sIdentity);
    // The preview is about to hand out the file it shows (Share, Email, Open with). True when it may;
    // false when that file is a copy of an entry that is not whole now (the archive changed, or the copy
    // went): the archive is listed again through the gate where it changed, and `again` runs with the
    // entry's new copy once it is extracted (a failure is told in one alert instead).
    bool mayHandOutPreviewedFile(const QString& strPath, std::function<void(const QString&)> again);
    // Hands the file to another program through the share service. A copy for viewing goes as a copy
    // of its own that outlives the copy folder's emptying (see dragdrop/handed_out_copies.h); any other
    // file goes as itself.
    static void shareFile(const QString& strPath, const ShareService& service);
    // The file to give another program for the file: for a copy for viewing, its held copy.
    static QString handOutFile(const QString& strPath);
    // Whether the file is a copy for viewing that its extraction made whole, and is still there.
    bool isWholeCopy(const QString& strPath) const;
    // The copies for viewing the window can spare go: all but those of the entry the preview shows and
    // of what the quick look window shows. For a copy that would not fit beside them. The preview's own
    // goes too, and the preview with it, once the selection moved to another row: the preview would let
    // it go for that row's copy as soon as the selection rests.
    void letGoOfUnshownCopies();

    // ---- the preview and the toolbar follow the selection (archive_selection_follow.cpp) -------------
    // However the selection changed (keys, mouse, navigation, a rename, rows removed), the toolbar learns
    // of it at once when it acts on this pane, and the preview shows the selected row once the selection
    // has rested this long, so that a held arrow key does not start a job per row.
    static constexpr int kPreviewSettleMs = 150;
    // Shows the selected row in the preview now (the current one, else the first), or empties the
    // preview when nothing is selected; a row already shown under its present path is left alone.
    void previewSelection();
    // The row the preview shows once the selection has rested: the current one when selected, else the
    // first selected; null when none is.
    TreeItemPtr rowToPreview() const;
    // True while the preview waits for the selection to rest, or for the context menu and what was chosen
    // from it.
    bool isPreviewPending() const;
    // The preview follows this entry: its extracted copy may be shown.
    bool isPreviewedEntry(const FileInfo& sFileInfo) const;
    // Entries inside an archive are selected on screen (what "Chosen Items" extracts).
    bool hasSelectedArchiveEntries() const;

    // ---- selection read-outs (archive_selection.cpp) -----------------------------------------------------
    // The selected rows on screen (rows inside a collapsed folder do not count), from the top of the
    // outline down, a folder standing for its selected direct children. The records are appended to
    // what the list already holds.
    void globalGetUserSelectFileInfoFromTable(QList<FileInfoPtr>& sSelectFiles) const;
    QList<TreeItemPtr> selectedTreeItems() const;
    // Every selected row on screen, in outline order, a row inside a selected folder included.
    QList<TreeItemPtr> selectedRowItems() const;
    // Whether the row is on screen: every folder above it is expanded.
    bool isRowShown(const QModelIndex& index) const;

    // ---- context menus (archive_menus.cpp) ------------------------------------------------------------
    // The row menu, built afresh from the selection on every opening; null for no menu.
    QMenu* menuForItem(ZipOutlineView*, const QModelIndex&, int) override;
    // The header menu that shows and hides the optional columns.
    QMenu* menuForColumn(QTreeView*, int) override;
    QMenu* m_ctrlArchiveMenu = nullptr;
    QMenu* m_sHeaderMenu = nullptr;
    QAction* getCompressMenuItem();
    QAction* getPackageMenuItem();
    QAction* getUncompressMenuItem();
    QAction* getAllFileUncompressMenuItem();
    QAction* getChooseFileUncompressMenuItem();
    QAction* getNewBuildMenuItem(bool bEnable);
    QAction* getRenameMenuItem(bool bEnable);
    QAction* getShareMenuItem();
    // New files and folders may be made at the row (its folder, or the folder that holds it) or in the
    // folder; never inside an archive.
    bool isSupportNewBuild(const TreeItemPtr& sTreeItem) const;
    bool isSupportNewBuild(const QString& strDirPath) const;
    // Only entries of a chosen-file list itself may be taken off the list.
    bool isSupportRemove(const QList<TreeItemPtr>& sTreeItems) const;
    // The outline's column with that identifier, or none when the outline has no such column.
    std::optional<int> getTableColumn(ColumnIdentifier sIdentifier) const;
    bool isColumnHidden(ColumnIdentifier sIdentifier) const;
    void toggleColumn(ColumnIdentifier sIdentifier);
    // The paths the selection's actions act on (a folder standing for everything below it).
    QStringList selectedFilePaths() const;

    // ---- editing (archive_editing.cpp) -----------------------------------------------------------------
    std::weak_ptr<TreeItem> m_sEditTableItem;
    void textBeginEditing(ZipOutlineView*, const QModelIndex&) override;
    void textEndEditing(ZipOutlineView*, const QModelIndex&, const QString& strText) override;
    void renameAtMenu();
    // An item was renamed (in this pane or another): a row that still shows the old path takes the new
    // one; when the pane shows the item itself or something inside it, it shows that at its new path
    // (closed instead for a chosen-file list, a renamed workspace folder, or an archive renamed to a name
    // that is no archive's; left to the workspace, which closes it, for the workspace's own renames).
    void followRenamedPath(const QString& strOldPath, const QString& strNewPath);
    // Set while the workspace renames one of its rows: the content that the rename concerns is not
    // followed, since the workspace closes it when the rename has been made.
    bool m_bLeavesRenamedContent = false;
    void selectAndEditTableItem(const TreeItemPtr& sCurTreeItem);
    void createNewTextFileAtMenu();
    void createNewFloderAtMenu();
    // Shows new records as rows at the anchor (the root, a folder row, or after a file row, each directly
    // below the file) and selects them; an unexpanded folder is read again instead. The new items in the
    // order of the records, or none.
    QList<TreeItemPtr> insertNewItemInTable(const TreeItemPtr& sCurTreeItem, const QList<FileInfoPtr>& sNewFileInfos);
    // Reads a folder row again from disk and opens it; `then` runs with its item once its rows are in
    // (not when the row is gone by then).
    void openFolderRowAgain(const TreeItemPtr& sFolderItem, std::function<void(const TreeItemPtr&)> then);
    void commentAtMenu();
    void refreshAtMenu();
    void moveToTrashAtMenu();
    void removeAtMenu();
    // The add panel on the pane's window: the chosen files and folders join the chosen-file list.
    void chooseNewFilesAddToTable();
    void showInFinderAtMenu();

    // ---- the chosen-file list (user_select_editing.cpp) ------------------------------------------------
    // True while the pane shows the chosen-file list itself, not a folder or archive opened from it.
    bool isShowingUserSelectList() const;
    // Adds the records the list does not hold yet at its end; while the list is shown they become its only
    // selected rows and what the toolbar acts on. While a folder opened from the list is shown, its rows
    // stay those on disk and the list changes out of sight.
    void addUserSelectNewFilesToTable(const QList<FileInfoPtr>& sNewFileInfos);
    // Files dropped on the shown list, or on a folder opened from it, are added to the list once the drop
    // has been answered (reading their details may first ask for access to their folder).
    void dropFilesOnUserSelectList(const QStringList& sFilePaths);

    // ---- extracting chosen entries (extract_chosen.cpp) ------------------------------------------------
    // The file the rows come from: the shown archive, or the inner tar of a shown compressed tar.
    QString getCurrentRealNeedUncompressArchiveFile() const;
    // Extracts the selected entries into the folder when it may be written, else asks for a folder.
    void uncompressChooseFileFromArchiveTable(const QString& strStorePath);
    // The folder panel for the selected entries, starting in strStorePath; the folder chosen there is
    // remembered as the last extract folder.
    void uncompressChooseAsCustom(const QString& strStorePath, bool bIsGrantAccess);
    // The "Default" destination of the extract settings: the panel (at the last extract folder) when
    // they say "Ask me", else the archive's folder or the saved folder.
    void uncompressChooseAsDefault();
    // Where the selected entries go, as every menu that offers them names it: the settings' default,
    // the Desktop, or a folder asked for in the panel (which opens at the last extract folder).
    enum class ChosenExtractTo { defaultFolder, desktop, askFolder };
    // The one road of the context menu, the toolbar's menu and the menu bar: the folder is decided here.
    void extractChosenItems(ChosenExtractTo where);

    // ---- what drag and drop asks of the pane (archive_pane_dragdrop.cpp) --------------------------------
    QWidget* dropPaneWidget() override { return this; }
    QWidget* dropPanelAnchor() override;
    std::optional<QString> shownLocalPath() const override { return getLocalPathInPathControl(); }
    TreeItemPtr shownFolderItem() const override;
    bool isShownFolderItem(const TreeItemPtr& item) const override;
    QString shownArchivePath() const override { return getCurrentArchiveFilePath(); }
    QString shownTempTarPath() const override { return m_sViewContentInfo.getTempTarPath(); }
    QString wholeCopyOf(const FileInfo& entry) const override;
    void insertResultRows(const TreeItemPtr& sDropItem, const QList<ResultInfo>& results) override;
    void trashSourceRows(const QList<ResultInfo>& results) override;
    void removeRowsOfPaths(const QStringList& paths) override;

signals:
    // The content finished loading (an archive or folder listing was swapped in, or failed).
    void contentLoaded(bool bSuccess);
    // The selected images and PDF files, as local files, for a window that works on images; no such
    // window is part of this program, and none is shown.
    void imageProcessWindowRequested(const QStringList& sImageFiles);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The user-list roads of the go-up button and the path control: back to the list, titled as the
    // clicked item ("Untitled"); nothing at the list itself or for the item already shown.
    void clickGoUpButtonForUserSource();
    void clickPathControllForUserSources(const QString& strLocation);
    // The path control at a list item's content ("Untitled/a.zip", an archive sub path after it).
    void updatePathControlForUserSources(const QString& strFilePath, const QString& strArchiveSubPath = {});
    // Selects the location left when it is a direct child of the folder shown inside the archive.
    void judgeSelectPrevItemInTable(const QString& strCurPath, const QString& strPrevPath);
    // Selects the child of the item whose path is exactly strItemPath; the child, or none.
    TreeItemPtr selectItemInTable(const TreeItemPtr& sParentItem, const QString& strItemPath);
    void initSelectionFollowing();
    void selectionMayHaveChanged();
    void reportSelectedRows();
    // Tells the toolbar the rows it acts on, and keeps them to tell it of changes only.
    void tellToolbar(const QList<TreeItemPtr>& rows);
    QList<TreeItemPtr> m_reportedRows;
    // Where the pane stood when it told no rows: no rows stand for the archive it browses, if any.
    std::optional<QString> m_reportedPlace;
    void applySort(SortBy by, SortWay way);
    // Puts the header's sort indicator on the pane's order (none for an order without a column).
    void showSortOrder();
    // Shows a chosen-file list in a later turn of the event loop, once the panel or the drop has finished.
    void showUserSelectFilesLater(const QStringList& sFilePaths);
    void setTableTree(const ZipTreePtr& tree);
    // Where the pane stands in the shown archive: the folder it shows and the entries selected, by path.
    struct ShownPlace {
        QString strFolder;
        QStringList sEntries;
    };
    ShownPlace shownPlace() const;
    // In the archive listed again: shows the folder at that path again and selects the entries found at
    // those paths, their folders opened. The entries found, in the order asked; the paths of the others
    // are added to `gone`.
    QList<TreeItemPtr> standAt(const ShownPlace& place, QStringList* gone = nullptr);
    // Shows a listed archive's rows (or its failure) unless a newer load has begun. The archive listed
    // again takes the place and selection it had (standAt).
    void showListedArchive(quint64 generation, ArchiveListing listing);
    // An archive that could not be opened leaves nothing on screen to act on: the pane goes back to the
    // folder or list it was opened from, or, when the archive itself was the content, to the empty drop
    // zone. The reason was told already.
    void leaveUnopenedArchive();
    // The archive's listing was refused (a job the user sees holds the engine; that was told): the pane
    // goes back to where the archive was opened from rather than stay empty.
    void leaveRefusedArchive();
    // Tells why a file the pane was asked to open as an archive is none (gone, a folder, another kind).
    void tellUnopenedArchive(const QString& strFilePath);
    // The entries chosen at the click, extracted into the folder when it may be written, else into one
    // asked for in the panel; both wait for a job of a moment with those entries (extract_chosen.cpp).
    void extractEntriesInto(const QList<FileInfoPtr>& chosen, const QString& strStorePath);
    void askFolderForEntries(const QList<FileInfoPtr>& chosen, const QString& strStorePath, bool bIsGrantAccess);
    // Shows the chosen files' rows, read and ordered on a worker.
    void showUserSelectRows(const QStringList& sFilePaths, ContentSources iContentSources,
                            const std::vector<TreeItemPtr>& rows);
    // The line above the outline that says a folder could not be read, and why; an empty path hides it.
    void showFolderNotice(const QString& strDirPath, const QString& strError);
    void openExtractedEntry(const QString& strPath);
    // Extracts entries of the shown archive into the copy folder, within the room of its disk (the copies
    // not shown give way first where they would take it); `then` runs once they are there, whole (the
    // copy folder's root is set by then). After a failure nothing of the asked entries stays and `failed`
    // runs instead with the outcome (E_HDD_FULL: no room; E_USER_CANCEL: cancelled, or refused with the
    // manager's own message); neither runs when the pane moved on meanwhile.
    void extractForViewing(const QList<FileInfoPtr>& sFileInfos, std::function<void()> then,
                           std::function<void(const EntryExtraction&)> failed = {});
    // "“beta.txt” could not be read: CRC Failed": the engine's words for the entry, or for what failed.
    QString unreadableEntryText(const FileInfo& sEntry, const EntryExtraction& outcome) const;
    // Says once why an entry asked for an open, a look or a hand-out was not copied: no room, or the
    // engine's reason, in one alert; a cancel says nothing.
    void tellCopyFailed(const FileInfo& sEntry, const EntryExtraction& outcome);
    // The same for the entry the preview follows, said in the preview pane in place of the entry; after
    // a cancel the pane is emptied. The row is tried again when it is clicked again.
    void tellPreviewCopyFailed(const FileInfo& sEntry, const EntryExtraction& outcome);
    void imageProcessArchiveContent();
    void popupImageProcessWindow(const QStringList& sImageFiles);
    QString quickLookPath() const;
    bool isArchive(const QString& path) const;
    // Whether a preview that came due must wait: while the context menu or any other menu is open, and
    // after it, while what was chosen from it is under way.
    bool previewMustWait() const;
    // Notes the job that the preview's read of an entry started just now (known by its sheet), and
    // stops it once the archive is left: its copy would be of no use, and its sheet would come up over
    // the place the pane went to and hold it there until the read ended.
    void notePreviewRead();
    void stopPreviewRead();
    std::weak_ptr<platform::GlobalProgressBarController> m_previewRead;
    // A job that shows a progress sheet holds the engine. Its sheet waits a moment before it comes up and
    // leaves the keys and clicks to the window meanwhile; what would have waited behind the sheet waits
    // for the job instead.
    static bool isSheetJobUnderWay();

    QuickLookWindow* m_quickLook = nullptr;
    QLabel* m_ctrlFolderNotice = nullptr;
    QTimer* m_previewSettle = nullptr;
    // Holds the preview that came due while a menu was open, or while a job with a sheet ran: it waits
    // for the menu to close and for what was chosen from it (or that job) to be done with (see
    // previewMustWait).
    void holdPreviewForMenu();
    // A preview came due while a menu was open or a job ran (see holdPreviewForMenu).
    bool m_bPreviewAfterMenu = false;
    // When the preview began to wait: a password window that the user cancelled since for the archive it
    // shows ended the asking for it, and the preview does not ask again; a password a test of it passed
    // with since is the one its listing offers.
    quint64 m_previewHeldSince = 0;
    bool m_reportPending = false;
    // What the preview shows from this pane: the row and the path it had then.
    std::weak_ptr<TreeItem> m_sPreviewedItem;
    QString m_strPreviewedPath;
    bool m_bPreviewShown = false;
    // The file of the archive row the preview shows as a table, as it was when the preview was asked.
    ArchiveIdentity m_sPreviewedArchive;
    // A left button went down on the space around the rows and is not up yet: a selection it empties
    // does not empty the preview.
    bool m_bEmptySpacePress = false;
    // Rows went off the chosen-file list and the preview has not looked at the selection since: the
    // selection they empty does not empty the preview (the files stay where they are, and the user may
    // still be looking at one of them).
    bool m_bRowsRemovedFromList = false;
    // The folder of the chosen files while there is a list: where the pane stands at the list itself.
    QString m_strUserSelectFolder;
    // Bumped by every load and by clearing: a listing that finishes for an older number is dropped.
    quint64 m_loadGeneration = 0;
    // The load that lists the shown archive again after the gate found it changed.
    quint64 m_changedArchiveListing = 0;
    bool m_loading = false;
};

// The path of an archive entry extracted under a folder; empty when the entry's path is absolute or holds
// "." or ".." components, so that nothing derived from an entry name ever points outside the folder.
QString confinedEntryPath(const QString& strFolder, const QString& strEntryPath);

// The drag data for the archive pane's selected rows; null when nothing is selected.
class ArchiveDragMimeData;
ArchiveDragMimeData* globalDragDataForSelection(ArchiveViewController* pane);

// The archive browser of the run, once it exists.
extern QPointer<ArchiveViewController> g_sArchiveViewController;
