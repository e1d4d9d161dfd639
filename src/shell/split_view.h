#pragma once

#include <QPointer>
#include <QSplitter>
#include <QSplitterHandle>

#include <functional>

// The horizontal splitter of the three panes. A divider's position is the x coordinate of its left
// edge in the splitter; divider 0 separates panes 0 and 1, divider 1 panes 1 and 2. A collapsed pane
// is a hidden pane. Every position the user drags a divider to passes through the constraint first.
class SplitView : public QSplitter {
    Q_OBJECT
public:
    // (proposed position, divider index) -> position to use. It may collapse panes as a side effect.
    using Constraint = std::function<int(int position, int divider)>;

    explicit SplitView(QWidget* parent = nullptr);

    void setConstraint(Constraint constraint) { m_constraint = std::move(constraint); }
    int constrainPosition(int position, int divider) const;

    // Position of a divider; a collapsed side pane puts its divider at the splitter's edge.
    int dividerPosition(int divider) const;
    // Moves a divider; nothing when the side pane next to it is collapsed.
    void setDividerPosition(int divider, int position);

    bool isPaneCollapsed(int pane) const;
    void setPaneCollapsed(int pane, bool collapsed);

    // A drag of a divider to the proposed position, through the constraint (a handle or an edge grip).
    void dragDivider(int divider, int proposed);

signals:
    // A divider moved under the user's drag (after the constraint).
    void dividerDragged(int divider, int position);

protected:
    QSplitterHandle* createHandle() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeEdgeGrips();

    Constraint m_constraint;
    // While a side pane is collapsed its divider has no handle: a thin grip at that edge of the view
    // takes its place, so that the pane can be dragged open again.
    QPointer<QWidget> m_edgeGrips[2];
};

class SplitViewHandle : public QSplitterHandle {
    Q_OBJECT
public:
    SplitViewHandle(Qt::Orientation orientation, SplitView* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    SplitView* m_view;
    int m_grabOffset = 0;
};
