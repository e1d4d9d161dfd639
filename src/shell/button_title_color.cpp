#include "shell/button_title_color.h"

#include <QAbstractButton>
#include <QPalette>

QColor titleTextColor(const QAbstractButton* button)
{
    return button ? button->palette().color(QPalette::ButtonText) : QColor();
}

void setTitleTextColor(QAbstractButton* button, const QColor& color)
{
    if (!button)
        return;
    QPalette palette = button->palette();
    // Every state: a pressed or inactive button keeps the colour of its title as well.
    palette.setColor(QPalette::ButtonText, color);
    button->setPalette(palette);
}
