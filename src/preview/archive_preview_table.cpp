#include "preview/archive_preview_table.h"

#include "itemviews/outline_model.h"
#include "itemviews/tree_sorting.h"
#include "model/strings.h"
#include "operations/archive_open_failure.h"
#include "services/dispatch.h"
#include "services/path_strings.h"

#include <QEvent>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QSignalBlocker>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// What the table says of a listing that showed nothing: the cause of a failed read in the words the
// archive pane's alert uses for it, or what became of the job. Nothing after the password window was
// dismissed: the user knows why.
QString emptyTableText(const QString& strFilePath, const ArchivePreviewOutcome& outcome)
{
    const QString name = globalGetNameOfFilePath(strFilePath);
    switch (outcome.iStatus) {
    case ArchivePreviewStatus::ok:
    case ArchivePreviewStatus::passwordDeclined:
        return {};
    case ArchivePreviewStatus::cancelled:
        return localizedString(QStringLiteral("msg.previewArchiveCancelled")).arg(name);
    case ArchivePreviewStatus::busy:
        return localizedString(QStringLiteral("msg.previewArchiveBusy")).arg(name);
    case ArchivePreviewStatus::noSpace:
        return archiveOpenFailureText(strFilePath, ReadFailure::noSpace);
    case ArchivePreviewStatus::wrongPassword:
        return archiveOpenFailureText(strFilePath, ReadFailure::wrongPassword);
    case ArchivePreviewStatus::notArchive:
        return archiveOpenFailureText(strFilePath, AppResultCode::E_NOT_ARCHIVE, {}, outcome.sUnreadableVolume);
    case ArchivePreviewStatus::unreadable:
        return archiveOpenFailureText(strFilePath, AppResultCode::E_FAILED, outcome.sProblems,
                                      outcome.sUnreadableVolume);
    }
    return {};
}

}  // namespace

ArchivePreviewTable::ArchivePreviewTable(ArchiveTableOrder& order, QWidget* parent)
    : QWidget(parent), m_order(order), m_scratch(defaultArchivePreviewScratch()), m_notice(new QLabel(this)),
      m_table(new QTreeView(this)), m_model(new OutlineModel(this))
{
    setObjectName(QStringLiteral("previewArchiveTable"));
    m_notice->setTextFormat(Qt::PlainText);
    // Wrapped, so that a long archive name neither widens the pane nor hides the reason.
    m_notice->setWordWrap(true);
    m_notice->hide();

    m_model->setTree(createNewTableTree(TreeType::LocalArchiveFile));
    m_table->setModel(m_model);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setUniformRowHeights(true);
    m_table->setColumnHidden(int(ColumnIdentifier::comment), true);
    QHeaderView* header = m_table->header();
    // The name column keeps at least 80 pixels (the header has one least width for every column).
    header->setMinimumSectionSize(80);
    header->setStretchLastSection(false);
    // The pane is narrow: the other columns take what their usual texts need and the name the rest.
    const QFontMetrics metrics(m_table->font());
    const int padding = 3 * metrics.averageCharWidth();
    header->resizeSection(int(ColumnIdentifier::modifyTime),
                          metrics.horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + padding);
    header->resizeSection(int(ColumnIdentifier::size), metrics.horizontalAdvance(QStringLiteral("000.0 MB")) + padding);
    header->resizeSection(int(ColumnIdentifier::kind), 12 * metrics.averageCharWidth());
    header->setSortIndicator(-1, Qt::AscendingOrder);
    m_table->setSortingEnabled(true);
    // The view moves the indicator on a click before the order is applied; this puts it back on the
    // order in effect once the click has been handled.
    connect(header, &QHeaderView::sortIndicatorChanged, this, [this] { showSortOrder(); });
    connect(m_model, &OutlineModel::sortRequested, this, &ArchivePreviewTable::applySort);
    m_model->followExpansion(m_table);
    m_table->viewport()->installEventFilter(this);
    showSortOrder();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_notice);
    layout->addWidget(m_table, 1);
}

QString ArchivePreviewTable::noticeText() const
{
    return m_notice->isHidden() ? QString() : m_notice->text();
}

