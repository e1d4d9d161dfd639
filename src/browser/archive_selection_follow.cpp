// The archive pane's selection as the rest of the window sees it: the toolbar learns of every change at
// once, the preview shows the selected row once the selection has rested.

#include "browser/archive_view_controller.h"

#include "dialogs/dialog_focus.h"
#include "itemviews/tree_release.h"
#include "operations/declined_passwords.h"
#include "operations/password_store.h"
#include "operations/zip_manager.h"
#include "platform/progress_sheet.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTimer>

#include <utility>

void ArchiveViewController::initSelectionFollowing()
{
    m_previewSettle = new QTimer(this);
    m_previewSettle->setSingleShot(true);
    m_previewSettle->setInterval(kPreviewSettleMs);
    connect(m_previewSettle, &QTimer::timeout, this, [this] { previewSelection(); });

    const auto changed = [this] { selectionMayHaveChanged(); };
    connect(m_ctrlArchiveTable->selectionModel(), &QItemSelectionModel::selectionChanged, this, changed);
    connect(m_ctrlArchiveTable->selectionModel(), &QItemSelectionModel::currentChanged, this, changed);
    // A new tree (navigation, a reload) empties the selection without telling the selection model's
    // listeners; removed rows may take selected ones with them.
    connect(m_model, &QAbstractItemModel::modelReset, this, changed);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, changed);
    // A renamed row: the preview follows its new name. Other row updates (details read later) leave it.
    // (The toolbar hears of a selected row that changed by the road every pane's rows take to it.)
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this] {
        const TreeItemPtr shown = m_sPreviewedItem.lock();
        const FileInfoPtr info = shown ? shown->getItemData() : nullptr;
        if (info && info->m_strFilePath != m_strPreviewedPath)
            m_previewSettle->start();
    });
}

void ArchiveViewController::selectionMayHaveChanged()
{
    m_previewSettle->start();
    // One report per turn of the event loop, however many changes it brought.
    if (m_reportPending)
        return;
    m_reportPending = true;
    QTimer::singleShot(0, this, [this] {
        m_reportPending = false;
        reportSelectedRows();
    });
}

void ArchiveViewController::reportSelectedRows()
{
    // Another pane's selection stays what the toolbar acts on while this one changes out of the user's
    // hands (a listing that another pane started).
    const bool owns = !m_hooks.ownsToolbarSelection || m_hooks.ownsToolbarSelection();
    // The user works in this pane when the focus is in its outline, its name editor included (a new
    // folder selected and opened for typing).
    const QWidget* focus = QApplication::focusWidget();
    const bool inHand = focus && (focus == m_ctrlArchiveTable || m_ctrlArchiveTable->isAncestorOf(focus));
    if (!m_hooks.rowSelectionChanged || !(owns || inHand))
        return;
    if (m_ctrlArchiveTable->isHidden() && !owns)
        return;
    // A listing under way tells the toolbar what it selects once it is done.
    if (m_loading)
        return;
    const QList<TreeItemPtr> rows = selectedTreeItems();
    // The toolbar heard of these rows already (a click tells it at once). No rows, told inside an
    // archive, stood for that archive: once the pane has gone elsewhere (up to a folder or a list)
    // they are told again, for what it shows now.
    if (owns && rows == m_reportedRows && (!rows.isEmpty() || m_reportedPlace == getLocalPathInPathControl()))
        return;
    tellToolbar(rows);
}

void ArchiveViewController::tellToolbar(const QList<TreeItemPtr>& rows)
{
    QList<TreeItemPtr> before = std::exchange(m_reportedRows, rows);
    m_reportedPlace = rows.isEmpty() ? getLocalPathInPathControl() : std::nullopt;
    if (m_hooks.rowSelectionChanged)
        m_hooks.rowSelectionChanged(rows);
    // Once the archive is closed, the rows told before may be all that holds a folder of it: its
    // subtree, a million entries maybe, is freed off the GUI thread once the toolbar lets go of it too.
    releaseRowsInPieces(std::move(before));
}

bool ArchiveViewController::isPreviewPending() const
{
    return m_previewSettle->isActive() || m_bPreviewAfterMenu;
}

bool ArchiveViewController::isSheetJobUnderWay()
{
    return ZipManager::share().isWork() && platform::currentProgressSheet();
}

bool ArchiveViewController::previewMustWait() const
{
    // A right click selects its row and opens the menu at once, and the preview comes due while the menu
    // is up; a click on a row followed at once by a toolbar's menu or the menu bar's does the same. Shown
    // then, an archive's listing sheet or its password window would take the menu away.
    if ((m_ctrlArchiveMenu && m_ctrlArchiveMenu->isVisible()) || isMenuOpen())
        return true;
    if (!m_bPreviewAfterMenu)
        return false;
    // What was chosen from the menu goes first: a name being typed would end when the preview's sheet
    // took the keyboard, a window it opened would get a sheet beside it, and a job it started holds the
    // engine that the preview needs.
    return m_ctrlArchiveTable->nameEditor() || QApplication::activeModalWidget() || QApplication::activePopupWidget()
           || ZipManager::share().isWork();
}

void ArchiveViewController::notePreviewRead()
{
    m_previewRead = ZipManager::share().isWork() ? platform::currentProgressSheet() : nullptr;
}

void ArchiveViewController::stopPreviewRead()
{
    const auto read = std::exchange(m_previewRead, {}).lock();
    if (read && read == platform::currentProgressSheet() && ZipManager::share().isWork())
        ZipManager::share().userCancelWork();
}

void ArchiveViewController::holdPreviewForMenu()
{
    if (!m_bPreviewAfterMenu)
        m_previewHeldSince = g_sDeclinedPasswords().mark();
    m_bPreviewAfterMenu = true;
}

