/*
 * Deletes the submenus this menu parents, then clears its entries.
 */
#include "itemviews/rebuilt_menus.h"

#include <QAction>
#include <QMenu>

void emptyRebuiltMenu(QMenu* menu)
{
    for (QAction* action : menu->actions())
        if (QMenu* sub = action->menu(); sub && sub->parent() == menu)
            sub->deleteLater();
    menu->clear();
}
