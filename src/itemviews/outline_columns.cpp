#include "itemviews/outline_columns.h"

#include "itemviews/outline_model.h"
#include "services/size_text.h"

#include <QEvent>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeView>

#include <algorithm>

namespace {

// A sampled text wider than this many average characters is cut off rather than let one odd row
// push the name out of sight; the user can still widen the column.
constexpr int kMostSampledChars = 32;

}  // namespace

OutlineColumnFitter::OutlineColumnFitter(QTreeView* view) : QObject(view), m_view(view)
{
    QHeaderView* header = view->header();
    header->setStretchLastSection(false);
    header->setResizeContentsPrecision(kSampleRows);
    for (int column = 0; column < header->count(); ++column)
        header->setSectionResizeMode(column, QHeaderView::Interactive);
    header->setSectionResizeMode(int(ColumnIdentifier::fileName), QHeaderView::Stretch);

    // A width the header changes while this is not fitting is the user's (a drag, or a double click on
    // the column's edge). Hiding and showing a column change its width to and from 0: not a choice.
    connect(header, &QHeaderView::sectionResized, this, [this](int column, int oldSize, int newSize) {
        if (!m_fitting && column != int(ColumnIdentifier::fileName) && oldSize > 0 && newSize > 0)
            m_userSized.insert(column);
    });

    m_pending.setSingleShot(true);
    m_pending.setInterval(0);
    connect(&m_pending, &QTimer::timeout, this, &OutlineColumnFitter::fit);
    QAbstractItemModel* model = view->model();
    const auto later = [this] { m_pending.start(); };
    connect(model, &QAbstractItemModel::modelReset, this, later);
    connect(model, &QAbstractItemModel::layoutChanged, this, later);
    connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& topLeft) {
        if (topLeft.parent() == m_view->rootIndex() && topLeft.row() < kSampleRows)
            m_pending.start();
    });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent, int first) {
        if (parent == m_view->rootIndex() && first < kSampleRows)
            m_pending.start();
    });
    view->installEventFilter(this);
    fit();
}

bool OutlineColumnFitter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)) {
        m_dateWidth = -1;
        m_sizeWidth = -1;
        m_pending.start();
    }
    return QObject::eventFilter(watched, event);
}

int OutlineColumnFitter::cellWidth(const QTreeView* view, const QString& text)
{
    // What the view's delegate asks of the style for a cell of text alone.
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.font = view->font();
    option.fontMetrics = QFontMetrics(view->font());
    option.features = QStyleOptionViewItem::HasDisplay;
    option.text = text;
    option.widget = view;
    return view->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), view).width();
}

int OutlineColumnFitter::widestDateWidth(const QTreeView* view)
{
    // "yyyy-MM-dd HH:mm:ss": the widest digit decides.
    int widest = 0;
    for (char16_t digit = u'0'; digit <= u'9'; ++digit) {
        QString text = QStringLiteral("0000-00-00 00:00:00");
        text.replace(u'0', QChar(digit));
        widest = std::max(widest, cellWidth(view, text));
    }
    return widest;
}

int OutlineColumnFitter::widestSizeWidth(const QTreeView* view)
{
    // Three figures and one decimal in each unit ("999.9 MB"), three figures in bytes ("999 bytes").
    int widest = cellWidth(view, globalConvertSize(0));
    for (qint64 digit = 1; digit <= 9; ++digit) {
        widest = std::max(widest, cellWidth(view, globalConvertSize(digit * 111)));
        // Kilobytes to petabytes; a sixth step would overflow the product.
        for (qint64 unit = 1; unit <= 1'000'000'000'000; unit *= 1000)
            widest = std::max(widest, cellWidth(view, globalConvertSize(digit * 111'100 * unit)));
    }
    return widest;
}

int OutlineColumnFitter::sampledWidth(int column) const
{
    const QAbstractItemModel* model = m_view->model();
    const QModelIndex root = m_view->rootIndex();
    const int rows = std::min(model->rowCount(root), kSampleRows);
    int widest = 0;
    for (int row = 0; row < rows; ++row)
        widest = std::max(widest, cellWidth(m_view, model->index(row, column, root).data().toString()));
    return std::min(widest, cellWidth(m_view, QString()) + kMostSampledChars * m_view->fontMetrics().averageCharWidth());
}

void OutlineColumnFitter::fit()
{
    m_pending.stop();
    QHeaderView* header = m_view->header();
    m_fitting = true;
    for (int column = 0; column < header->count(); ++column) {
        if (column == int(ColumnIdentifier::fileName) || m_userSized.contains(column))
            continue;
        int width = 0;
        switch (ColumnIdentifier(column)) {
        case ColumnIdentifier::modifyTime:
            if (m_dateWidth < 0)
                m_dateWidth = widestDateWidth(m_view);
            width = m_dateWidth;
            break;
        case ColumnIdentifier::size:
            if (m_sizeWidth < 0)
                m_sizeWidth = widestSizeWidth(m_view);
            width = m_sizeWidth;
            break;
        default:
            width = sampledWidth(column);
            break;
        }
        // A hidden column keeps the width for when it is shown.
        header->resizeSection(column, std::max({width, header->sectionSizeHint(column), header->minimumSectionSize()}));
    }
    m_fitting = false;
}

void fitOutlineColumns(QTreeView* view)
{
    new OutlineColumnFitter(view);
}
