#pragma once

#include <QVideoFrame>
#include <QWidget>

class QVideoSink;

// The pictures of a medium, drawn by the widget itself from a video sink, in proportion on black.
// Qt's own video widget draws through OpenGL wherever the X server offers it, and with Mesa's software
// renderer (virtual machines, remote desktops) its pictures never arrived: the preview stayed black and
// the medium's size unknown. A sink of our own gets each decoded picture whatever the display offers.
class VideoPicture : public QWidget {
    Q_OBJECT
public:
    explicit VideoPicture(QWidget* parent = nullptr);

    // What the player is given as its video output.
    QVideoSink* videoSink() const { return m_sink; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVideoSink* m_sink;
    QVideoFrame m_frame;
};
