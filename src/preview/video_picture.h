#pragma once

#include <QVideoFrame>
#include <QWidget>

// The pictures of a medium, drawn by the widget itself, in proportion on black, from the frames its
// player hands over. Qt's own video widget draws through OpenGL wherever the X server offers it, and with
// Mesa's software renderer (virtual machines, remote desktops) its pictures never arrived: the preview
// stayed black and the medium's size unknown. Plain frames arrive whatever the display offers.
class VideoPicture : public QWidget {
    Q_OBJECT
public:
    explicit VideoPicture(QWidget* parent = nullptr);

    // The frame is kept (it shares its data) and drawn at the next paint.
    void setFrame(const QVideoFrame& frame);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVideoFrame m_frame;
};
