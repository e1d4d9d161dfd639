#include "browser/archive_view_controller.h"

#include "browser/archive_backend.h"
#include "browser/archive_drop_target.h"
#include "dragdrop/archive_drop.h"
#include "dragdrop/drag_out.h"
#include "dragdrop/file_drag_view.h"
#include "itemviews/local_folder_listing.h"
#include "itemviews/open_panel.h"
#include "dragdrop/outline_drag_source.h"
#include "itemviews/path_control.h"
#include "browser/prompt_view.h"
#include "preview/quick_look_window.h"
#include "itemviews/tree_sorting.h"
#include "dialogs/alerts.h"
#include "dialogs/sheet_placement.h"
#include "model/strings.h"
#include "platform/progress_sheet.h"
#include "services/access_verification.h"
#include "services/bookmark_manager.h"
#include "services/dispatch.h"
#include "services/file_icons.h"
#include "services/file_kind.h"
#include "services/file_opening.h"
#include "services/file_queries.h"
#include "services/file_removal.h"
#include "services/local_file_attributes.h"
#include "services/path_strings.h"
#include "services/runnable_files.h"
#include "services/tree_builders.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QMimeDatabase>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

const QString kUntitled = QStringLiteral("Untitled");

QString withoutTrailingSlash(QString path)
{
    removeLastPathSeparator(path);
    return path;
}

QString joinedFrom(const QStringList& comps, qsizetype first)
{
    QString out;
    for (qsizetype i = first; i < comps.size(); ++i)
        out += comps[i] + u'/';
    return out;
}

void printDiagnostic(const QString& line)
{
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

// A listing of a big archive leaves much freed memory behind (the engine's buffers, the folder index,
// the sort's tables): hand it back to the system instead of keeping it for the rest of the run.
void releaseFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

QIcon folderIcon()
{
    return QIcon::fromTheme(QStringLiteral("folder"));
}

}  // namespace

QString confinedEntryPath(const QString& strFolder, const QString& strEntryPath)
{
    if (strFolder.isEmpty() || strEntryPath.isEmpty() || strEntryPath.startsWith(u'/'))
        return {};
    QStringList comps;
    globalGetDirectoryLevel(strEntryPath, comps);
    for (const QString& comp : comps)
        if (comp == QLatin1String("..") || comp == QLatin1String("."))
            return {};
    const QString root = QDir::cleanPath(strFolder);
    const QString copy = QDir::cleanPath(pathByAppendingComponent(strFolder, strEntryPath));
    return copy.startsWith(root + u'/') ? copy : QString();
}

QPointer<ArchiveViewController> g_sArchiveViewController;

ArchiveViewController::ArchiveViewController(QWidget* parent) : QWidget(parent)
{
    g_sArchiveViewController = this;
    m_sTableTree = createNewTableTree(TreeType::LocalDirectory);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_ctrlBar = new QWidget(this);
    auto* bar = new QHBoxLayout(m_ctrlBar);
    bar->setContentsMargins(2, 2, 2, 2);
    m_ctrlGoUpButton = new QToolButton(m_ctrlBar);
    m_ctrlGoUpButton->setIcon(QIcon::fromTheme(QStringLiteral("go-up")));
    m_ctrlGoUpButton->setAutoRaise(true);
    m_ctrlPathControl = new PathControl(m_ctrlBar);
    m_ctrlCloseButton = new QToolButton(m_ctrlBar);
    m_ctrlCloseButton->setIcon(QIcon::fromTheme(QStringLiteral("window-close")));
    m_ctrlCloseButton->setAutoRaise(true);
    bar->addWidget(m_ctrlGoUpButton);
    bar->addWidget(m_ctrlPathControl, 1);
    bar->addWidget(m_ctrlCloseButton);
    layout->addWidget(m_ctrlBar);

    m_model = new OutlineModel(this);
    m_model->setTree(m_sTableTree);
    m_model->setFolderOrder(m_iSortBy, m_iSortWay);
    m_ctrlArchiveTable = new ZipOutlineView(this);
    m_ctrlArchiveTable->setModel(m_model);
    m_ctrlArchiveTable->setExpandsOnDoubleClick(false);
    m_ctrlArchiveTable->setOutlineDelegate(this);
    if (auto* header = qobject_cast<ZipTableHeaderView*>(m_ctrlArchiveTable->header()))
        header->m_sHeaderViewDelegate = this;
    m_ctrlArchiveTable->header()->setMinimumSectionSize(80);
    m_ctrlArchiveTable->header()->setSortIndicator(-1, Qt::AscendingOrder);
    m_ctrlArchiveTable->setSortingEnabled(true);
    // A click moves the header's indicator before the pane has decided anything. Connected after the
    // view's own handler, this runs once the click is sorted or ignored and puts the indicator back on
    // the order in effect.
    connect(m_ctrlArchiveTable->header(), &QHeaderView::sortIndicatorChanged, this, [this] { showSortOrder(); });
    showSortOrder();
    layout->addWidget(m_ctrlArchiveTable, 1);
    // Files dropped on the outline from outside (archive_drop.cpp).
    new ArchiveDropTarget(this);
    // Rows dragged out of the outline (drag_out.cpp).
    new OutlineDragSource(m_ctrlArchiveTable, [this] { return globalDragDataForSelection(this); });
    const int widths[] = {260, 150, 90, 160};
    for (int column = 0; column < 4; ++column)
        m_ctrlArchiveTable->header()->resizeSection(column, widths[column]);
    // The name column takes the width the other columns leave, so that the outline does not scroll
    // sideways when the panes beside it open.
    m_ctrlArchiveTable->header()->setStretchLastSection(false);
    m_ctrlArchiveTable->header()->setSectionResizeMode(0, QHeaderView::Stretch);

    // The drop zone lies under the bar and the outline and fills the pane: it is reached only while they
    // are hidden, over the placeholder too, which it holds.
    m_ctrlFileDragView = new FileDragView(this);
    m_ctrlFileDragView->lower();
    m_ctrlPromptView = new PromptView(m_ctrlFileDragView);
    m_ctrlPromptView->raise();

    // The space bar shows the selected item in the quick preview window, and hides it again.
    auto* quickLook = new QShortcut(QKeySequence(Qt::Key_Space), m_ctrlArchiveTable, nullptr, nullptr, Qt::WidgetShortcut);
    connect(quickLook, &QShortcut::activated, this, [this] {
        const QList<FileInfoPtr> selection = selectedFileInfos();
        if (selection.isEmpty())
            return;
        if (selection.first()->m_iType == OperateFileType::ArchiveSubFile)
            quickLookArchiveFileAtMenu();
        else
            showFileInPreviewPanel();
    });
    // Escape closes the quick preview window from here too, as it does from that window.
    auto* closeQuickLook = new QShortcut(QKeySequence(Qt::Key_Escape), m_ctrlArchiveTable, nullptr, nullptr,
                                         Qt::WidgetShortcut);
    connect(closeQuickLook, &QShortcut::activated, this, [this] {
        if (m_quickLook && m_quickLook->isVisible())
            m_quickLook->hide();
    });
    connect(m_ctrlPromptView->m_ctrButton, &QToolButton::clicked, this, [this] { clickChooseButton(); });
    connect(m_ctrlFileDragView, &FileDragView::filesDropped, this, &ArchiveViewController::didFinishDrag);
    connect(m_model, &OutlineModel::sortRequested, this, &ArchiveViewController::applySort);
    connect(m_ctrlArchiveTable, &QAbstractItemView::doubleClicked, this, [this] { doubleClickArchiveTable(); });
    connect(m_ctrlArchiveTable, &QAbstractItemView::clicked, this, [this] { clickArchiveTable(); });
    // The view reports clicks on rows only; a click on the space around them (which empties the
    // selection) is caught here, so the toolbar learns of that too.
    m_ctrlArchiveTable->viewport()->installEventFilter(this);
    connect(m_ctrlGoUpButton, &QToolButton::clicked, this, [this] { clickGoUpButton(); });
    connect(m_ctrlCloseButton, &QToolButton::clicked, this, [this] { clickCloseButton(); });
    connect(m_ctrlPathControl, &PathControl::itemClicked, this,
            [this](int, const QString& location) { clickPathControll(location); });

    hideArchiveTable();
}

