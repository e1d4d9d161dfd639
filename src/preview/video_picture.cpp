/*
 * Draws the latest frame handed to setFrame, scaled in proportion onto black; the whole rectangle
 * is filled first, which the opaque-paint attribute relies on.
 */
#include "preview/video_picture.h"

#include <QPainter>

VideoPicture::VideoPicture(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void VideoPicture::setFrame(const QVideoFrame& frame)
{
    m_frame = frame;
    update();
}

void VideoPicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_frame.isValid())
        m_frame.paint(&painter, rect(), QVideoFrame::PaintOptions{Qt::black, Qt::KeepAspectRatio, {}});
}
