// The archive pane's content display: a local folder, an archive's entries, or the chosen-file list.

#include "browser/archive_view_controller.h"

#include "browser/archive_backend.h"
#include "browser/archive_pane_paths.h"
#include "browser/prompt_view.h"
#include "browser/user_select_list.h"
#include "dialogs/alerts.h"
#include "dialogs/sheet_placement.h"
#include "itemviews/local_folder_listing.h"
#include "itemviews/path_control.h"
#include "itemviews/tree_sorting.h"
#include "model/strings.h"
#include "operations/launcher_services.h"
#include "platform/progress_sheet.h"
#include "services/access_verification.h"
#include "services/dispatch.h"
#include "services/file_queries.h"
#include "services/local_file_attributes.h"
#include "services/path_strings.h"

#include <QDir>
#include <QLabel>
#include <QToolButton>

#include <cstdint>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

using archive_pane::kUntitled;
using archive_pane::withoutTrailingSlash;

// A listing of a big archive leaves much freed memory behind (the engine's buffers, the folder index,
// the sort's tables): hand it back to the system instead of keeping it for the rest of the run.
// The trim holds each heap's lock while it walks that heap, and the GUI thread takes the lock of the
// listing thread's heap whenever it frees or grows a block made there: it runs on the worker before
// the new tree is handed over, while the GUI thread has none of the listing's blocks yet. Run after
// the rows were shown, a busy machine that preempted the trim held the GUI thread for 100 ms and more.
void releaseFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

}  // namespace

void ArchiveViewController::showArchiveTable(ContentSources)
{
    m_ctrlPromptView->hide();
    m_ctrlArchiveTable->show();
    m_ctrlBar->show();
    m_ctrlCloseButton->show();
    m_ctrlPathControl->show();
    m_ctrlGoUpButton->show();
}

void ArchiveViewController::hideArchiveTable()
{
    m_ctrlArchiveTable->hide();
    m_ctrlBar->hide();
    m_ctrlFolderNotice->hide();
    m_ctrlPromptView->show();
    m_ctrlPromptView->raise();
    movePromptViewPosition();
}

void ArchiveViewController::onlyRefreshTable()
{
    m_model->setTree(m_sTableTree, getShowTreeItem());
    const TreeItemPtr root = m_sTableTree->getRootItem();
    if (root->getChildItemCount() == 1)
        m_ctrlArchiveTable->expand(m_model->index(0, 0));
}

// ---- content --------------------------------------------------------------------------------------------

void ArchiveViewController::initViewContentInfo(const QString& strRootPath, const QString& strSubPath,
                                                const QString& strContentPath, ContentSources iContentSources)
{
    if (strContentPath != m_sViewContentInfo.strContentPath) {
        stopPreviewRead();
        browserArchiveBackend().archiveLeft();
    }
    m_sViewContentInfo.strRootPath = strRootPath;
    m_sViewContentInfo.strSubPath = strSubPath;
    m_sViewContentInfo.strContentPath = strContentPath;
    m_sViewContentInfo.iContentSources = iContentSources;
    // New content: the copies made for the previous one go.
    dropArchiveCopies();
}

void ArchiveViewController::updateViewContentInfo(const QString& strRootPath, const QString& strSubPath,
                                                  const QString& strContentPath)
{
    const bool otherContent = strContentPath != m_sViewContentInfo.strContentPath;
    m_sViewContentInfo.strRootPath = strRootPath;
    m_sViewContentInfo.strSubPath = strSubPath;
    m_sViewContentInfo.strContentPath = strContentPath;
    m_sViewContentInfo.setTempTarPath({});
    // Copies extracted from one archive must never stand in for entries of another with the same path.
    if (otherContent) {
        stopPreviewRead();
        browserArchiveBackend().archiveLeft();
        dropArchiveCopies();
    }
}