void ArchivePreviewTable::previewlocalArchiveFile(const QString& strFilePath, bool bAskPassword)
{
    if (strFilePath.isEmpty())
        return;
    clearupTable();
    ++m_generation;
    m_notice->hide();
    m_status.reset();
    QPointer<ArchivePreviewTable> self(this);
    m_listing = startArchivePreviewJob(strFilePath, m_scratch, bAskPassword,
                                       [self, strFilePath](ArchivePreviewOutcome outcome) {
                                           if (self)
                                               self->finish(strFilePath, std::move(outcome));
                                       });
    if (!m_listing) {
        m_status = ArchivePreviewStatus::busy;
        ArchivePreviewOutcome refused;
        refused.iStatus = ArchivePreviewStatus::busy;
        showNotice(strFilePath, refused);
        emit listingFinished(ArchivePreviewStatus::busy);
    }
}

void ArchivePreviewTable::clearupTable()
{
    // A new empty tree rather than emptying the shown one: the rows leave the view before they are freed,
    // and the model frees them off the GUI thread.
    m_model->setTree(createNewTableTree(TreeType::LocalArchiveFile));
}

void ArchivePreviewTable::onlyRefreshTable()
{
    const ZipTreePtr tree = m_model->tree();
    m_model->setTree(tree);
    if (m_model->rowCount() == 1)
        m_table->expand(m_model->index(0, 0));
}

void ArchivePreviewTable::finish(const QString& strFilePath, ArchivePreviewOutcome outcome)
{
    m_listing = false;
    if (outcome.iStatus != ArchivePreviewStatus::ok)
        m_status = outcome.iStatus;
    if (outcome.iStatus == ArchivePreviewStatus::ok) {
        // Still private to this listing: its folders are sorted side by side on the pool, and the sorted
        // tree is shown unless another listing has begun meanwhile.
        m_listing = true;
        const quint64 generation = m_generation;
        const SortBy by = m_order.iSortBy;
        const SortWay way = m_order.iSortWay;
        const ZipTreePtr tree = outcome.sTree;
        auto* watcher = new QFutureWatcher<void>(this);
        connect(watcher, &QFutureWatcher<void>::finished, this,
                [this, watcher, generation, tree, by, way, identity = outcome.sIdentity] {
            watcher->deleteLater();
            if (generation != m_generation)
                return;
            m_listing = false;
            m_status = ArchivePreviewStatus::ok;
            m_sIdentity = identity;
            if (by != m_order.iSortBy || way != m_order.iSortWay)
                globalSortAllTreeItem(tree->getRootItem(), m_order.iSortBy, m_order.iSortWay, false);
            m_model->setTree(tree);
            onlyRefreshTable();
            emit listingFinished(ArchivePreviewStatus::ok);
        });
        watcher->setFuture(QtConcurrent::run(workerPool(), [tree, by, way] { sortPrivateTreeInParallel(tree->getRootItem(), by, way); }));
        return;
    } else {
        showNotice(strFilePath, outcome);
    }
    emit listingFinished(outcome.iStatus);
}

void ArchivePreviewTable::showNotice(const QString& strFilePath, const ArchivePreviewOutcome& outcome)
{
    const QString text = emptyTableText(strFilePath, outcome);
    if (text.isEmpty())
        return;
    m_notice->setText(text);
    m_notice->setToolTip(text);
    m_notice->show();
}

bool ArchivePreviewTable::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_table->viewport() && event->type() == QEvent::Resize)
        fitNameColumn();
    return QWidget::eventFilter(watched, event);
}

void ArchivePreviewTable::fitNameColumn()
{
    // The name takes what the other columns leave; in a narrow pane it keeps most of the width and the
    // other columns are scrolled to, since a table of cut-off names tells nothing.
    QHeaderView* header = m_table->header();
    const int others = header->sectionSize(int(ColumnIdentifier::modifyTime))
                       + header->sectionSize(int(ColumnIdentifier::size))
                       + header->sectionSize(int(ColumnIdentifier::kind));
    const int room = m_table->viewport()->width();
    const int least = std::max(header->minimumSectionSize(), room * 3 / 5);
    header->resizeSection(int(ColumnIdentifier::fileName), std::max(room - others, least));
}

void ArchivePreviewTable::applySort(SortBy by, SortWay way)
{
    m_model->sortTree(by, way, true);
    m_order.iSortBy = by;
    m_order.iSortWay = way;
    showSortOrder();
}

void ArchivePreviewTable::showSortOrder()
{
    QHeaderView* header = m_table->header();
    // Quietly: a change of the indicator is a sort request for the view.
    const QSignalBlocker quiet(header);
    header->setSortIndicator(sortColumnFor(m_order.iSortBy),
                             m_order.iSortWay == SortWay::ascend ? Qt::AscendingOrder : Qt::DescendingOrder);
}
