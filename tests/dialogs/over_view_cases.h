#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

// Where a window that stands over a view as a sheet of it would (a modal alert, an open panel) must be:
// its frame centred across the view (also when it is the wider), its top edge on the view's top edge,
// wherever the view lies in its window. `place` shows the window under test over the view and answers
// the frame it took.
inline void expectStandsOverEachView(const std::function<QRect(QWidget* window, QWidget* view)>& place)
{
    struct Case { const char* name; QRect window; QRect view; };
    const Case cases[] = {
        {"view filling the window", {100, 80, 900, 600}, {0, 0, 900, 600}},
        {"view below a strip", {60, 40, 1000, 700}, {0, 40, 1000, 660}},
        {"view off centre", {100, 80, 900, 600}, {200, 50, 500, 400}},
        {"view narrower than the window over it", {120, 90, 600, 500}, {380, 120, 120, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.setGeometry(c.window);
        QWidget view(&window);
        view.setGeometry(c.view);
        window.show();
        const QRect placed = place(&window, &view);
        const QPoint viewTop = view.mapToGlobal(QPoint(0, 0));
        EXPECT_EQ(placed.x(), viewTop.x() + (view.width() - placed.width()) / 2);
        EXPECT_EQ(placed.y(), viewTop.y());
    }
}
