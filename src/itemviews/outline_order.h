#pragma once

// The order in which an outline shows its rows: a row before the rows inside it, and those before the
// next row of its level.

#include <QModelIndex>
#include <QModelIndexList>

// True when row a is shown above row b.
bool isAboveInOutline(const QModelIndex& a, const QModelIndex& b);
// Puts the rows in that order.
void sortInOutlineOrder(QModelIndexList& rows);
