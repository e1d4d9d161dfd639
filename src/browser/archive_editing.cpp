// Editing in the archive pane: in-place rename, new text files and folders, comments, refresh, and the
// Trash and file-manager commands of the context menu.

#include "browser/archive_view_controller.h"
#include "browser/result_rows.h"
#include "dialogs/comment_view_controller.h"
#include "itemviews/name_editing.h"
#include "itemviews/outline_order.h"
#include "itemviews/row_lookup.h"
#include "itemviews/selection_paths.h"
#include "operations/launcher_services.h"
#include "platform/file_revealer.h"
#include "services/file_queries.h"
#include "services/free_names.h"
#include "services/path_strings.h"

#include <QDateTime>
#include <QDir>
#include <QItemSelectionModel>

namespace {

// The selected row's item: the first selected row on screen.
TreeItemPtr firstSelectedItem(const ArchiveViewController& pane)
{
    const QList<TreeItemPtr> rows = pane.selectedTreeItems();
    return rows.isEmpty() ? nullptr : rows.first();
}

}  // namespace

QString getCurrentDateTime()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// ---- rename ----------------------------------------------------------------------------------------------

void ArchiveViewController::textBeginEditing(ZipOutlineView*, const QModelIndex& index)
{
    m_sEditTableItem = m_model->itemFromIndex(index.siblingAtColumn(0));
}

void ArchiveViewController::textEndEditing(ZipOutlineView* view, const QModelIndex&, const QString& strText)
{
    const TreeItemPtr item = m_sEditTableItem.lock();
    m_sEditTableItem.reset();
    if (item)
        globalEditTableItemText(view, item, strText);
}

void ArchiveViewController::followRenamedPath(const QString& strOldPath, const QString& strNewPath)
{
    const QString oldPath = QDir::cleanPath(strOldPath);
    const QString content =
        m_sViewContentInfo.strContentPath.isEmpty() ? QString() : QDir::cleanPath(m_sViewContentInfo.strContentPath);
    const auto within = [&oldPath](const QString& path) {
        return !path.isEmpty() && (path == oldPath || path.startsWith(oldPath + u'/'));
    };
    if (within(content)) {
        if (m_bLeavesRenamedContent)
            return;
        const QString root = m_sViewContentInfo.strRootPath.isEmpty() ? QString()
                                                                      : QDir::cleanPath(m_sViewContentInfo.strRootPath);
        const QString moved = QDir::cleanPath(strNewPath) + content.mid(oldPath.size());
        // An archive whose new name is no archive's is not shown as one.
        if (m_sViewContentInfo.iContentSources == ContentSources::workspace && !root.isEmpty() && !within(root)
            && (globalIsLocalDirectoryPath(moved) || isArchive(moved)))
            showLocalFileContent(moved);
        else
            closeContentView();
        return;
    }
    if (m_model && !content.isEmpty())
        if (const TreeItemPtr item = globalFindTreeItemFromTable(m_model->showItem(), content, oldPath))
            globalFollowRenamedRow(m_ctrlArchiveTable, item, strNewPath);
}

void ArchiveViewController::renameAtMenu()
{
    // The row selected last: the current row when it is selected (the one clicked last), else the
    // lowest selected row.
    const QItemSelectionModel* selection = m_ctrlArchiveTable->selectionModel();
    if (!selection)
        return;
    QModelIndex row = m_ctrlArchiveTable->currentIndex().siblingAtColumn(0);
    if (!row.isValid() || !selection->isRowSelected(row.row(), row.parent())) {
        QModelIndexList rows = selection->selectedRows();
        sortInOutlineOrder(rows);
        if (rows.isEmpty())
            return;
        row = rows.last();
    }
    globalSetTableTextEditable(m_ctrlArchiveTable, row, true);
}

void ArchiveViewController::selectAndEditTableItem(const TreeItemPtr& sCurTreeItem)
{
    globalSelectTableRow({sCurTreeItem});
    globalSetTableTextEditable(m_ctrlArchiveTable, m_model->indexForItem(sCurTreeItem), true);
}

// ---- new text file and folder ----------------------------------------------------------------------------