ArchiveViewController::~ArchiveViewController() = default;

bool ArchiveViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ctrlArchiveTable->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The view empties the selection while it handles this release: the click is handled after it.
        if (mouse->button() == Qt::LeftButton && !m_ctrlArchiveTable->indexAt(mouse->position().toPoint()).isValid())
            QMetaObject::invokeMethod(this, [this] { clickArchiveTable(); }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

bool ArchiveViewController::isArchive(const QString& path) const
{
    return browserArchiveBackend().isArchiveFilePackage(path);
}

void ArchiveViewController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    movePromptViewPosition();
}

void ArchiveViewController::movePromptViewPosition()
{
    m_ctrlFileDragView->setGeometry(rect());
    m_ctrlPromptView->move((width() - m_ctrlPromptView->width()) / 2, (height() - m_ctrlPromptView->height()) / 2);
}

void ArchiveViewController::clickChooseButton()
{
    auto* panel = new OpenPanel(localizedString(QStringLiteral("msg.choose")), window());
    makeSheetOf(panel, window());
    panel->setAttribute(Qt::WA_DeleteOnClose);
    connect(panel, &QFileDialog::filesSelected, this, &ArchiveViewController::didChooseFiles);
    panel->open();
}

void ArchiveViewController::didChooseFiles(const QStringList& sFilePaths)
{
    if (sFilePaths.isEmpty())
        return;
    QList<QUrl> urls;
    globalConvertToURL(sFilePaths, urls);
    BookmarkManager::share().storeBookmark(urls);
    if (sFilePaths.size() == 1 && QDir::cleanPath(sFilePaths.first()) == QLatin1String("/")) {
        globalPopupAlertMessageInSheetModal(window(), localizedString(QStringLiteral("msg.promptRootDir")));
        return;
    }
    // After the panel has closed.
    showUserSelectFilesLater(sFilePaths);
}

void ArchiveViewController::didFinishDrag(const QStringList& sFilePaths)
{
    // Only the empty pane takes dropped files as its content.
    if (sFilePaths.isEmpty() || !m_ctrlArchiveTable->isHidden())
        return;
    // After the drop has been answered: showing the list may ask for access in a modal panel.
    showUserSelectFilesLater(sFilePaths);
}

void ArchiveViewController::showUserSelectFilesLater(const QStringList& sFilePaths)
{
    QPointer<ArchiveViewController> self(this);
    mainTaskAsync([self, sFilePaths] {
        if (self)
            self->ShowUserSelectFilesInTable(sFilePaths, ContentSources::userSelect);
    });
}

// ---- set-up and clearing --------------------------------------------------------------------------------

void ArchiveViewController::setTableTree(const ZipTreePtr& tree)
{
    m_sTableTree = tree;
    m_model->setTree(tree, getShowTreeItem());
}

ZipTreePtr ArchiveViewController::createNewTableTree(TreeType iTreeType)
{
    auto tree = std::make_shared<ZipTree>();
    tree->setTreeType(iTreeType);
    m_sCurShowTreeItem.reset();
    return tree;
}

