#pragma once

#include <QWidget>

class QToolButton;

// A row of joined buttons, each showing its own image; the toolbar's sidebar toggle is one with two
// segments (0: workspace, 1: preview). A click reports the segment; the owner sets the images.
class SegmentedControl : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int height READ controlHeight WRITE setControlHeight)
public:
    explicit SegmentedControl(int segments, QWidget* parent = nullptr);

    int segmentCount() const;
    QToolButton* segment(int index) const;
    void setSegmentIcon(int index, const QIcon& icon);
    // The segment clicked last, -1 before any click.
    int selectedSegment() const { return m_selected; }

    // The control's height; every write resizes the control, also to the same value.
    int controlHeight() const { return m_height; }
    void setControlHeight(int height);

signals:
    void segmentClicked(int index);

private:
    QList<QToolButton*> m_segments;
    int m_selected = -1;
    int m_height = 30;
};
