/*
 * A tree view and its header that build context menus through delegates: the view asks m_delegate
 * for a row's menu, and the header asks m_sHeaderViewDelegate for a column's. Mouse and keyboard
 * requests both end in menuForIndex, which focuses the view and selects the row before asking.
 * childIndexEx finds an item's position among its parent's children.
 */
#include "browser/outline_view.h"

#include <QContextMenuEvent>
#include <QMenu>

ZipOutlineView::ZipOutlineView(QWidget* parent) : QTreeView(parent)
{
    // Installing this header sends right-clicks on the column titles to menuForPosition.
    setHeader(new ZipTableHeaderView(this));
    setUniformRowHeights(true);
    setAlternatingRowColors(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
}

QMenu* ZipOutlineView::menuForPoint(const QPoint& viewportPoint)
{
    return menuForIndex(indexAt(viewportPoint));
}

QMenu* ZipOutlineView::menuForIndex(const QModelIndex& index)
{
    // A click on empty space gives row -1 and an invalid index, and the delegate still gets asked
    // for a menu.
    const int row = index.isValid() ? index.row() : -1;
    if (index.isValid()) {
        if (window() && window()->focusWidget() != this)
            setFocus(Qt::MouseFocusReason);
        // An unselected row replaces the selection. A row already selected keeps the whole
        // multi-row selection, so the menu applies to all of it.
        if (selectionModel() && !selectionModel()->isRowSelected(index.row(), index.parent())) {
            selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        }
    }
    if (!m_delegate)
        return nullptr;
    // The delegate always gets the column-0 index, whichever column was clicked.
    return m_delegate->menuForItem(this, index.isValid() ? index.siblingAtColumn(0) : QModelIndex(), row);
}

void ZipOutlineView::contextMenuEvent(QContextMenuEvent* event)
{
    if (event->reason() == QContextMenuEvent::Mouse) {
        // A click reaches this handler through the viewport: its position is already in viewport
        // coordinates.
        if (QMenu* menu = menuForPoint(event->pos()); menu && !menu->isEmpty())
            menu->popup(event->globalPos());
        return;
    }
    // From the keyboard: the menu of the current row, opened on that row; of the view itself when
    // there is none or it lies in a collapsed folder (which the menu key must not open).
    QModelIndex current = currentIndex();
    // A row inside a collapsed folder has a null visual rect.
    if (current.isValid() && visualRect(current).isNull())
        current = QModelIndex();
    QPoint at = viewport()->rect().topLeft();
    if (current.isValid()) {
        scrollTo(current);
        at = visualRect(current).center();
    }
    if (QMenu* menu = menuForIndex(current); menu && !menu->isEmpty())
        menu->popup(viewport()->mapToGlobal(at));
}

ZipTableHeaderView::ZipTableHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setSortIndicatorShown(true);
    setSectionsMovable(false);
    setStretchLastSection(true);
}

QMenu* ZipTableHeaderView::menuForPosition(int x)
{
    const int column = logicalIndexAt(x);
    // logicalIndexAt returns -1 outside every section.
    if (column < 0 || column >= count() || !m_sHeaderViewDelegate)
        return nullptr;
    auto* table = qobject_cast<QTreeView*>(parentWidget());
    // The delegate needs the owning tree view, so a header under any other parent gives no menu.
    if (!table)
        return nullptr;
    return m_sHeaderViewDelegate->menuForColumn(table, column);
}

void ZipTableHeaderView::contextMenuEvent(QContextMenuEvent* event)
{
    if (QMenu* menu = menuForPosition(event->pos().x()); menu && !menu->isEmpty())
        menu->popup(event->globalPos());
}

int childIndexEx(const TreeItemPtr& item)
{
    if (!item)
        return -1;
    const TreeItemPtr parent = item->getParentItem();
    if (!parent)
        return -1;
    // A linear scan that returns -1 for a null item, a parentless item or an item not found among
    // its parent's children.
    for (int i = 0; i < parent->getChildItemCount(); ++i)
        if (parent->m_sChildItems[size_t(i)] == item)
            return i;
    return -1;
}