void ArchiveViewController::autoJudgeShowContent(const QString& strRootPath, const QString& strSubPath,
                                                 OperateFileType iType, ContentSources iContentSources)
{
    const QString path = pathByAppendingComponent(strRootPath, strSubPath);
    // An archive that is gone, or is no longer one, is not shown as an empty folder of its name.
    if (iType == OperateFileType::LocalArchiveFile && !isArchive(path)) {
        tellUnopenedArchive(path);
        closeContentView();
        return;
    }
    // A chosen-file list stands at its files' folder but does not show that folder: opening the folder
    // from the workspace replaces the list.
    if (const auto current = getLocalPathInPathControl();
        current && m_sViewContentInfo.iContentSources != ContentSources::userSelect
        && globalIsTheSamePath(*current, path)) {
        // The folder shown already stays as it is (Refresh reads it again); so does an archive whose
        // entries are shown. An archive shown with no entries is opened again.
        if (!isArchive(path) || m_sTableTree->getRootItem()->getChildItemCount() > 0 || m_loading)
            return;
    }
    initViewContentInfo(strRootPath, strSubPath, path, iContentSources);
    // The table lets go of the list's rows before they are deleted.
    clearupTable();
    clearupUserSelectFileTree();
    showLocalFileContent(path, {});
}

void ArchiveViewController::ShowLocalDirectoryContent(const QString& strDirPath, const QString& strNeedSelectPath)
{
    if (strDirPath.isEmpty())
        return;
    clearupTable();
    showFolderNotice({}, {});
    setTableTree(createNewTableTree(TreeType::LocalDirectory));
    const quint64 generation = ++m_loadGeneration;
    m_loading = true;
    const SortBy by = m_iSortBy;
    const SortWay way = m_iSortWay;
    // A folder shown while a job's sheet is still to come (or up) goes without a sheet of its own: put in
    // that sheet's place, it would leave the job running with no sheet and no Cancel.
    const ProgressToken sheet = isSheetJobUnderWay()
                                    ? ProgressToken(0)
                                    : globalPopupProgressBar(globalGetNameOfFilePath(strDirPath),
                                                             localizedString(QStringLiteral("msg.loading")), false);
    const auto feed = [sheet](std::uint32_t percent) {
        if (sheet != 0)
            globalUpgradeProgressBar(percent);
    };
    QPointer<ArchiveViewController> self(this);
    backgroundTask([self, generation, strDirPath, strNeedSelectPath, by, way, sheet, feed] {
        feed(10);
        auto listing = std::make_shared<ProbedFolderListing>(contentsOfDirectoryWithProbes(
            strDirPath, by, way, [shown = 10, feed](qsizetype done, qsizetype count) mutable {
                // A big folder moves the sheet some eighty times, not once per entry.
                const int value = int(done * 80 / count) + 10;
                if (value != shown)
                    feed(std::uint32_t(shown = value));
            }));
        feed(100);
        mainTaskAsync([self, generation, strDirPath, strNeedSelectPath, listing, sheet] {
            globalHideProgressBar(sheet);
            if (!self || self->m_loadGeneration != generation)
                return;
            if (!listing->ok()) {
                printFolderListingError(listing->strError);
                self->showFolderNotice(strDirPath, listing->strError);
            }
            // The rows go in a piece at a time; the load ends when they are all in.
            self->setTableTree(self->createNewTableTree(TreeType::LocalDirectory));
            const ZipTreePtr tree = self->m_sTableTree;
            self->m_model->fillShownFolder(std::move(listing->sItems), listing->hasChildren,
                                           [self, generation, tree, strDirPath, strNeedSelectPath, ok = listing->ok()] {
                if (!self || self->m_loadGeneration != generation || self->m_sTableTree != tree)
                    return;
                self->m_loading = false;
                if (!strNeedSelectPath.isEmpty()) {
                    const QString parent = withoutTrailingSlash(globalGetParentDirectoryPath(strNeedSelectPath));
                    if (parent == withoutTrailingSlash(strDirPath))
                        self->selectItemInTable(tree->getRootItem(), strNeedSelectPath);
                    else if (self->m_hooks.selectionChanged)
                        self->m_hooks.selectionChanged({});  // the item left lies elsewhere: nothing to act on
                }
                emit self->contentLoaded(ok);
            });
        });
    });
}