namespace {

// Where a new item goes for the selected row: the row's folder, or the folder that holds the row's
// file; the anchor is the row. Without a row: the folder shown, anchored at the tree's root.
struct NewItemPlace {
    QString folder;
    TreeItemPtr anchor;
    bool bIntoAnchor = false;  // the anchor is a folder row and the new item goes into it
};

}  // namespace

static void createNewItem(ArchiveViewController& pane, bool folder)
{
    NewItemPlace place;
    if (const TreeItemPtr item = firstSelectedItem(pane)) {
        const FileInfoPtr info = item->getItemData();
        if (!info || !pane.isSupportNewBuild(item))
            return;
        place.bIntoAnchor = globalIsLocalDirectoryPath(info->m_strFilePath);
        place.folder = place.bIntoAnchor ? info->m_strFilePath : globalGetParentDirectoryPath(info->m_strFilePath);
        place.anchor = item;
    } else {
        const std::optional<QString> shown = pane.getLocalPathInPathControl();
        if (!shown || shown->isEmpty() || !pane.isSupportNewBuild(*shown))
            return;
        place.folder = *shown;
        place.anchor = pane.m_model->showItem();
    }
    QString path;
    if (!(folder ? globalCreateNewDirectory(place.folder, path) : globalCreateNewTextFile(place.folder, path)))
        return;
    // A selected folder that is not open is read again from disk, where the new item already is; its row
    // is opened for typing once the folder's rows are in.
    if (const QModelIndex row = pane.m_model->indexForItem(place.anchor);
        place.bIntoAnchor && row.isValid() && !pane.m_ctrlArchiveTable->isExpanded(row)) {
        ArchiveViewController* self = &pane;
        pane.openFolderRowAgain(place.anchor, [self, path](const TreeItemPtr& read) {
            if (const TreeItemPtr found = ArchiveViewController::findItemInTable(read, path))
                self->selectAndEditTableItem(found);
        });
        return;
    }
    auto info = std::make_shared<FileInfo>();
    info->m_strFilePath = path;
    info->m_iType = folder ? OperateFileType::LocalDirectory : OperateFileType::LocalNormalFile;
    info->m_dwSize = 0;
    info->m_strModifyDateTime = getCurrentDateTime();
    const QList<TreeItemPtr> added = pane.insertNewItemInTable(place.anchor, {info});
    // The insertion selected the row already.
    if (!added.isEmpty())
        globalSetTableTextEditable(pane.m_ctrlArchiveTable, pane.m_model->indexForItem(added.first()), true);
}

void ArchiveViewController::createNewTextFileAtMenu()
{
    createNewItem(*this, false);
}

void ArchiveViewController::createNewFloderAtMenu()
{
    createNewItem(*this, true);
}

void ArchiveViewController::openFolderRowAgain(const TreeItemPtr& sFolderItem,
                                               std::function<void(const TreeItemPtr&)> then)
{
    const QModelIndex row = m_model->indexForItem(sFolderItem);
    if (!row.isValid())
        return;
    // The folder is read on a worker: `then` waits for this folder's rows, once (a read that fails ends
    // with no rows too). It never runs after the pane is gone: the pane owns the connection.
    const std::weak_ptr<TreeItem> weakFolder = sFolderItem;
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(m_model, &OutlineModel::folderRead, this,
                          [this, weakFolder, connection, then = std::move(then)](const QModelIndex& index) {
        const TreeItemPtr folder = weakFolder.lock();
        if (folder && m_model->itemFromIndex(index) != folder)
            return;
        const auto run = then;
        disconnect(*connection);
        if (folder)
            run(folder);
    });
    m_model->refreshItem(row);
    m_ctrlArchiveTable->expand(row);
}

