/*
 * Holds one image and paints it centred in the widget, drawn at its device-independent size, or
 * scaled down to fit with proportions kept.
 */
#include "preview/image_view.h"

#include <QPainter>

ImageView::ImageView(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(1, 1);
}

void ImageView::setImage(const QImage& image)
{
    m_image = image;
    update();
}

void ImageView::paintEvent(QPaintEvent*)
{
    if (m_image.isNull())
        return;
    // A 200x200 image with device pixel ratio 2 is laid out as 100x100.
    QSizeF size = m_image.deviceIndependentSize();
    if (size.width() > width() || size.height() > height())
        size = size.scaled(QSizeF(rect().size()), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - size.width()) / 2.0, (height() - size.height()) / 2.0), size);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_image);
}