void ArchiveViewController::ShowArchiveFileContent(const QString& strFilePath)
{
    if (strFilePath.isEmpty())
        return;
    const QString first = browserArchiveBackend().initialVolumeFile(strFilePath);
    // The rows on screen stay until the listing replaces them: a listing may wait for a job of a moment
    // (an entry read for the preview, an extraction whose sheet is still to come) for as long as that
    // job runs. Listed again (Refresh), the archive's rows stay as they are, and what is read of its
    // entries meanwhile stays theirs. Rows of files on disk (the folder or list the archive was opened
    // from) stay as they are too. Entries of another archive, or of this one after it changed, would be
    // read from the archive opened now: they go at once.
    const bool again = !first.isEmpty() && isShowingListedArchive();
    if (again && m_loading)
        return;  // a listing of it is on its way already
    if (!again) {
        dropArchiveCopies();
        if (!m_sTableTree || m_sTableTree->getTreeType() != TreeType::LocalDirectory) {
            clearupTable();
            setTableTree(createNewTableTree(TreeType::LocalArchiveFile));
        }
        ++m_loadGeneration;
    }
    const quint64 generation = m_loadGeneration;
    QPointer<ArchiveViewController> self(this);
    auto done = [self, generation](ArchiveListing listing) {
        if (!self || self->m_loadGeneration != generation) {
            // The pane moved on while this archive was listed; its inner tar is nobody's now.
            removeTempTar(listing.strTempTarPath);
            return;
        }
        if (!listing.bSuccess || !listing.sTree) {
            self->showListedArchive(generation, std::move(listing));
            return;
        }
        // The tree is still private to this load: its folders are sorted side by side on the pool, and
        // the sorted tree is shown when the pane has not moved on meanwhile.
        const SortBy by = self->m_iSortBy;
        const SortWay way = self->m_iSortWay;
        auto shared = std::make_shared<ArchiveListing>(std::move(listing));
        backgroundTask([self, generation, shared, by, way] {
            sortPrivateTreeInParallel(shared->sTree->getRootItem(), by, way);
            releaseFreedMemory();
            mainTaskAsync([self, generation, shared, by, way] {
                if (!self || self->m_loadGeneration != generation) {
                    removeTempTar(shared->strTempTarPath);
                    return;
                }
                // The order changed while the rows were sorted: the swap takes the new one too.
                if (by != self->m_iSortBy || way != self->m_iSortWay)
                    globalSortAllTreeItem(shared->sTree->getRootItem(), self->m_iSortBy, self->m_iSortWay, false);
                self->showListedArchive(generation, std::move(*shared));
            });
        });
    };
    m_loading = true;
    if (first.isEmpty()) {
        m_loading = false;
        tellUnopenedArchive(strFilePath);
        leaveUnopenedArchive();
        emit contentLoaded(false);
        return;
    }
    // The sheet names the file the user opened; a later volume of a set is listed from the first.
    auto list = [self, generation, first, title = globalGetNameOfFilePath(strFilePath), done, again] {
        if (!self || self->m_loadGeneration != generation)
            return;
        if (!browserArchiveBackend().listArchive(first, title, done)) {
            self->m_loading = false;
            // Refused again: the rows shown are still the archive's.
            if (!again)
                self->leaveRefusedArchive();
            emit self->contentLoaded(false);
        }
    };
    // The preview's listing of this or another archive gives way rather than have this open refused.
    if (m_hooks.makeWayForOpen && m_hooks.makeWayForOpen(list))
        return;
    list();
}