QList<TreeItemPtr> ArchiveViewController::insertNewItemInTable(const TreeItemPtr& sCurTreeItem,
                                                               const QList<FileInfoPtr>& sNewFileInfos)
{
    if (sNewFileInfos.isEmpty() || !sCurTreeItem)
        return {};
    const TreeItemPtr top = m_model->showItem();
    const bool atTop = sCurTreeItem == top;
    const FileInfoPtr anchorInfo = sCurTreeItem->getItemData();
    if (!atTop && !anchorInfo)
        return {};
    const bool intoFolder = atTop || globalIsLocalDirectoryPath(anchorInfo->m_strFilePath);
    QList<TreeItemPtr> added;
    if (intoFolder) {
        const QModelIndex parent = atTop ? QModelIndex() : m_model->indexForItem(sCurTreeItem);
        if (!atTop && !m_ctrlArchiveTable->isExpanded(parent)) {
            // A folder that is not open is read again from disk (which already holds the new items) and
            // opened; the new rows are selected once they are in.
            openFolderRowAgain(sCurTreeItem, [this, sNewFileInfos](const TreeItemPtr& folder) {
                if (const QList<TreeItemPtr> found = findItemsInTable(folder, sNewFileInfos); !found.isEmpty())
                    globalSelectTableRow(found);
            });
            return {};
        }
        std::vector<FileInfoPtr> rows(sNewFileInfos.begin(), sNewFileInfos.end());
        const int first = (atTop ? top : sCurTreeItem)->getChildItemCount();
        m_model->appendChildren(parent, rows);
        const TreeItemPtr owner = atTop ? top : sCurTreeItem;
        for (int i = first; i < owner->getChildItemCount(); ++i)
            added << owner->getChildItem(i);
    } else {
        // After a file: each new row goes directly below it, so that a later one stands between the
        // file and the earlier ones.
        for (const FileInfoPtr& info : sNewFileInfos)
            if (TreeItemPtr item = globalInsertNewItemInTable(m_model, sCurTreeItem, info))
                added << item;
    }
    globalSelectTableRow(added);
    return added;
}

// ---- comment, refresh ------------------------------------------------------------------------------------

void ArchiveViewController::commentAtMenu()
{
    const TreeItemPtr item = firstSelectedItem(*this);
    const FileInfoPtr info = item ? item->getItemData() : nullptr;
    if (!info)
        return;
    const QModelIndex index = m_model->indexForItem(item);
    const QRect cell = m_ctrlArchiveTable->visualRect(index);
    auto* editor = new CommentViewController(this);
    editor->initTableInfo(m_ctrlArchiveTable, item);
    editor->initFilePath(info->m_strFilePath);
    editor->popUp(m_ctrlArchiveTable->viewport()->mapToGlobal(cell.bottomLeft()));
}

void ArchiveViewController::refreshAtMenu()
{
    const std::optional<QString> shown = getLocalPathInPathControl();
    if (!shown || shown->isEmpty())
        return;
    // An archive is read again by the engine: while a job the user sees holds it, the refusal is told
    // and the rows shown stay as they are.
    if (isArchive(*shown) && refuseWhileBusy())
        return;
    // The archive shown is listed again where the pane stands in it, whatever row is selected: a folder
    // of it has nothing to read on its own. The path bar and the rows stay until the new rows replace
    // them.
    if (isArchive(*shown) && isShowingListedArchive()) {
        ShowArchiveFileContent(*shown);
        return;
    }
    const TreeItemPtr item = firstSelectedItem(*this);
    if (!item) {
        showLocalFileContent(*shown, {});
        return;
    }
    const FileInfoPtr info = item->getItemData();
    if (!info)
        return;
    TreeItemPtr folder = item;
    if (!info->isDirectory()) {
        folder = item->getParentItem();
        if (!folder)
            return;
        if (folder == m_model->showItem()) {
            showLocalFileContent(*shown, {});
            return;
        }
    }
    const QModelIndex index = m_model->indexForItem(folder);
    // A closed folder is read when it is opened next; nothing to do now.
    if (index.isValid() && m_ctrlArchiveTable->isExpanded(index))
        m_model->refreshItem(index);
}

// ---- Trash and file manager ------------------------------------------------------------------------------

void ArchiveViewController::moveToTrashAtMenu()
{
    const QList<TreeItemPtr> items = globalGetUserSelectItemsFromTable(selectedTreeItems());
    QList<TreeItemPtr> gone;
    QList<TrashRefusal> refused;
    globalMoveToTrashOfSelectItem(m_model, items, gone, true, &refused);
    // What failed to move keeps its row and its place in what the toolbar acts on.
    if (!gone.isEmpty() && m_hooks.itemsRemoved)
        m_hooks.itemsRemoved(gone);
    globalTellTrashRefusals(window(), refused);
}

void ArchiveViewController::showInFinderAtMenu()
{
    const QStringList paths = selectedFilePaths();
    if (!paths.isEmpty())
        globalShowInFinder(paths);
}
