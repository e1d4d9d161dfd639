#include "dialogs/sheet_placement.h"

#include <QWidget>

void placeOverView(QWidget* window, const QWidget* view)
{
    if (!window || !view)
        return;
    const QPoint viewTopLeft = view->mapToGlobal(QPoint(0, 0));
    const QSize size = window->frameGeometry().size();
    window->move(viewTopLeft.x() + (view->width() - size.width()) / 2, viewTopLeft.y());
}