void ArchiveViewController::showListedArchive(quint64 generation, ArchiveListing listing)
{
    if (m_loadGeneration != generation) {
        removeTempTar(listing.strTempTarPath);
        return;
    }
    m_loading = false;
    if (!listing.bSuccess || !listing.sTree) {
        removeTempTar(listing.strTempTarPath);
        leaveUnopenedArchive();
        emit contentLoaded(false);
        return;
    }
    // Listed again: the pane stands where it stood, with the entries selected that are still there. The
    // copies made of the archive stay while it is the file they were read from; once it changed, they go
    // with whatever is still being read of it.
    std::optional<ShownPlace> place;
    if (isShowingListedArchive()) {
        place = shownPlace();
        if (!m_sViewContentInfo.sArchiveIdentity.isCurrent()) {
            dropArchiveCopies();
            ++m_loadGeneration;
        }
    }
    if (!listing.strTempTarPath.isEmpty())
        m_sViewContentInfo.setTempTarPath(listing.strTempTarPath);
    m_sViewContentInfo.sArchiveIdentity = listing.sIdentity;
    ZipTreePtr tree = createNewTableTree(TreeType::LocalArchiveFile);
    if (listing.bSuccess && listing.sTree) {
        tree = listing.sTree;
        tree->setTreeType(TreeType::LocalArchiveFile);
    }
    m_sTableTree = tree;
    onlyRefreshTable();
    if (place)
        standAt(*place);
    emit contentLoaded(listing.bSuccess);
}

void ArchiveViewController::leaveRefusedArchive()
{
    // The archive is sound, and can be opened once the job is done: back at a chosen-file list, even of
    // that one archive, its row is there to be opened again.
    if (m_sViewContentInfo.iContentSources == ContentSources::userSelect
        && m_sUserSelectFileTree.getRootItem()->getChildItemCount() > 0)
        clickGoUpButton();
    else
        leaveUnopenedArchive();
}

void ArchiveViewController::tellUnopenedArchive(const QString& strFilePath)
{
    globalPopupAlertMessageInSheetModal(window(), archiveOpenFailureText(strFilePath, AppResultCode::E_NOT_ARCHIVE));
}

void ArchiveViewController::leaveUnopenedArchive()
{
    // The path bar names where the archive was opened from: a folder below the browsed root, or the
    // chosen-file list. A list of that one archive has nothing else to show.
    const QString above = globalGetParentDirectoryPath(m_ctrlPathControl->stringValue());
    const bool fromList = m_sViewContentInfo.iContentSources == ContentSources::userSelect;
    if (above.isEmpty() || (fromList && m_sUserSelectFileTree.getRootItem()->getChildItemCount() <= 1)) {
        closeContentView();
    } else if (fromList) {
        clickGoUpButton();
    } else {
        // The folder that holds it, with no row selected: the toolbar offers nothing for the file. It
        // still shows the row that was opened; the toolbar of another pane's selection is left alone.
        showLocalFileContent(withoutTrailingSlash(globalGetParentDirectoryPath(m_sViewContentInfo.strContentPath)), {});
        if (m_hooks.selectionChanged && (!m_hooks.ownsToolbarSelection || m_hooks.ownsToolbarSelection()))
            m_hooks.selectionChanged({});
    }
}

void ArchiveViewController::ShowUserSelectFilesInTable(const QStringList& sFilePaths, ContentSources iContentSources)
{
    if (sFilePaths.isEmpty())
        return;
    const QString first = QDir::cleanPath(sFilePaths.first());
    const QString folder = globalGetParentDirectoryPath(first);
    if (!globalVerifyGrantAccessOptional(folder, ReadWriteAccess::readOnly))
        return;
    const quint64 generation = ++m_loadGeneration;
    m_loading = true;
    // The files' details are read and the rows ordered on a worker; the rows shown so far stay until
    // the list is ready.
    const SortBy by = m_iSortBy;
    const SortWay way = m_iSortWay;
    QPointer<ArchiveViewController> self(this);
    backgroundTask([self, generation, sFilePaths, iContentSources, by, way] {
        auto rows = std::make_shared<std::vector<TreeItemPtr>>();
        for (const FileInfoPtr& info : globalUserSelectRecords(sFilePaths))
            rows->push_back(std::make_shared<TreeItem>(info));
        if (rows->size() > 1)
            sortTreeItems(*rows, by, way);
        mainTaskAsync([self, generation, sFilePaths, iContentSources, rows, by, way] {
            if (!self || self->m_loadGeneration != generation)
                return;
            if (by != self->m_iSortBy || way != self->m_iSortWay)
                sortTreeItems(*rows, self->m_iSortBy, self->m_iSortWay);
            self->showUserSelectRows(sFilePaths, iContentSources, *rows);
        });
    });
}

