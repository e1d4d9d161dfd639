#include "itemviews/outline_view.h"

#include "dialogs/dialog_focus.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QStyledItemDelegate>

namespace {

// Name cells are edited in a plain line edit; the view keeps track of the one it opened.
class NameCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* editor = new QLineEdit(parent);
        editor->setFrame(false);
        m_lastEditor = editor;
        return editor;
    }
    // The editor takes the name once, when it opens. The view fills it again on every change of the
    // row (details read after a new folder appeared, a refreshed icon), which would put back the old
    // name over what is typed and drop the selected part of the name.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (editor->property(kFilled).toBool())
            return;
        editor->setProperty(kFilled, true);
        QStyledItemDelegate::setEditorData(editor, index);
    }
    static constexpr const char* kFilled = "nameFilled";
    mutable QPointer<QLineEdit> m_lastEditor;

protected:
    // The name is given with Return, or by the user's own move elsewhere in the window (a click, Tab). A
    // window that takes the keyboard (an alert, a question, another application) does not give it: the
    // name as typed so far would be written. The cell stays open with what was typed, and its window gives
    // it the keys again when it is active again.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut
            && static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason)
            return false;
        return QStyledItemDelegate::eventFilter(object, event);
    }
};

}  // namespace

ZipOutlineView::ZipOutlineView(QWidget* parent) : QTreeView(parent)
{
    setHeader(new ZipTableHeaderView(this));
    setUniformRowHeights(true);
    setAlternatingRowColors(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new NameCellDelegate(this));
    setSortingEnabled(false);
    // A click does not take the keyboard by itself (the application would move it on any press, before
    // the view sees where the press falls): mousePressEvent takes it, except on empty space for a menu.
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QTreeView::collapsed, this, &ZipOutlineView::deselectRowsInside);
}

void ZipOutlineView::deselectRowsInside(const QModelIndex& folder)
{
    QItemSelectionModel* selection = selectionModel();
    if (!selection || !folder.isValid())
        return;
    // The view keeps the selection of rows it no longer shows, and the panes would go on showing and
    // acting on them (the toolbar, the preview, the status bar): rows at any depth below go.
    const QModelIndex collapsed = folder.siblingAtColumn(0);
    QItemSelection hidden;
    for (const QItemSelectionRange& range : selection->selection())
        for (QModelIndex up = range.parent(); up.isValid(); up = up.parent())
            if (up.siblingAtColumn(0) == collapsed) {
                hidden.append(range);
                break;
            }
    if (!hidden.isEmpty())
        selection->select(hidden, QItemSelectionModel::Deselect);
}

QLineEdit* ZipOutlineView::beginNameEditing(const QModelIndex& nameCell)
{
    if (!nameCell.isValid() || !(nameCell.flags() & Qt::ItemIsEditable))
        return nullptr;
    if (m_nameEditor)
        endNameEditing(m_editedCell);
    scrollTo(nameCell);
    setCurrentIndex(nameCell);
    m_editedCell = nameCell;
    m_nameBeforeEditing = nameCell.data(Qt::EditRole).toString();
    if (m_delegate)
        m_delegate->textBeginEditing(this, nameCell);
    if (!edit(nameCell, QAbstractItemView::AllEditTriggers, nullptr)) {
        m_editedCell = QPersistentModelIndex();
        return nullptr;
    }
    if (auto* delegate = dynamic_cast<NameCellDelegate*>(itemDelegateForIndex(nameCell)))
        m_nameEditor = delegate->m_lastEditor;
    noteNameTyping(m_nameEditor);
    return m_nameEditor;
}

void ZipOutlineView::endNameEditing(const QModelIndex& nameCell)
{
    if (!m_nameEditor || (nameCell.isValid() && nameCell.siblingAtColumn(0) != QModelIndex(m_editedCell)))
        return;
    QWidget* editor = m_nameEditor;
    m_nameEditor = nullptr;
    m_editedCell = QPersistentModelIndex();
    QTreeView::closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void ZipOutlineView::finishNameEditing(const QString& text)
{
    const QModelIndex cell = m_editedCell;
    m_nameEditor = nullptr;
    m_editedCell = QPersistentModelIndex();
    if (m_delegate)
        m_delegate->textEndEditing(this, cell, text);
}

void ZipOutlineView::commitData(QWidget* editor)
{
    // The typed text goes to the pane, not into the model: a rename on disk decides what the row shows.
    if (editor && editor == m_nameEditor)
        finishNameEditing(m_nameEditor->text());
}

void ZipOutlineView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Cancelled (Escape): the edit ends with the name as it was.
    if (editor && editor == m_nameEditor)
        finishNameEditing(m_nameBeforeEditing);
    QTreeView::closeEditor(editor, hint);
}

QMenu* ZipOutlineView::menuForPoint(const QPoint& viewportPoint)
{
    // On empty space the selection and the focus stay: the menu is about the selected rows, or about
    // the pane itself when none is selected.
    return menuForIndex(indexAt(viewportPoint));
}

QMenu* ZipOutlineView::menuForIndex(const QModelIndex& index)
{
    const int row = index.isValid() ? index.row() : -1;
    if (index.isValid()) {
        if (window() && window()->focusWidget() != this)
            setFocus(Qt::MouseFocusReason);
        if (selectionModel() && !selectionModel()->isRowSelected(index.row(), index.parent())) {
            selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        }
    }
    if (!m_delegate)
        return nullptr;
    return m_delegate->menuForItem(this, index.isValid() ? index.siblingAtColumn(0) : QModelIndex(), row);
}

void ZipOutlineView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::RightButton || indexAt(event->position().toPoint()).isValid())
        setFocus(Qt::MouseFocusReason);
    QTreeView::mousePressEvent(event);
}

void ZipOutlineView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton && !indexAt(event->position().toPoint()).isValid()) {
        event->accept();
        return;
    }
    QTreeView::mouseReleaseEvent(event);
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
    if (column < 0 || column >= count() || !m_sHeaderViewDelegate)
        return nullptr;
    auto* table = qobject_cast<QTreeView*>(parentWidget());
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
    for (int i = 0; i < parent->getChildItemCount(); ++i)
        if (parent->m_sChildItems[size_t(i)] == item)
            return i;
    return -1;
}
