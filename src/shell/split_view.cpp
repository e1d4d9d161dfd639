#include "shell/split_view.h"

#include <QMouseEvent>
#include <QPainter>

SplitView::SplitView(QWidget* parent) : QSplitter(Qt::Horizontal, parent)
{
    // Collapsing is decided by the constraint, never by the splitter on its own.
    setChildrenCollapsible(false);
    setOpaqueResize(true);
    setHandleWidth(1);
}

int SplitView::constrainPosition(int position, int divider) const
{
    return m_constraint ? m_constraint(position, divider) : position;
}

int SplitView::dividerPosition(int divider) const
{
    const int side = divider == 0 ? 0 : 2;
    if (count() < 3 || isPaneCollapsed(side))
        return divider == 0 ? 0 : width();
    // The handle of a one-pixel divider is widened for grabbing, so read the panes, not the handle.
    return divider == 0 ? widget(0)->geometry().right() + 1 : widget(2)->x() - handleWidth();
}

void SplitView::setDividerPosition(int divider, int position)
{
    const int side = divider == 0 ? 0 : 2;
    if (count() < 3 || isPaneCollapsed(side))
        return;
    moveSplitter(position, divider + 1);
}

bool SplitView::isPaneCollapsed(int pane) const
{
    QWidget* w = widget(pane);
    return !w || w->isHidden();
}

void SplitView::setPaneCollapsed(int pane, bool collapsed)
{
    QWidget* w = widget(pane);
    if (!w || w->isHidden() == collapsed)
        return;
    w->setHidden(collapsed);
    // The splitter would notice only at its next layout pass; the callers move dividers at once.
    refresh();
}

QSplitterHandle* SplitView::createHandle()
{
    return new SplitViewHandle(orientation(), this);
}

SplitViewHandle::SplitViewHandle(Qt::Orientation orientation, SplitView* parent)
    : QSplitterHandle(orientation, parent), m_view(parent)
{
}

void SplitViewHandle::paintEvent(QPaintEvent*)
{
    // A thin line; the grab area around it stays unpainted.
    QPainter painter(this);
    const QRect line = contentsRect();
    painter.fillRect(QRect(line.center().x(), line.top(), 1, line.height()), palette().color(QPalette::Mid));
}

void SplitViewHandle::mousePressEvent(QMouseEvent* event)
{
    m_grabOffset = int(event->position().x());
    QSplitterHandle::mousePressEvent(event);
}

void SplitViewHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const int divider = m_view->indexOf(this) - 1;
    if (divider < 0)
        return;
    const int proposed = m_view->mapFromGlobal(event->globalPosition().toPoint()).x() - m_grabOffset;
    const int position = m_view->constrainPosition(proposed, divider);
    const int side = divider == 0 ? 0 : 2;
    if (m_view->isPaneCollapsed(side))
        return;  // the constraint collapsed the pane
    moveSplitter(position);
    emit m_view->dividerDragged(divider, position);
}