TreeItemPtr ArchiveViewController::getShowTreeItem() const
{
    if (!m_sTableTree)
        return nullptr;
    if (m_sTableTree->getTreeType() == TreeType::LocalArchiveFile)
        if (TreeItemPtr item = m_sCurShowTreeItem.lock())
            return item;
    return m_sTableTree->getRootItem();
}

bool ArchiveViewController::isSupportAddFunction() const
{
    return m_sViewContentInfo.iContentSources == ContentSources::userSelect && !m_sViewContentInfo.isArchiveFile();
}

void ArchiveViewController::clearupUserSelectFileTree()
{
    m_sUserSelectFileTree.deleteAllItems();
    m_strUserSelectFolder.clear();
}

void ArchiveViewController::clearupTable()
{
    // A chosen-file list shares its root with the table's tree: give the table a root of its own so that
    // emptying the table keeps the list.
    auto tree = std::make_shared<ZipTree>();
    tree->setTreeType(m_sTableTree ? m_sTableTree->getTreeType() : TreeType::LocalDirectory);
    m_sCurShowTreeItem.reset();
    setTableTree(tree);
}

void ArchiveViewController::clearup()
{
    ++m_loadGeneration;
    m_loading = false;
    clearupTable();
    // Listings unpack every inner tar into a folder of its own that nothing empties later: one that
    // is no longer shown goes now rather than at quit.
    m_sViewContentInfo.setTempTarPath({});
    m_sViewContentInfo.clearup();
    m_ctrlPathControl->setStringValue({});
    clearupUserSelectFileTree();
    m_sCurShowTreeItem.reset();
    hideArchiveTable();
    updateWindowTitle({});
    // The toolbar may follow another pane's selection by now: that one is left alone.
    if (m_hooks.selectionChanged && (!m_hooks.ownsToolbarSelection || m_hooks.ownsToolbarSelection()))
        m_hooks.selectionChanged({});
}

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
    m_sViewContentInfo.strRootPath = strRootPath;
    m_sViewContentInfo.strSubPath = strSubPath;
    m_sViewContentInfo.strContentPath = strContentPath;
    m_sViewContentInfo.setTempTarPath({});
    m_sViewContentInfo.iContentSources = iContentSources;
    // New content: the copies extracted for the previous one go.
    m_sViewContentInfo.strTempViewRootPath.clear();
    if (!g_strTempViewPath().isEmpty())
        globalDeleteAllInDirectory(g_strTempViewPath());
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
        m_sViewContentInfo.strTempViewRootPath.clear();
        if (!g_strTempViewPath().isEmpty())
            globalDeleteAllInDirectory(g_strTempViewPath());
    }
}

