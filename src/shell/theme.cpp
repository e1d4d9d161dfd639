/*
 * Decides light or dark appearance from a palette's window colour, and picks the pane border
 * colour for each.
 */
#include "shell/theme.h"

#include <QApplication>
#include <QPalette>

bool globalIsDarkMode(const QPalette& palette)
{
    // A lightness of exactly 0.5 counts as light.
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}

bool globalIsDarkMode()
{
    return globalIsDarkMode(QApplication::palette());
}

QColor splitBorderColor(bool dark)
{
    return dark ? QColor(0, 0, 0, 220) : QColor(203, 203, 203, 220);
}
