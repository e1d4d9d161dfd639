#include "preview/image_browser_views.h"

#include "model/strings.h"

#include <QComboBox>
#include <QEvent>
#include <QImageWriter>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QVBoxLayout>

CenteredClipView::CenteredClipView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
}

void CenteredClipView::setDocumentView(QWidget* view)
{
    delete m_document;
    m_document = view;
    if (m_document) {
        m_document->setParent(viewport());
        m_document->installEventFilter(this);
        m_document->show();
    }
    layoutDocument();
}

QRectF CenteredClipView::constrainBoundsRect(QRectF rect, std::optional<QSizeF> documentSize)
{
    if (!documentSize)
        return rect;
    if (documentSize->width() < rect.width())
        rect.moveLeft((documentSize->width() - rect.width()) / 2);
    if (documentSize->height() < rect.height())
        rect.moveTop((documentSize->height() - rect.height()) / 2);
    return rect;
}

void CenteredClipView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    layoutDocument();
}

void CenteredClipView::scrollContentsBy(int, int)
{
    layoutDocument();
}

bool CenteredClipView::eventFilter(QObject* watched, QEvent* event)
{
    // The document changed its size: the scroll ranges and the centring follow.
    if (watched == m_document && event->type() == QEvent::Resize)
        layoutDocument();
    return QAbstractScrollArea::eventFilter(watched, event);
}

void CenteredClipView::layoutDocument()
{
    const QSize visible = viewport()->size();
    const QSize document = m_document ? m_document->size() : QSize();
    horizontalScrollBar()->setRange(0, qMax(0, document.width() - visible.width()));
    verticalScrollBar()->setRange(0, qMax(0, document.height() - visible.height()));
    horizontalScrollBar()->setPageStep(visible.width());
    verticalScrollBar()->setPageStep(visible.height());
    if (!m_document)
        return;
    // The scroll bars have already kept the proposed origin inside the document.
    const QRectF proposed(QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value()), QSizeF(visible));
    const QRectF shown = constrainBoundsRect(proposed, QSizeF(document));
    m_document->move(-shown.topLeft().toPoint());
}

ExportImageSetView::ExportImageSetView(const QRect& frame, QWidget* parent) : QWidget(parent)
{
    setGeometry(frame);
    setMinimumSize(frame.size());
    initCtrl();
}

void ExportImageSetView::initCtrl()
{
    constexpr int kWidth = 100;
    constexpr int kHeight = 18;
    // Where the controls stand is counted up from the view's bottom edge...
    const int fromBottom = height() - 30;
    // ...and placed in this widget's coordinates, which count down from the top edge.
    const int top = height() - fromBottom - kHeight;
    m_ctrlFormatLabel = new QLabel(localizedString(QStringLiteral("msg.imageExportFormat")), this);
    m_ctrlFormatLabel->setTextFormat(Qt::PlainText);
    m_ctrlFormatLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_ctrlFormatLabel->setFrameShape(QFrame::Box);
    m_ctrlFormatLabel->setGeometry(2, top, kWidth, kHeight);
    // The choice starts where the caption ends, with no gap.
    const int x = m_ctrlFormatLabel->x() + m_ctrlFormatLabel->width();
    m_ctrlFormatPopUpButton = new QComboBox(this);
    m_ctrlFormatPopUpButton->setGeometry(x, top, kWidth, kHeight);
    // The formats this system's image writers can write, most useful first.
    const QList<QByteArray> writable = QImageWriter::supportedImageFormats();
    for (const char* format : {"png", "jpg", "webp", "tiff", "bmp"})
        if (writable.contains(format))
            m_ctrlFormatPopUpButton->addItem(QString::fromLatin1(format).toUpper(), QByteArray(format));
}

QByteArray ExportImageSetView::chosenFormat() const
{
    return m_ctrlFormatPopUpButton->currentData().toByteArray();
}

CollectionViewImageItem::CollectionViewImageItem(int index, const QString& caption, QWidget* parent)
    : QWidget(parent), m_index(index), m_picture(new QLabel(this)), m_textField(new QLabel(caption, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(2);
    m_picture->setFixedSize(112, 112);
    m_picture->setAlignment(Qt::AlignCenter);
    m_textField->setTextFormat(Qt::PlainText);
    m_textField->setAlignment(Qt::AlignCenter);
    m_textField->setFixedHeight(m_textField->fontMetrics().height() + 6);
    layout->addWidget(m_picture, 0, Qt::AlignHCenter);
    layout->addWidget(m_textField);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    initData();
}

void CollectionViewImageItem::initData()
{
    // The item itself has no frame of its own: only its caption shows the selection.
    updateSelectionLook();
}

void CollectionViewImageItem::setThumbnail(const QImage& thumbnail)
{
    m_hasThumbnail = !thumbnail.isNull();
    if (!m_hasThumbnail) {
        m_picture->clear();
        return;
    }
    // A thin edge, so that a white page stands out from the strip.
    QPixmap framed(thumbnail.size() + QSize(2, 2));
    framed.fill(palette().color(QPalette::Mid));
    QPainter painter(&framed);
    painter.drawImage(QPoint(1, 1), thumbnail);
    painter.end();
    m_picture->setPixmap(framed);
}

void CollectionViewImageItem::setSelected(bool selected)
{
    m_selected = selected;
    updateSelectionLook();
}

void CollectionViewImageItem::updateSelectionLook()
{
    // Recomputed whole from the selection, so that selecting twice looks like selecting once.
    m_textField->setFrameShape(QFrame::NoFrame);
    const QPalette colours = palette();
    m_textField->setStyleSheet(
        m_selected ? QStringLiteral("QLabel { border: 1px solid %1; border-radius: 4px; background: %1; color: %2; }")
                         .arg(colours.color(QPalette::Highlight).name(), colours.color(QPalette::HighlightedText).name())
                   : QStringLiteral("QLabel { border: 0px; border-radius: 4px; background: transparent; }"));
}

void CollectionViewImageItem::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    if (delegate) {
        delegate->didMouseDown(event, this);
        event->accept();
    }
}
