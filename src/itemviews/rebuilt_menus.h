#pragma once

class QMenu;

// Empties a menu that is filled anew each time it opens. clear() deletes only the entries the menu owns;
// a submenu is owned by its own entry and would stay alive as the menu's child, two more with every
// opening. The submenus made for the menu (its children) go with their entries; a submenu that
// another owner keeps and lends (a shared sort menu) stays.
void emptyRebuiltMenu(QMenu* menu);
