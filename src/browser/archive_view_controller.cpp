#include "browser/archive_view_controller.h"

#include "browser/archive_backend.h"
#include "browser/archive_drop_target.h"
#include "browser/prompt_view.h"
#include "dialogs/alerts.h"
#include "dialogs/sheet_placement.h"
#include "dragdrop/drag_out.h"
#include "dragdrop/file_drag_view.h"
#include "dragdrop/outline_drag_source.h"
#include "itemviews/open_panel.h"
#include "itemviews/outline_columns.h"
#include "itemviews/path_control.h"
#include "model/strings.h"
#include "preview/quick_look_window.h"
#include "services/bookmark_manager.h"
#include "services/dispatch.h"
#include "services/file_opening.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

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
    // Says so when a folder cannot be read, instead of leaving it looking empty.
    m_ctrlFolderNotice = new QLabel(this);
    m_ctrlFolderNotice->setTextFormat(Qt::PlainText);
    m_ctrlFolderNotice->setWordWrap(true);
    m_ctrlFolderNotice->setContentsMargins(6, 4, 6, 4);
    m_ctrlFolderNotice->hide();
    layout->addWidget(m_ctrlFolderNotice);
    layout->addWidget(m_ctrlArchiveTable, 1);
    // Folder rows are read again each time they are expanded again; a row that cannot be read says so.
    m_model->followExpansion(m_ctrlArchiveTable);
    connect(m_model, &OutlineModel::folderReadFailed, this, [this](const QModelIndex& index, const QString& error) {
        const TreeItemPtr item = m_model->itemFromIndex(index);
        const QString path = item && item->getItemData() ? item->getItemData()->m_strFilePath
                                                         : m_sViewContentInfo.strContentPath;
        showFolderNotice(path, error);
    });
    // Files dropped on the outline from outside (archive_drop.cpp).
    new ArchiveDropTarget(this);
    // Rows dragged out of the outline (drag_out.cpp).
    new OutlineDragSource(m_ctrlArchiveTable, [this] { return globalDragDataForSelection(this); });
    // The name column takes the width the other columns leave, so that the outline does not scroll
    // sideways when the panes beside it open; the others fit their texts.
    fitOutlineColumns(m_ctrlArchiveTable);

    // The drop zone lies under the bar and the outline and fills the pane: it is reached only while they
    // are hidden, over the placeholder too, which it holds.
    m_ctrlFileDragView = new FileDragView(this);
    m_ctrlFileDragView->lower();
    m_ctrlPromptView = new PromptView(m_ctrlFileDragView);
    m_ctrlPromptView->raise();

    // The space bar shows the selected item in the quick preview window, and hides it again.
    auto* quickLook = new QShortcut(QKeySequence(Qt::Key_Space), m_ctrlArchiveTable, nullptr, nullptr, Qt::WidgetShortcut);
    connect(quickLook, &QShortcut::activated, this, [this] { quickLookSelection(); });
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

    initSelectionFollowing();
    hideArchiveTable();
}

ArchiveViewController::~ArchiveViewController() = default;

void ArchiveViewController::quickLookSelection()
{
    const QList<FileInfoPtr> selection = selectedFileInfos();
    if (selection.isEmpty())
        return;
    if (selection.first()->m_iType == OperateFileType::ArchiveSubFile)
        quickLookArchiveFileAtMenu();
    else
        showFileInPreviewPanel();
}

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
