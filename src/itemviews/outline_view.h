#pragma once

#include "model/tree_item.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTreeView>

class QMenu;
class ZipOutlineView;

// What a pane answers for its outline: the menu for a row (none: -1 and a null index) and the start
// and end of an in-place name edit.
class ZipOutlineViewDelegate {
public:
    virtual ~ZipOutlineViewDelegate() = default;
    virtual QMenu* menuForItem(ZipOutlineView* outlineView, const QModelIndex& item, int row) = 0;
    virtual void textBeginEditing(ZipOutlineView*, const QModelIndex&) {}
    // The edit ended with this text: what was typed, or the name as it was when typing was cancelled.
    virtual void textEndEditing(ZipOutlineView*, const QModelIndex&, const QString&) {}
};

// What a pane answers for its column header: the menu for a column, or none.
class ZipTableHeaderViewDelegate {
public:
    virtual ~ZipTableHeaderViewDelegate() = default;
    virtual QMenu* menuForColumn(QTreeView* tableView, int column) = 0;
};

// The outline of a pane. A context click first adjusts the selection the way the menu will act on it:
// an unselected row becomes the only selection, a selected row keeps a multiple selection, empty space
// leaves the selection and the focus alone; then the pane's delegate builds the menu. Collapsing a folder
// deselects the rows it hides: rows off screen are never acted on, so they must not stay selected.
class ZipOutlineView : public QTreeView {
    Q_OBJECT
public:
    explicit ZipOutlineView(QWidget* parent = nullptr);

    void setOutlineDelegate(ZipOutlineViewDelegate* delegate) { m_delegate = delegate; }
    ZipOutlineViewDelegate* outlineDelegate() const { return m_delegate; }

    // The menu for a point in viewport coordinates, after the selection rule above; null for none.
    QMenu* menuForPoint(const QPoint& viewportPoint);

    // Opens the name cell for typing (the user cannot start that by clicking: the panes decide when a
    // name may change) and tells the delegate. The editor, or null when the cell cannot be edited.
    QLineEdit* beginNameEditing(const QModelIndex& nameCell);
    // Closes the name cell's editor without telling the delegate.
    void endNameEditing(const QModelIndex& nameCell);
    QLineEdit* nameEditor() const { return m_nameEditor; }

protected:
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    // A click: the row under the pointer. From the keyboard: the current row.
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Takes the keyboard as a click would, except for a right click on empty space.
    void mousePressEvent(QMouseEvent* event) override;
    // A right click on empty space keeps the selection (the view would empty it on the release).
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QMenu* menuForIndex(const QModelIndex& index);
    void deselectRowsInside(const QModelIndex& folder);

    // Tells the delegate once that the edit of m_editedCell ended with the text.
    void finishNameEditing(const QString& text);

    ZipOutlineViewDelegate* m_delegate = nullptr;
    QPointer<QLineEdit> m_nameEditor;
    QPersistentModelIndex m_editedCell;
    QString m_nameBeforeEditing;
};

// The header of a pane's outline; its context menu comes from the delegate for the column under the
// pointer, and none outside the columns.
class ZipTableHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit ZipTableHeaderView(QWidget* parent = nullptr);

    ZipTableHeaderViewDelegate* m_sHeaderViewDelegate = nullptr;

    QMenu* menuForPosition(int x);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};

// The index of an item among its parent's children, from the item tree alone; -1 for an item without
// a parent or no longer among its parent's children.
int childIndexEx(const TreeItemPtr& item);
