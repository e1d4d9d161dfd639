// The archive pane's widgets and how they are wired.

#include "browser/archive_view_controller.h"

#include "browser/archive_backend.h"
#include "browser/archive_drop_target.h"
#include "browser/prompt_view.h"
#include "dialogs/alerts.h"
#include "dragdrop/drag_folders.h"
#include "dragdrop/drag_out.h"
#include "dragdrop/file_drag_view.h"
#include "dragdrop/outline_drag_source.h"
#include "itemviews/name_editing.h"
#include "itemviews/outline_columns.h"
#include "itemviews/path_control.h"
#include "model/strings.h"
#include "operations/extract_chosen_items.h"
#include "operations/scratch_room.h"
#include "preview/quick_look_window.h"
#include "services/path_strings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

QPointer<ArchiveViewController> g_sArchiveViewController;

ArchiveViewController::ArchiveViewController(QWidget* parent) : QWidget(parent)
{
    initCtrlAndData();
}

void ArchiveViewController::initCtrlAndData()
{
    g_sArchiveViewController = this;
    initCtrl();
    initData();
}

void ArchiveViewController::initData() {}

void ArchiveViewController::initCtrl()
{
    // An empty tree, so that the outline has rows to ask for before any content arrives.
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
    globalAddRenameFollower(this, [this](const QString& strOldPath, const QString& strNewPath) {
        followRenamedPath(strOldPath, strNewPath);
    });
    hideArchiveTable();
}

ArchiveViewController::~ArchiveViewController() = default;

bool ArchiveViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ctrlArchiveTable->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && !m_ctrlArchiveTable->indexAt(mouse->position().toPoint()).isValid())
            m_bEmptySpacePress = true;
    }
    if (watched == m_ctrlArchiveTable->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The view empties the selection while it handles this release: the click is handled after it.
        if (mouse->button() == Qt::LeftButton && !m_ctrlArchiveTable->indexAt(mouse->position().toPoint()).isValid())
            QMetaObject::invokeMethod(this, [this] { clickEmptySpace(); }, Qt::QueuedConnection);
        else if (mouse->button() == Qt::LeftButton)
            m_bEmptySpacePress = false;  // a band dragged from the space ended on a row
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

ArchiveDragMimeData* globalDragDataForSelection(ArchiveViewController* pane)
{
    if (!pane)
        return nullptr;
    const QString archive = globalGetNameOfFilePath(pane->m_sViewContentInfo.strContentPath);
    const auto tellNotDragged = [pane, archive] {
        globalPopupAlertMessageInSheetModal(pane->window(),
                                            localizedString(QStringLiteral("msg.dragArchiveChanged")).arg(archive));
    };
    // The press on a row not selected yet selected it, and the preview found the archive changed: the
    // rows are being listed again, and the row pressed is gone. Said once they are in.
    if (pane->isListingChangedArchive()) {
        QObject::connect(pane, &ArchiveViewController::contentLoaded, pane, [tellNotDragged](bool bSuccess) {
            if (bSuccess)
                tellNotDragged();
        }, Qt::SingleShotConnection);
        return nullptr;
    }
    // When the archive changed since it was listed, no drag begins from rows of the archive as it was:
    // the pane lists it again, and they are dragged from there.
    QList<FileInfoPtr> entries;
    for (const TreeItemPtr& item : pane->selectedTreeItems())
        if (item && item->getItemData())
            entries << item->getItemData();
    // The drag cannot go on by itself once the archive is listed again: the user is told why nothing was
    // dragged, and drags the rows selected again in the listing.
    if (!pane->shownArchiveGate(entries, [pane, tellNotDragged](const QList<FileInfoPtr>&) {
            tellNotDragged();
            pane->previewSelection();
        }))
        return nullptr;
    // Entries are staged in the cache for the receiver: the copies for viewing of entries no longer
    // shown give way where they would take that room. Entries whose whole copies the pane holds are
    // handed over as those copies (drag_folders::linkCopies), which take no more room.
    const bool archiveEntries = !entries.isEmpty() && (entries.first()->m_iType == OperateFileType::ArchiveSubFile
                                                       || entries.first()->m_iType == OperateFileType::ArchiveSubDir);
    const bool copiesHeld = std::all_of(entries.cbegin(), entries.cend(),
                                        [pane](const FileInfoPtr& entry) { return !pane->wholeCopyOf(*entry).isEmpty(); });
    if (archiveEntries && !copiesHeld && !fitsScratchRoom(drag_folders::root(), getChooseFileTotalSize(entries)))
        pane->letGoOfUnshownCopies();
    return globalOutlineView(pane, pane->m_ctrlArchiveTable, pane->selectedTreeItems());
}