void ArchiveViewController::showUserSelectRows(const QStringList& sFilePaths, ContentSources iContentSources,
                                               const std::vector<TreeItemPtr>& rows)
{
    m_loading = false;
    const QString first = QDir::cleanPath(sFilePaths.first());
    const QString folder = globalGetParentDirectoryPath(first);
    // One archive is opened as soon as it is the list: while a job the user sees holds the engine it
    // could not be read, and the pane keeps what it shows (the refusal is told).
    const bool oneArchive = sFilePaths.size() == 1 && isArchive(first);
    if (oneArchive && refuseWhileBusy()) {
        emit contentLoaded(false);
        return;
    }
    showArchiveTable(iContentSources);
    // The table lets go of the previous list's rows before they are deleted.
    clearupTable();
    clearupUserSelectFileTree();
    showFolderNotice({}, {});
    for (const TreeItemPtr& item : rows)
        addChildItem(m_sUserSelectFileTree.getRootItem(), item);
    auto tree = createNewTableTree(TreeType::LocalDirectory);
    tree->m_sRootItem = m_sUserSelectFileTree.getRootItem();
    QString sub;
    QString content;
    if (folder == QLatin1String("/")) {
        sub = globalGetNameOfFilePath(first);
        content = QStringLiteral("/");
    } else {
        sub = globalGetNameOfFilePath(folder);
        content = withoutTrailingSlash(folder);
    }
    initViewContentInfo({}, sub, content, iContentSources);
    m_strUserSelectFolder = content;
    updateWindowTitle(kUntitled);
    updatePathControlForUserSources({}, {});
    setTableTree(tree);
    // Every chosen row is what the toolbar acts on, a single archive too, before it is opened.
    const QList<TreeItemPtr> all(tree->getRootItem()->m_sChildItems.begin(), tree->getRootItem()->m_sChildItems.end());
    if (m_hooks.selectionChanged)
        m_hooks.selectionChanged(all);
    if (oneArchive) {
        showLocalFileContentForUserSources(first, {});
        return;
    }
    globalSelectTableRow(all);
    emit contentLoaded(true);
}

// ---- sorting --------------------------------------------------------------------------------------------

void ArchiveViewController::applySort(SortBy by, SortWay way)
{
    if (!getLocalPathInPathControl())
        return;
    // Child lists of folders on disk are read once and kept, so they are re-ordered in place like the
    // folders of an archive: the whole tree in both cases.
    m_model->sortTree(by, way, true);
    m_iSortBy = by;
    m_iSortWay = way;
    showSortOrder();
}

void ArchiveViewController::showSortOrder()
{
    const int column = sortColumnFor(m_iSortBy);
    QHeaderView* header = m_ctrlArchiveTable->header();
    // Quietly: a change of the indicator is a sort request for the view.
    const QSignalBlocker quiet(header);
    header->setSortIndicator(column, m_iSortWay == SortWay::ascend ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// ---- navigation -----------------------------------------------------------------------------------------

void ArchiveViewController::updateWindowTitle(const QString& strTitle)
{
    if (QWidget* w = window(); w && w != this)
        w->setWindowTitle(strTitle);
    setWindowTitle(strTitle);
}

void ArchiveViewController::showFolderNotice(const QString& strDirPath, const QString& strError)
{
    if (strDirPath.isEmpty()) {
        m_ctrlFolderNotice->hide();
        return;
    }
    const QString text = localizedString(QStringLiteral("msg.folderUnreadable"))
                             .arg(globalGetNameOfFilePath(withoutTrailingSlash(strDirPath)), strError);
    m_ctrlFolderNotice->setText(text);
    m_ctrlFolderNotice->setToolTip(strDirPath);
    m_ctrlFolderNotice->show();
}