void ArchiveViewController::autoJudgeShowContent(const QString& strRootPath, const QString& strSubPath,
                                                 OperateFileType, ContentSources iContentSources)
{
    const QString path = pathByAppendingComponent(strRootPath, strSubPath);
    // A chosen-file list stands at its files' folder but does not show that folder: opening the folder
    // from the workspace replaces the list.
    if (const auto current = getLocalPathInPathControl();
        current && m_sViewContentInfo.iContentSources != ContentSources::userSelect
        && withoutTrailingSlash(*current) == withoutTrailingSlash(path)) {
        if (!isArchive(path))
            return;
        if (m_sTableTree->getRootItem()->getChildItemCount() > 0 || m_loading)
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
    setTableTree(createNewTableTree(TreeType::LocalDirectory));
    const quint64 generation = ++m_loadGeneration;
    m_loading = true;
    const SortBy by = m_iSortBy;
    const SortWay way = m_iSortWay;
    const ProgressToken sheet = globalPopupProgressBar(globalGetNameOfFilePath(strDirPath),
                                                       localizedString(QStringLiteral("msg.loading")), false);
    QPointer<ArchiveViewController> self(this);
    backgroundTask([self, generation, strDirPath, strNeedSelectPath, by, way, sheet] {
        globalUpgradeProgressBar(10);
        auto listing = std::make_shared<FolderListing>(contentsOfDirectory(
            strDirPath, by, way, FolderListingOption::skipsHiddenFiles,
            [shown = 10](qsizetype done, qsizetype count) mutable {
                // A big folder moves the sheet some eighty times, not once per entry.
                const int value = int(done * 80 / count) + 10;
                if (value != shown)
                    globalUpgradeProgressBar(std::uint32_t(shown = value));
            }));
        globalUpgradeProgressBar(100);
        mainTaskAsync([self, generation, strDirPath, strNeedSelectPath, listing, sheet] {
            globalHideProgressBar(sheet);
            if (!self || self->m_loadGeneration != generation)
                return;
            self->m_loading = false;
            if (!listing->ok())
                printFolderListingError(listing->strError);
            auto tree = self->createNewTableTree(TreeType::LocalDirectory);
            for (auto& item : listing->sItems)
                addChildItem(tree->getRootItem(), item);
            self->setTableTree(tree);
            if (!strNeedSelectPath.isEmpty()) {
                const QString parent = withoutTrailingSlash(globalGetParentDirectoryPath(strNeedSelectPath));
                if (parent == withoutTrailingSlash(strDirPath))
                    self->selectItemInTable(tree->getRootItem(), strNeedSelectPath);
                else if (self->m_hooks.selectionChanged)
                    self->m_hooks.selectionChanged({});  // the item left lies elsewhere: nothing to act on
            }
            emit self->contentLoaded(listing->ok());
        });
    });
}

void ArchiveViewController::ShowArchiveFileContent(const QString& strFilePath)
{
    if (strFilePath.isEmpty())
        return;
    const QString first = browserArchiveBackend().initialVolumeFile(strFilePath);
    clearupTable();
    setTableTree(createNewTableTree(TreeType::LocalArchiveFile));
    const quint64 generation = ++m_loadGeneration;
    QPointer<ArchiveViewController> self(this);
    auto done = [self, generation](ArchiveListing listing) {
        if (!self || self->m_loadGeneration != generation) {
            // The pane moved on while this archive was listed; its inner tar is nobody's now.
            removeTempTar(listing.strTempTarPath);
            return;
        }
        self->m_loading = false;
        if (!listing.strTempTarPath.isEmpty())
            self->m_sViewContentInfo.setTempTarPath(listing.strTempTarPath);
        ZipTreePtr tree = self->createNewTableTree(TreeType::LocalArchiveFile);
        if (listing.bSuccess && listing.sTree) {
            tree = listing.sTree;
            tree->setTreeType(TreeType::LocalArchiveFile);
            // The tree is still private to this completion: its folders are sorted side by side.
            sortPrivateTreeInParallel(tree->getRootItem(), self->m_iSortBy, self->m_iSortWay);
        }
        self->m_sTableTree = tree;
        self->onlyRefreshTable();
        // After the rows are on screen, not before.
        QTimer::singleShot(0, self, [] { releaseFreedMemory(); });
        emit self->contentLoaded(listing.bSuccess);
    };
    m_loading = true;
    if (first.isEmpty() || !browserArchiveBackend().listArchive(first, done)) {
        m_loading = false;
        emit contentLoaded(false);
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
    ++m_loadGeneration;
    m_loading = false;
    showArchiveTable(iContentSources);
    // The table lets go of the previous list's rows before they are deleted.
    clearupTable();
    clearupUserSelectFileTree();
    for (const QString& path : sFilePaths) {
        auto info = std::make_shared<FileInfo>();
        info->m_strFilePath = QDir::cleanPath(path);
        globalGetLocalFileAttribute(*info);
        addChildItem(m_sUserSelectFileTree.getRootItem(), std::move(info));
    }
    auto tree = createNewTableTree(TreeType::LocalDirectory);
    tree->m_sRootItem = m_sUserSelectFileTree.getRootItem();
    if (tree->getRootItem()->getChildItemCount() > 1)
        globalSortAllTreeItem(tree->getRootItem(), m_iSortBy, m_iSortWay, true);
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
    if (sFilePaths.size() == 1 && isArchive(first)) {
        showLocalFileContentForUserSources(first, {});
        return;
    }
    globalSelectTableRow(all);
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

QString ArchiveViewController::getSubPath(const QString& strDirPath, const QString& strRootPath)
{
    return strDirPath.size() <= strRootPath.size() ? QString() : strDirPath.mid(strRootPath.size());
}

void ArchiveViewController::showLocalFileContent(const QString& strPath, const QString& strPrevLocalPath)
{
    if (strPath.isEmpty())
        return;
    if (m_sViewContentInfo.iContentSources == ContentSources::userSelect) {
        showLocalFileContentForUserSources(strPath, strPrevLocalPath);
        return;
    }
    const QString sub = getSubPath(strPath, m_sViewContentInfo.strRootPath);
    showArchiveTable(m_sViewContentInfo.iContentSources);
    updateWindowTitle(globalGetNameOfFilePath(strPath));
    updateViewContentInfo(m_sViewContentInfo.strRootPath, sub, strPath);
    updatePathControl(m_sViewContentInfo.strRootPath, sub, {});
    if (isArchive(strPath))
        ShowArchiveFileContent(strPath);
    else
        ShowLocalDirectoryContent(strPath, strPrevLocalPath);
}

void ArchiveViewController::showLocalFileContentForUserSources(const QString& strPath, const QString& strPrevLocalPath)
{
    if (strPath.isEmpty())
        return;
    showArchiveTable(m_sViewContentInfo.iContentSources);
    updateWindowTitle(globalGetNameOfFilePath(strPath));
    updateViewContentInfo(m_sViewContentInfo.strRootPath, globalGetNameOfFilePath(strPath), strPath);
    updatePathControlForUserSources(strPath, {});
    if (isArchive(strPath))
        ShowArchiveFileContent(strPath);
    else
        ShowLocalDirectoryContent(strPath, strPrevLocalPath);
}

void ArchiveViewController::showUserSelectFilesContent(const QString& strPath, const QString&)
{
    if (strPath.isEmpty() || m_sViewContentInfo.iContentSources != ContentSources::userSelect)
        return;
    ++m_loadGeneration;
    m_loading = false;
    showArchiveTable(m_sViewContentInfo.iContentSources);
    updateWindowTitle(strPath);
    // The title names the list; where it stands is still its files' folder.
    updateViewContentInfo(m_sViewContentInfo.strRootPath, {}, m_strUserSelectFolder);
    updatePathControlForUserSources({}, {});
    clearupTable();
    auto tree = createNewTableTree(TreeType::LocalDirectory);
    tree->m_sRootItem = m_sUserSelectFileTree.getRootItem();
    setTableTree(tree);
}

void ArchiveViewController::showCurrentArchiveItemContent(const TreeItemPtr& sShowItem)
{
    if (!sShowItem)
        return;
    const auto& info = sShowItem->getItemData();
    updatePathControl(m_sViewContentInfo.strRootPath, m_sViewContentInfo.strSubPath,
                      info ? info->m_strFilePath : QString());
    m_sCurShowTreeItem = sShowItem;
    m_model->setShowItem(getShowTreeItem());
}

void ArchiveViewController::showTreeItemContent(const QString& strArchiveSubPath)
{
    if (strArchiveSubPath.isEmpty() || !m_sTableTree)
        return;
    QStringList comps;
    globalGetDirectoryLevel(strArchiveSubPath, comps);
    TreeItemPtr at = m_sTableTree->getRootItem();
    TreeItemPtr last;
    for (const QString& comp : comps) {
        last = findChildTreeItem(at, comp);
        if (last)
            at = last;
    }
    if (last)
        showCurrentArchiveItemContent(last);
}

QString ArchiveViewController::getArchiveContentSubPath(const QString& strFullPath)
{
    QStringList comps;
    globalGetDirectoryLevel(strFullPath, comps);
    if (strFullPath.isEmpty() || comps.isEmpty())
        return {};
    QString acc = QStringLiteral("/");
    for (qsizetype i = 0; i < comps.size(); ++i) {
        acc += comps[i];
        if (!globalIsLocalPath(acc))
            return withoutTrailingSlash(joinedFrom(comps, i));
        acc += u'/';
    }
    return {};
}

void ArchiveViewController::showCurrentPathContent(const QString& strPath, const QString& strPrevShowPath)
{
    if (strPath.isEmpty())
        return;
    const QString rel = withoutTrailingSlash(strPath);
    const QString& root = m_sViewContentInfo.strRootPath;
    const QString full = root + rel;
    QStringList comps;
    globalGetDirectoryLevel(rel, comps);
    QString acc = root;
    QString lastLocal;
    qsizetype missing = -1;
    for (qsizetype i = 0; i < comps.size(); ++i) {
        acc += comps[i];
        if (!globalIsLocalPath(acc)) {
            missing = i;
            break;
        }
        lastLocal = acc;
        acc += u'/';
    }
    if (missing < 0) {
        if (lastLocal.isEmpty())
            return;
        if (globalIsLocalDirectoryPath(lastLocal)) {
            if (m_sViewContentInfo.iContentSources == ContentSources::userSelect)
                showUserSelectFilesContent(full, strPrevShowPath);
            else
                showLocalFileContent(full, strPrevShowPath);
        } else if (isArchive(lastLocal)) {
            showCurrentArchiveItemContent(m_sTableTree->getRootItem());
            selectItemInTable(getShowTreeItem(), globalGetNameOfFilePath(strPrevShowPath));
        }
        return;
    }
    if (lastLocal.isEmpty())
        return;
    if (!globalIsLocalFilePath(lastLocal)) {
        printDiagnostic(lastLocal + QStringLiteral(" is not file, can't process."));
        return;
    }
    if (!isArchive(lastLocal)) {
        printDiagnostic(lastLocal + QStringLiteral(" is not archive file, can't process."));
        return;
    }
    const QString sub = joinedFrom(comps, missing);
    showTreeItemContent(sub);
    const QString prevSub = getArchiveContentSubPath(strPrevShowPath);
    if (!prevSub.isEmpty())
        judgeSelectPrevItemInTable(sub, prevSub);
}

void ArchiveViewController::judgeSelectPrevItemInTable(const QString& strCurPath, const QString& strPrevPath)
{
    if (strCurPath.isEmpty() || strPrevPath.isEmpty())
        return;
    if (withoutTrailingSlash(globalGetParentDirectoryPath(strPrevPath)) == withoutTrailingSlash(strCurPath))
        selectItemInTable(getShowTreeItem(), strPrevPath);
}

TreeItemPtr ArchiveViewController::findItemInTable(const TreeItemPtr& sParentItem, const QString& strFindItemName)
{
    if (!sParentItem)
        return nullptr;
    for (const auto& child : sParentItem->m_sChildItems) {
        const auto& info = child->getItemData();
        if (info && info->m_strFilePath == strFindItemName)
            return child;
    }
    return nullptr;
}

TreeItemPtr ArchiveViewController::selectItemInTable(const TreeItemPtr& sParentItem, const QString& strItemPath)
{
    TreeItemPtr item = findItemInTable(sParentItem, strItemPath);
    if (item) {
        globalSelectTableRow({item});
        if (m_hooks.selectionChanged)
            m_hooks.selectionChanged({item});
    }
    return item;
}

void ArchiveViewController::globalSelectTableRow(const QList<TreeItemPtr>& sItems)
{
    QItemSelection selection;
    QModelIndex lowest;
    for (const auto& item : sItems) {
        const QModelIndex index = m_model->indexForItem(item);
        if (!index.isValid() || (index.parent().isValid() && !m_ctrlArchiveTable->isExpanded(index.parent())))
            continue;
        selection.select(index, index.siblingAtColumn(OutlineModel::columnCount_ - 1));
        if (!lowest.isValid() || m_ctrlArchiveTable->visualRect(index).top() > m_ctrlArchiveTable->visualRect(lowest).top())
            lowest = index;
    }
    if (!lowest.isValid())
        return;
    m_ctrlArchiveTable->scrollTo(lowest);
    m_ctrlArchiveTable->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    m_ctrlArchiveTable->selectionModel()->setCurrentIndex(lowest, QItemSelectionModel::NoUpdate);
}

void ArchiveViewController::doubleClickArchiveTable()
{
    const QModelIndex current = m_ctrlArchiveTable->currentIndex();
    if (!current.isValid() || !m_ctrlArchiveTable->selectionModel()->isSelected(current.siblingAtColumn(0)))
        return;
    const TreeItemPtr item = m_model->itemFromIndex(current);
    const FileInfoPtr info = item ? item->getItemData() : nullptr;
    if (!info)
        return;
    const bool userList = m_sViewContentInfo.iContentSources == ContentSources::userSelect;
    switch (info->m_iType) {
    case OperateFileType::LocalArchiveFile:
        if (userList)
            showLocalFileContentForUserSources(info->m_strFilePath, {});
        else
            showLocalFileContent(info->m_strFilePath, {});
        break;
    case OperateFileType::LocalDirectory:
    case OperateFileType::ArchiveSubDir:
        if (userList) {
            const QModelIndex index = current.siblingAtColumn(0);
            m_ctrlArchiveTable->setExpanded(index, !m_ctrlArchiveTable->isExpanded(index));
        } else if (info->m_iType == OperateFileType::LocalDirectory) {
            showLocalFileContent(info->m_strFilePath, {});
        } else {
            showCurrentArchiveItemContent(item);
        }
        break;
    case OperateFileType::LocalNormalFile:
        globalOpenLocalFile(info->m_strFilePath);
        break;
    case OperateFileType::ArchiveSubFile:
        doubleClickArchiveFileContent(info);
        break;
    case OperateFileType::Unknow:
        break;
    }
}

void ArchiveViewController::openExtractedEntry(const QString& strPath)
{
    // An entry from an archive is data, never a program: what would run is shown instead.
    if (isRunnableFile(strPath)) {
        if (!m_quickLook)
            m_quickLook = new QuickLookWindow(this);
        m_quickLook->showPath(strPath);
        m_quickLook->show();
        m_quickLook->raise();
        return;
    }
    globalOpenLocalFile(strPath);
}

void ArchiveViewController::doubleClickArchiveFileContent(const FileInfoPtr& sFileInfo)
{
    // An entry whose path would leave the copy folder is neither extracted nor shown.
    if (!sFileInfo || confinedEntryPath(g_strTempViewPath(), sFileInfo->m_strFilePath).isEmpty())
        return;
    if (hasExtractedCopy(*sFileInfo)) {
        openExtractedEntry(extractedCopyPath(*sFileInfo));
        return;
    }
    extractForViewing(sFileInfo, [this](const QString& copy) { openExtractedEntry(copy); });
}

void ArchiveViewController::extractForViewing(const FileInfoPtr& sFileInfo, std::function<void(const QString&)> then)
{
    const QString archive = getCurrentArchiveFilePath();
    if (archive.isEmpty() || g_strTempViewPath().isEmpty())
        return;
    UncompressFileInfo request;
    // A compressed tar is read through the inner tar its listing unpacked, whose entries are the rows.
    request.strArchiveFilePath = archive;
    if (archive == m_sViewContentInfo.strContentPath && browserArchiveBackend().isTarCompressFilePackage(archive)
        && !m_sViewContentInfo.getTempTarPath().isEmpty())
        request.strArchiveFilePath = m_sViewContentInfo.getTempTarPath();
    request.strStorePath = g_strTempViewPath();
    request.bEnableNotify = false;
    request.bFixStoreName = true;
    request.sSpecifyFiles = {sFileInfo->m_strFilePath};
    globalCreateDirectory(g_strTempViewPath());
    const quint64 generation = m_loadGeneration;
    QPointer<ArchiveViewController> self(this);
    browserArchiveBackend().extractEntries(request, [self, generation, sFileInfo, then](bool ok, const QString& store) {
        if (!self || !ok || self->m_loadGeneration != generation)
            return;
        self->m_sViewContentInfo.strTempViewRootPath = store;
        const QString copy = self->extractedCopyPath(*sFileInfo);
        if (!copy.isEmpty())
            then(copy);
    });
}

void ArchiveViewController::closeContentView()
{
    clearup();
    if (m_hooks.clearPreview)
        m_hooks.clearPreview();
}

void ArchiveViewController::clickGoUpButton()
{
    const QString value = m_ctrlPathControl->stringValue();
    QString parent = globalGetParentDirectoryPath(value);
    if (parent.isEmpty())
        return;
    if (m_sViewContentInfo.iContentSources == ContentSources::userSelect) {
        removeLastPathSeparator(parent);
        showUserSelectFilesContent(parent, {});
        return;
    }
    showCurrentPathContent(parent, pathByAppendingComponent(m_sViewContentInfo.strRootPath, value));
}

// ---- path control ---------------------------------------------------------------------------------------

void ArchiveViewController::updatePathControl(const QString& strRootPath, const QString& strSubPath,
                                              const QString& strArchiveSubPath)
{
    const QString sub = withoutTrailingSlash(strSubPath);
    m_ctrlPathControl->setStringValue(strArchiveSubPath.isEmpty() ? sub : sub + u'/' + strArchiveSubPath);
    const int n = m_ctrlPathControl->itemCount();
    QString acc = strRootPath.isEmpty() ? QStringLiteral("/") : strRootPath;
    const QString localEnd = strRootPath + sub;
    int k = 0;
    for (int i = 0; i < n; ++i) {
        acc += m_ctrlPathControl->itemTitle(i);
        m_ctrlPathControl->setItemImage(i, globalGetFileIcon(acc));
        if (acc == localEnd) {
            k = i + 1;
            break;
        }
        acc += u'/';
    }
    for (int i = k; i < n; ++i)
        m_ctrlPathControl->setItemImage(i, folderIcon());
}

void ArchiveViewController::updatePathControlForUserSources(const QString& strFilePath, const QString& strArchiveSubPath)
{
    QString value = kUntitled;
    if (!strFilePath.isEmpty()) {
        appendPathComponent(value, globalGetNameOfFilePath(strFilePath));
        removeLastPathSeparator(value);
    }
    if (!strArchiveSubPath.isEmpty())
        value += u'/' + strArchiveSubPath;
    m_ctrlPathControl->setStringValue(value);
    const int n = m_ctrlPathControl->itemCount();
    int k = 1;
    if (n > 0)
        m_ctrlPathControl->setItemImage(0, folderIcon());
    if (!strFilePath.isEmpty() && n > 1) {
        m_ctrlPathControl->setItemImage(1, globalGetFileIcon(strFilePath));
        k = 2;
    }
    for (int i = k; i < n; ++i)
        m_ctrlPathControl->setItemImage(i, folderIcon());
}

void ArchiveViewController::clickPathControll(const QString& strLocation)
{
    if (strLocation.isEmpty())
        return;
    QString clicked = strLocation;
    if (clicked.startsWith(u'/'))
        clicked.remove(0, 1);
    const QString value = m_ctrlPathControl->stringValue();
    if (m_sViewContentInfo.iContentSources == ContentSources::userSelect) {
        if (clicked == value)
            return;
        removeLastPathSeparator(clicked);
        showUserSelectFilesContent(clicked, {});
        return;
    }
    const QString prev = pathByAppendingComponent(m_sViewContentInfo.strRootPath, value);
    m_ctrlArchiveTable->setFocus(Qt::OtherFocusReason);
    showCurrentPathContent(clicked, prev);
}

std::optional<QString> ArchiveViewController::getLocalPathInPathControl() const
{
    if (m_sViewContentInfo.iContentSources == ContentSources::userSelect)
        return m_sViewContentInfo.strContentPath;
    const QString value = withoutTrailingSlash(m_ctrlPathControl->stringValue());
    if (value.isEmpty())
        return std::nullopt;
    QStringList comps;
    globalGetDirectoryLevel(value, comps);
    QString acc = m_sViewContentInfo.strRootPath;
    QString last = acc;
    for (const QString& comp : comps) {
        appendPathComponent(acc, comp);
        if (!globalIsLocalPath(acc))
            break;
        last = acc;
    }
    return last;
}

QString ArchiveViewController::getCurrentArchiveFilePath() const
{
    if (m_sViewContentInfo.iContentSources == ContentSources::userSelect)
        return m_sViewContentInfo.strContentPath;
    QString value = m_ctrlPathControl->stringValue();
    if (value.isEmpty())
        return {};
    if (value.endsWith(u'/'))
        value.chop(1);
    QString candidate = m_sViewContentInfo.strRootPath + value;
    while (!globalIsLocalPath(candidate)) {
        const qsizetype slash = candidate.lastIndexOf(u'/');
        if (slash < 0)
            break;
        candidate.truncate(slash);
    }
    return !candidate.isEmpty() && isArchive(candidate) ? candidate : QString();
}

// ---- preview --------------------------------------------------------------------------------------------

QString ArchiveViewController::extractedCopyPath(const FileInfo& sFileInfo) const
{
    return confinedEntryPath(m_sViewContentInfo.strTempViewRootPath, sFileInfo.m_strFilePath);
}

bool ArchiveViewController::hasExtractedCopy(const FileInfo& sFileInfo) const
{
    const QString copy = extractedCopyPath(sFileInfo);
    return !copy.isEmpty() && globalIsPathExist(copy);
}

bool ArchiveViewController::isRowShown(const QModelIndex& index) const
{
    if (!index.isValid())
        return false;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        if (!m_ctrlArchiveTable->isExpanded(up))
            return false;
    return true;
}

QList<TreeItemPtr> ArchiveViewController::selectedTreeItems() const
{
    QList<TreeItemPtr> out;
    const QItemSelectionModel* selectionModel = m_ctrlArchiveTable->selectionModel();
    if (!selectionModel)
        return out;

    // The selection is a list of row ranges, each under one parent. The ranges are gathered per parent
    // and the parents put in outline order by their row paths; rows are then read off the ranges, each
    // parent's rows interleaved with the parents below it. Nothing is looked up per row on screen,
    // so Select All on a folder of many thousand rows costs about as much as the rows it selects.
    struct Group {
        TreeItemPtr parent;
        std::vector<int> path;  // rows from the top level down to the parent; empty for the top level
        std::vector<std::pair<int, int>> spans;  // selected rows, first and last
    };
    std::vector<Group> groups;
    QHash<const void*, size_t> groupOf;
    for (const QItemSelectionRange& range : selectionModel->selection()) {
        if (!range.isValid() || range.left() > 0)
            continue;
        const QModelIndex parent = range.parent();
        const void* key = parent.internalPointer();
        auto found = groupOf.constFind(key);
        if (found == groupOf.constEnd()) {
            // Rows under a collapsed folder are off screen and are not acted on.
            if (parent.isValid() && !(m_ctrlArchiveTable->isExpanded(parent) && isRowShown(parent))) {
                groupOf.insert(key, SIZE_MAX);
                continue;
            }
            Group group;
            group.parent = parent.isValid() ? m_model->itemFromIndex(parent) : m_model->showItem();
            if (!group.parent) {
                groupOf.insert(key, SIZE_MAX);
                continue;
            }
            for (QModelIndex up = parent; up.isValid(); up = up.parent())
                group.path.push_back(up.row());
            std::reverse(group.path.begin(), group.path.end());
            found = groupOf.insert(key, groups.size());
            groups.push_back(std::move(group));
        }
        if (*found != SIZE_MAX)
            groups[*found].spans.emplace_back(range.top(), range.bottom());
    }
    std::sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.path < b.path; });
    for (Group& group : groups) {
        // Ranges of one parent in row order, overlapping ones joined.
        std::sort(group.spans.begin(), group.spans.end());
        std::vector<std::pair<int, int>> joined;
        for (const auto& span : group.spans) {
            if (!joined.empty() && span.first <= joined.back().second + 1)
                joined.back().second = std::max(joined.back().second, span.second);
            else
                joined.push_back(span);
        }
        group.spans = std::move(joined);
    }

    // Depth-first over the groups: a group below row r of its parent's group comes after r and before
    // the next selected row after r.
    struct Cursor {
        size_t group;
        size_t span = 0;
        int row = 0;
    };
    auto start = [&](size_t g) {
        Cursor cursor{g};
        if (!groups[g].spans.empty())
            cursor.row = groups[g].spans.front().first;
        return cursor;
    };
    auto isBelow = [](const Group& inner, const Group& outer) {
        return inner.path.size() > outer.path.size()
               && std::equal(outer.path.begin(), outer.path.end(), inner.path.begin());
    };
    std::vector<TreeItemPtr> rows;
    std::vector<Cursor> stack;
    size_t next = 0;
    while (next < groups.size() || !stack.empty()) {
        if (stack.empty()) {
            stack.push_back(start(next++));
            continue;
        }
        const Cursor cursor = stack.back();
        const Group& group = groups[cursor.group];
        const bool hasRow = cursor.span < group.spans.size();
        if (next < groups.size() && isBelow(groups[next], group)
            && (!hasRow || groups[next].path[group.path.size()] < cursor.row)) {
            stack.push_back(start(next++));
            continue;
        }
        if (!hasRow) {
            stack.pop_back();
            continue;
        }
        if (TreeItemPtr item = group.parent->getChildItem(cursor.row))
            rows.push_back(std::move(item));
        Cursor& top = stack.back();
        if (top.row < group.spans[top.span].second) {
            ++top.row;
        } else if (++top.span < group.spans.size()) {
            top.row = group.spans[top.span].first;
        }
    }

    TreeItemPtr lastFolder;
    for (TreeItemPtr& item : rows) {
        if (lastFolder && item->getParentItem() == lastFolder)
            continue;
        if (!item->getItemData())
            continue;
        lastFolder = item->getItemData()->isDirectory() ? item : nullptr;
        out.append(std::move(item));
    }
    return out;
}

QList<FileInfoPtr> ArchiveViewController::selectedFileInfos() const
{
    QList<FileInfoPtr> out;
    for (const auto& item : selectedTreeItems())
        out.append(item->getItemData());
    return out;
}

void ArchiveViewController::clickArchiveTable()
{
    if (m_hooks.rowSelectionChanged)
        m_hooks.rowSelectionChanged(selectedTreeItems());
    // The row the click added to the selection is the current one; a click that took the current row
    // out of the selection (Ctrl) previews nothing.
    const QModelIndex current = m_ctrlArchiveTable->currentIndex();
    if (!current.isValid() || !m_ctrlArchiveTable->selectionModel()->isSelected(current.siblingAtColumn(0))
        || !isRowShown(current))
        return;
    const TreeItemPtr item = m_model->itemFromIndex(current);
    const FileInfoPtr info = item ? item->getItemData() : nullptr;
    if (!info)
        return;
    if (!m_hooks.isPreviewCollapsed || m_hooks.isPreviewCollapsed())
        return;
    if (info->m_iType == OperateFileType::ArchiveSubFile) {
        clickArchiveFileContent(info, false);
        return;
    }
    if (m_hooks.previewFile)
        m_hooks.previewFile(info->m_strFilePath, info->m_iType, item);
}

void ArchiveViewController::clickArchiveFileContent(const FileInfoPtr& sFileInfo, bool bUsePreviewPannel)
{
    // An entry whose path would leave the copy folder is neither extracted nor shown.
    if (!sFileInfo || confinedEntryPath(g_strTempViewPath(), sFileInfo->m_strFilePath).isEmpty())
        return;
    auto show = [this, bUsePreviewPannel](const QString& copy) {
        if (bUsePreviewPannel)
            showFileInPreviewPanel();
        else if (m_hooks.previewFile)
            m_hooks.previewFile(copy, OperateFileType::ArchiveSubFile, nullptr);
    };
    if (hasExtractedCopy(*sFileInfo)) {
        show(extractedCopyPath(*sFileInfo));
        return;
    }
    extractForViewing(sFileInfo, show);
}

QString ArchiveViewController::quickLookPath() const
{
    const QList<FileInfoPtr> selection = selectedFileInfos();
    if (selection.isEmpty())
        return {};
    const FileInfoPtr& first = selection.first();
    if (first->m_iType == OperateFileType::ArchiveSubFile)
        return hasExtractedCopy(*first) ? extractedCopyPath(*first) : QString();
    return first->m_strFilePath;
}

void ArchiveViewController::showFileInPreviewPanel()
{
    if (!m_quickLook)
        m_quickLook = new QuickLookWindow(this);
    if (m_quickLook->isVisible()) {
        m_quickLook->hide();
        return;
    }
    m_quickLook->showPath(quickLookPath());
    m_quickLook->show();
    m_quickLook->raise();
}

void ArchiveViewController::quickLookAtMenu()
{
    const QList<FileInfoPtr> selection = selectedFileInfos();
    if (selection.isEmpty())
        return;
    const QString path = selection.first()->m_strFilePath;
    if (isArchive(path)) {
        showLocalFileContent(path, {});
        return;
    }
    // A Word document opens in its application; anything that would run there is shown instead.
    if (globalGetPathType(path) == FileType::doc && !isRunnableFile(path)) {
        globalOpenLocalFile(path);
        return;
    }
    showFileInPreviewPanel();
}

void ArchiveViewController::quickLookArchiveFileAtMenu()
{
    const QList<FileInfoPtr> selection = selectedFileInfos();
    if (!selection.isEmpty())
        clickArchiveFileContent(selection.first(), true);
}
