#pragma once

class QWidget;

// Puts a top-level window where a sheet of the view would hang: centred horizontally over the view,
// its top edge on the view's top edge. The window keeps its size.
void placeOverView(QWidget* window, const QWidget* view);
