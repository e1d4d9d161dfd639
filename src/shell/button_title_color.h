#pragma once

// The colour of a button's title, kept in the button's own palette (its other colours stay as the
// style gives them).

#include <QColor>

class QAbstractButton;

QColor titleTextColor(const QAbstractButton* button);
void setTitleTextColor(QAbstractButton* button, const QColor& color);
