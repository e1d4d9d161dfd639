#include "dragdrop/outline_drag_source.h"

#include "dragdrop/drag_out.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QMouseEvent>

QPointer<QAbstractItemView> g_sWorkspaceOutline;

OutlineDragSource::OutlineDragSource(QAbstractItemView* view, std::function<ArchiveDragMimeData*()> makeData)
    : QObject(view), m_view(view), m_makeData(std::move(makeData))
{
    m_view->viewport()->installEventFilter(this);
}

OutlineDragSource::~OutlineDragSource() = default;

bool OutlineDragSource::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        if (m_replaying)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        m_dragTried = false;
        const QModelIndex index = m_view->indexAt(mouse->position().toPoint());
        m_armed = mouse->button() == Qt::LeftButton && mouse->modifiers() == Qt::NoModifier && index.isValid();
        m_pressAt = mouse->position().toPoint();
        // A row that is not selected becomes the selection at once, as the outline selects it, and is
        // what a drag from here carries; a selected row keeps the selection it belongs to.
        if (!m_armed || !m_view->selectionModel()->isRowSelected(index.row(), index.parent()))
            return false;
        m_heldPress.reset(mouse->clone());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        m_armed = false;
        m_dragTried = false;
        // No drag came of the press: the outline gets it now, just before the release, as a click.
        if (std::unique_ptr<QMouseEvent> press = std::move(m_heldPress)) {
            m_replaying = true;
            QCoreApplication::sendEvent(watched, press.get());
            m_replaying = false;
        }
        return false;
    }
    case QEvent::MouseButtonDblClick:
        // The double click stands for the second press of the pair: replayed after it, that press would
        // land on whatever the double click opened (a row of the folder now shown) and select it.
        m_armed = false;
        m_heldPress.reset();
        return false;
    case QEvent::MouseMove: {
        // After a drag that could not begin (or ended while the button is still down) the outline would
        // take the moving pointer for a band from where the press was, over rows that may have been
        // listed again meanwhile, and select them all.
        if (m_dragTried)
            return static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton;
        if (!m_armed)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        if ((mouse->position().toPoint() - m_pressAt).manhattanLength() < QApplication::startDragDistance())
            return true;
        m_armed = false;
        m_heldPress.reset();
        m_dragTried = true;
        if (ArchiveDragMimeData* data = m_makeData ? m_makeData() : nullptr)
            globalOutlineView(m_view, data);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

bool globalDragComesFromOutline(const QDropEvent* event, const QAbstractItemView* outline)
{
    if (!event || !outline)
        return false;
    const QObject* source = event->source();
    if (!source)
        if (const auto* data = qobject_cast<const ArchiveDragMimeData*>(event->mimeData()))
            source = data->sourceOutline();
    return source && (source == outline || source == outline->viewport());
}
