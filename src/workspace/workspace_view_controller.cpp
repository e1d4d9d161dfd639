// The workspace pane's widgets and how they are wired.

#include "workspace/workspace_view_controller.h"

#include "dragdrop/outline_drag_source.h"
#include "itemviews/name_editing.h"
#include "model/strings.h"
#include "workspace/workspace_model.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

// QPointer clears itself when the pane is destroyed, so readers see null rather than a dangling
// pointer; each constructed pane overwrites it.
QPointer<WorkspaceViewController> g_sWorkspaceViewController;

// Every child is created with this as parent, so Qt deletes them with the pane; wiring comes after
// construction and initCtrl runs last, once the table and model both exist.
WorkspaceViewController::WorkspaceViewController(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("workspaceView"));
    g_sWorkspaceViewController = this;
    m_ctrlWorkspaceTable = new ZipOutlineView(this);
    m_ctrlWorkspaceTable->setObjectName(QStringLiteral("workspaceTable"));
    m_model = new WorkspaceModel(this);
    m_ctrlWorkspaceMenu = new QMenu(this);
    m_ctrlTableHeaderMenu = new QMenu(this);
    m_ctrlAddButton = new QToolButton(this);
    m_ctrlRemoveButton = new QToolButton(this);

    // The bar is created without a parent; addLayout below gives it one.
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 4, 2);
    bar->setSpacing(2);
    m_ctrlAddButton->setText(QStringLiteral("+"));
    m_ctrlAddButton->setToolTip(localizedString(QStringLiteral("msg.addToWorkspace")));
    m_ctrlAddButton->setAutoRaise(true);
    // A Unicode minus sign, not a hyphen, so it matches the width of the plus.
    m_ctrlRemoveButton->setText(QStringLiteral("\u2212"));
    m_ctrlRemoveButton->setToolTip(localizedString(QStringLiteral("msg.removeFromWorkspace")));
    m_ctrlRemoveButton->setAutoRaise(true);
    bar->addWidget(m_ctrlAddButton);
    bar->addWidget(m_ctrlRemoveButton);
    bar->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_ctrlWorkspaceTable, 1);
    layout->addLayout(bar);

    // The lambdas drop the signals' arguments; each handler reads the current selection itself.
    connect(m_ctrlAddButton, &QToolButton::clicked, this, [this] { clickAddButton(); });
    connect(m_ctrlRemoveButton, &QToolButton::clicked, this, [this] { clickDecreseButton(); });
    connect(m_ctrlWorkspaceTable, &QAbstractItemView::clicked, this, [this] { clickWorkspaceTable(); });
    connect(m_ctrlWorkspaceTable, &QAbstractItemView::doubleClicked, this, [this] { doubleClickWorkspaceTable(); });
    // The pane is passed along with the callback so the follower is tied to this pane.
    globalAddRenameFollower(this, [this](const QString& strOldPath, const QString& strNewPath) {
        followRenamedPath(strOldPath, strNewPath);
    });
    initCtrl();
}

// The children go with their QObject parent, so nothing is freed by hand.
WorkspaceViewController::~WorkspaceViewController() = default;

void WorkspaceViewController::initCtrl()
{
    ZipOutlineView* table = m_ctrlWorkspaceTable;
    // setModel must come before the selectionModel connection below, because setting a model gives
    // the view a new selection model.
    table->setModel(m_model);
    m_model->followExpansion(table);
    table->setOutlineDelegate(this);
    table->setHeaderHidden(true);
    table->header()->setMinimumSectionSize(100);
    table->header()->setStretchLastSection(true);
    table->setUniformRowHeights(true);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // No click or key starts in-place editing by itself.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The double click is the pane's own (it toggles the row); the view must not toggle it a second time.
    table->setExpandsOnDoubleClick(false);
    // Nothing can be dropped onto the workspace; its rows can be dragged out.
    table->setAcceptDrops(false);
    g_sWorkspaceOutline = table;
    // The lambda reads the selection each time it is called, not once here.
    new OutlineDragSource(table, [this] { return dragDataForItems(selectedItems()); });
    // When the header is not a ZipTableHeaderView the cast gives null and no header delegate is
    // set.
    if (auto* header = qobject_cast<ZipTableHeaderView*>(table->header()))
        header->m_sHeaderViewDelegate = this;
    // The toolbar acts on the rows selected on screen, however the selection changed.
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { selectionMayHaveChanged(); });
    // A reset or a removal can change which rows are selected, so both also run the check.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { selectionMayHaveChanged(); });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] { selectionMayHaveChanged(); });
    followKeyMoves();
}
