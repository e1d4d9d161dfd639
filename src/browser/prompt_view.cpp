/*
 * The empty pane's placeholder: an add button centred in the view and a wrapped text line along
 * its bottom, with a dashed, rounded frame painted around them. The controls are created once at
 * the default size and placed again on every resize. The frame is worked out from the current size
 * at each paint.
 */
#include "browser/prompt_view.h"

#include "model/strings.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace {

constexpr int kButtonSide = 24;
constexpr int kLabelHeight = 36;

// The theme's add image; a drawn plus where the theme has none.
QIcon addIcon()
{
    // Tries list-add, then list-add-symbolic, and draws its own plus only when neither theme icon
    // exists.
    QIcon icon = QIcon::fromTheme(QStringLiteral("list-add"), QIcon::fromTheme(QStringLiteral("list-add-symbolic")));
    if (!icon.isNull())
        return icon;
    // A 48 px square with two round-capped strokes through the centre (24), each from 8 to 40.
    QPixmap plus(48, 48);
    plus.fill(Qt::transparent);
    QPainter painter(&plus);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(90, 90, 90), 5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(24, 8, 24, 40);
    painter.drawLine(8, 24, 40, 24);
    return QIcon(plus);
}

}  // namespace

PromptView::PromptView(QWidget* parent) : QWidget(parent)
{
    // The resize comes first so initCtrl places the controls for 210 x 220: the button at (93,
    // 98), the label at y 184 across the full width.
    resize(defaultWidth, defaultHeight);
    initCtrl();
}

void PromptView::initCtrl()
{
    // No text, no image name and no action, so a click here does nothing until the pane connects
    // the button.
    m_ctrButton = createButton({}, localizedString(QStringLiteral("msg.mainAddPrompt")),
                               QPoint((width() - kButtonSide) / 2, (height() - kButtonSide) / 2),
                               QSize(kButtonSide, kButtonSide), {});
    m_ctrlPromptInfoLabel = createTextField(localizedString(QStringLiteral("msg.mainDragPrompt")),
                                            QPoint(0, height() - kLabelHeight), QSize(width(), kLabelHeight));
}

QToolButton* PromptView::createButton(const QString& strText, const QString& strToolTip, const QPoint& sOrigin,
                                      const QSize& sFrameSize, const QString&, Action action)
{
    auto* button = new QToolButton(this);
    button->setGeometry(QRect(sOrigin, sFrameSize));
    button->setText(strText);
    button->setToolTip(strToolTip);
    // The member pointer is called on this view with the clicked button as sender.
    if (action)
        connect(button, &QToolButton::clicked, this, [this, button, action] { (this->*action)(button); });
    button->setAutoRaise(true);
    button->setCheckable(false);
    // The icon is always the add image, whatever image name was passed.
    button->setIcon(addIcon());
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setFocusPolicy(Qt::NoFocus);
    button->show();
    return button;
}

QLabel* PromptView::createTextField(const QString& strText, const QPoint& sOrigin, const QSize& sFrameSize)
{
    auto* label = new QLabel(strText, this);
    label->setGeometry(QRect(sOrigin, sFrameSize));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->show();
    return label;
}

void PromptView::clickButton(QObject*) {}

void PromptView::placeControls()
{
    const int w = width();
    const int h = height();
    // The same formulas as initCtrl, so the button stays centred and the label stays at the bottom
    // at any size.
    m_ctrButton->setGeometry((w - kButtonSide) / 2, (h - kButtonSide) / 2, kButtonSide, kButtonSide);
    m_ctrlPromptInfoLabel->setGeometry(0, h - kLabelHeight, w, kLabelHeight);
}

void PromptView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeControls();
}

QRectF PromptView::frameRect() const
{
    // The frame keeps two label heights and a margin free at the bottom and is centred in the view:
    // for 210 x 220 it spans x 15 to 195 and y 41 to 179.
    const qreal w = width();
    const qreal h = height();
    const qreal t = 2.0 * kLabelHeight + 10.0;
    const qreal fw = w - 30.0;
    const qreal fh = h - t;
    return QRectF((w - fw) / 2.0, (h - fh) / 2.0, fw, fh);
}

void PromptView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(palette().color(QPalette::PlaceholderText));
    pen.setWidthF(1.5);
    pen.setJoinStyle(Qt::RoundJoin);
    // Qt counts dash lengths in pen widths, so at width 1.5 this gives 10 px dashes with 5 px
    // gaps.
    pen.setDashPattern({10.0 / 1.5, 5.0 / 1.5});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    QPainterPath path;
    // Corner radii of 6 across and 4 down.
    path.addRoundedRect(frameRect(), 6, 4);
    painter.drawPath(path);
}