bool ArchiveViewController::isPreviewedEntry(const FileInfo& sFileInfo) const
{
    return m_bPreviewShown && sFileInfo.m_strFilePath == m_strPreviewedPath;
}

TreeItemPtr ArchiveViewController::rowToPreview() const
{
    const QModelIndex current = m_ctrlArchiveTable->currentIndex();
    if (current.isValid() && m_ctrlArchiveTable->selectionModel()->isSelected(current.siblingAtColumn(0))
        && isRowShown(current))
        return m_model->itemFromIndex(current);
    if (!m_ctrlArchiveTable->selectionModel()->hasSelection())
        return nullptr;
    const QList<TreeItemPtr> rows = selectedTreeItems();
    return rows.isEmpty() ? nullptr : rows.first();
}

void ArchiveViewController::previewSelection()
{
    m_previewSettle->stop();
    if (!m_hooks.isPreviewCollapsed || m_hooks.isPreviewCollapsed()) {
        // Nothing is extracted for a pane out of sight; opened again, it shows the selection afresh.
        // What it showed goes now: a copy of an entry of an archive left is removed with the archive's
        // copies, and the pane would offer it to share.
        if (m_bPreviewShown && m_hooks.clearPreview)
            m_hooks.clearPreview();
        m_bPreviewAfterMenu = false;
        m_bRowsRemovedFromList = false;
        m_bPreviewShown = false;
        m_sPreviewedItem.reset();
        m_strPreviewedPath.clear();
        return;
    }
    // The entry before this one may still be extracting for the preview (rows moved with the keys while
    // it ran), or what the user chose at once after the click (Test) runs: this one comes once that job
    // is done, held back as behind a menu's command, so that the answers given to that job's password
    // window count for it.
    if (isSheetJobUnderWay()) {
        holdPreviewForMenu();
        m_previewSettle->start();
        return;
    }
    if (previewMustWait()) {
        holdPreviewForMenu();
        // The context menu's closing brings the preview back; another menu's does not tell the pane, and
        // what was chosen from a menu ends without telling it, so it is looked at again after a while.
        if (!m_ctrlArchiveMenu || !m_ctrlArchiveMenu->isVisible())
            m_previewSettle->start();
        return;
    }
    const bool held = std::exchange(m_bPreviewAfterMenu, false);
    const bool rowsRemovedFromList = std::exchange(m_bRowsRemovedFromList, false);
    const TreeItemPtr item = rowToPreview();
    const FileInfoPtr info = item ? item->getItemData() : nullptr;
    // A click on the space around the rows chose nothing to show, and Remove from List takes entries off
    // the list only: the preview keeps what it shows.
    if (!info && (m_bEmptySpacePress || rowsRemovedFromList))
        return;
    if (!info) {
        if (m_bPreviewShown && m_hooks.clearPreview)
            m_hooks.clearPreview();
        m_bPreviewShown = false;
        m_sPreviewedItem.reset();
        m_strPreviewedPath.clear();
        return;
    }
    if (m_bPreviewShown && m_sPreviewedItem.lock() == item && m_strPreviewedPath == info->m_strFilePath
        && previewedRowIsCurrent(*info))
        return;
    m_bPreviewShown = true;
    m_sPreviewedItem = item;
    m_strPreviewedPath = info->m_strFilePath;
    m_sPreviewedArchive = info->m_iType == OperateFileType::LocalArchiveFile ? ArchiveIdentity::of(info->m_strFilePath)
                                                                             : ArchiveIdentity();
    // The user cancelled the password window of what was chosen from the menu while this preview waited:
    // the same window at once would read as a Cancel that did not work. The preview then shows what it
    // shows after its own window is cancelled.
    const bool entry = info->m_iType == OperateFileType::ArchiveSubFile;
    const bool askingEnded =
        held && g_sDeclinedPasswords().declinedSince(entry ? getCurrentArchiveFilePath() : info->m_strFilePath,
                                                     m_previewHeldSince);
    if (entry) {
        if (!askingEnded || hasExtractedCopy(*info))
            clickArchiveFileContent(info, false);
        else if (m_hooks.clearPreview)
            // Not read: nothing of another entry stays beside the row.
            m_hooks.clearPreview();
        return;
    }
    // A folder of an archive that changed is shown from the archive listed again.
    if (info->m_iType == OperateFileType::ArchiveSubDir && !shownArchiveGate({info}))
        return;
    // A test of this archive chosen while the preview waited passed with the password the user gave it:
    // the preview's listing offers it rather than ask again over the test's report.
    if (held && info->m_iType == OperateFileType::LocalArchiveFile) {
        const QString first = browserArchiveBackend().initialVolumeFile(info->m_strFilePath);
        QString given = g_sDeclinedPasswords().takeTestedSince(first, m_previewHeldSince);
        if (!given.isEmpty())
            g_sFilePasswordDictionary().remember(first, given);
        wipeString(given);
    }
    if (m_hooks.previewFile)
        m_hooks.previewFile(info->m_strFilePath, info->m_iType, item, !askingEnded);
}

bool ArchiveViewController::hasSelectedArchiveEntries() const
{
    if (m_ctrlArchiveTable->isHidden() || getCurrentArchiveFilePath().isEmpty())
        return false;
    const QModelIndexList rows = m_ctrlArchiveTable->selectionModel()->selectedRows();
    for (const QModelIndex& index : rows) {
        if (!isRowShown(index))
            continue;
        const TreeItemPtr item = m_model->itemFromIndex(index);
        const FileInfoPtr info = item ? item->getItemData() : nullptr;
        if (info
            && (info->m_iType == OperateFileType::ArchiveSubFile || info->m_iType == OperateFileType::ArchiveSubDir))
            return true;
    }
    return false;
}
