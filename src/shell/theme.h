#pragma once

#include <QColor>

class QPalette;

// Dark when the window colour of the palette is darker than half lightness.
bool globalIsDarkMode(const QPalette& palette);
// The same for the application's current palette.
bool globalIsDarkMode();

// The colour of the thin border around the three panes for the given appearance.
QColor splitBorderColor(bool dark);
