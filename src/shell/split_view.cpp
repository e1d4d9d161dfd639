#include "shell/split_view.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kEdgeGripWidth = 4;

// The stand-in for the handle of a collapsed side pane's divider.
class EdgeGrip : public QWidget {
public:
    // A child of the view's parent: the splitter would take a child of its own for a pane.
    EdgeGrip(SplitView* view, int divider) : QWidget(view->parentWidget()), m_view(view), m_divider(divider)
    {
        setCursor(Qt::SplitHCursor);
        setObjectName(divider == 0 ? QStringLiteral("leftEdgeGrip") : QStringLiteral("rightEdgeGrip"));
        hide();
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        m_grabOffset = int(event->position().x());
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (event->buttons() & Qt::LeftButton)
            m_view->dragDivider(m_divider, m_view->mapFromGlobal(event->globalPosition().toPoint()).x() - m_grabOffset);
    }
    void mouseReleaseEvent(QMouseEvent*) override
    {
        // Kept while dragging (hiding it would end the drag); put right once the button is up.
        setVisible(m_view->isPaneCollapsed(m_divider == 0 ? 0 : 2));
    }

private:
    SplitView* m_view;
    int m_divider;
    int m_grabOffset = 0;
};

}  // namespace

SplitView::SplitView(QWidget* parent) : QSplitter(Qt::Horizontal, parent)
{
    // Collapsing is decided by the constraint, never by the splitter on its own.
    setChildrenCollapsible(false);
    setOpaqueResize(true);
    setHandleWidth(1);
}

void SplitView::resizeEvent(QResizeEvent* event)
{
    QSplitter::resizeEvent(event);
    placeEdgeGrips();
}

void SplitView::placeEdgeGrips()
{
    if (!parentWidget())
        return;
    for (int divider = 0; divider < 2; ++divider)
        if (!m_edgeGrips[divider] || m_edgeGrips[divider]->parentWidget() != parentWidget()) {
            delete m_edgeGrips[divider];
            m_edgeGrips[divider] = new EdgeGrip(this, divider);
        }
    const QRect at = geometry();
    m_edgeGrips[0]->setGeometry(at.left(), at.top(), kEdgeGripWidth, at.height());
    m_edgeGrips[1]->setGeometry(at.right() + 1 - kEdgeGripWidth, at.top(), kEdgeGripWidth, at.height());
    for (int divider = 0; divider < 2; ++divider) {
        QWidget* grip = m_edgeGrips[divider];
        if (grip == mouseGrabber())
            continue;
        grip->setVisible(count() >= 3 && isPaneCollapsed(divider == 0 ? 0 : 2));
        grip->raise();
    }
}

void SplitView::dragDivider(int divider, int proposed)
{
    const int position = constrainPosition(proposed, divider);
    if (isPaneCollapsed(divider == 0 ? 0 : 2))
        return;  // the constraint collapsed the pane, or left it collapsed
    moveSplitter(position, divider + 1);
    emit dividerDragged(divider, position);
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
    placeEdgeGrips();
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
    m_view->dragDivider(divider, m_view->mapFromGlobal(event->globalPosition().toPoint()).x() - m_grabOffset);
}
