#include "preview/video_picture.h"

#include <QPainter>
#include <QVideoSink>

VideoPicture::VideoPicture(QWidget* parent) : QWidget(parent), m_sink(new QVideoSink(this))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The frame is kept (it shares its data) and drawn at the next paint: pictures that come faster
    // than the screen is redrawn are never converted.
    connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        m_frame = frame;
        update();
    });
}

void VideoPicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_frame.isValid())
        m_frame.paint(&painter, rect(), QVideoFrame::PaintOptions{Qt::black, Qt::KeepAspectRatio, {}});
}
