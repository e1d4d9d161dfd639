/*
 * Builds a row of flat tool buttons, one per segment, with no margins or gaps between them; each
 * click records its segment as selected before emitting segmentClicked.
 */
#include "shell/segmented_control.h"

#include <QHBoxLayout>
#include <QToolButton>

SegmentedControl::SegmentedControl(int segments, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A segment count of zero or less makes no buttons.
    for (int i = 0; i < segments; ++i) {
        auto* button = new QToolButton(this);
        button->setAutoRaise(true);
        button->setIconSize(QSize(22, 22));
        connect(button, &QToolButton::clicked, this, [this, i] {
            m_selected = i;
            emit segmentClicked(i);
        });
        layout->addWidget(button);
        m_segments.append(button);
    }
    setFixedHeight(m_height);
}

int SegmentedControl::segmentCount() const
{
    return int(m_segments.size());
}

QToolButton* SegmentedControl::segment(int index) const
{
    // value() gives null for an index out of range, so setSegmentIcon ignores such an index.
    return m_segments.value(index);
}

void SegmentedControl::setSegmentIcon(int index, const QIcon& icon)
{
    if (QToolButton* button = segment(index))
        button->setIcon(icon);
}

void SegmentedControl::setControlHeight(int height)
{
    m_height = height;
    setFixedHeight(height);
    // Also resizes at once, keeping the current width.
    resize(width(), height);
}
