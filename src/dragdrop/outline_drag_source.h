#pragma once

// The drag gesture of the outlines that list files (the archive pane's and the workspace's): a drag
// starts when the left button moves far enough from a press on a row. It carries the pressed row, or
// the whole selection when the pressed row is part of it; it never stretches a selection. What
// the drag carries and which actions it offers come from the pane's data, made by the shared writer.
// A press on a selected row reaches the outline only when the button goes up without a drag, so that
// it does not first narrow a selection of several rows to the pressed one.

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <memory>

class ArchiveDragMimeData;
class QAbstractItemView;
class QDropEvent;
class QMouseEvent;

class OutlineDragSource : public QObject {
public:
    // makeData gives the drag data for the view's selection, or null when nothing can be dragged.
    OutlineDragSource(QAbstractItemView* view, std::function<ArchiveDragMimeData*()> makeData);
    ~OutlineDragSource() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractItemView* m_view;
    std::function<ArchiveDragMimeData*()> m_makeData;
    QPoint m_pressAt;
    bool m_armed = false;
    // The press held back from the outline while a drag may start.
    std::unique_ptr<QMouseEvent> m_heldPress;
    bool m_replaying = false;
    // A drag was tried from this press (begun or not): the button still held moves nothing on the outline.
    bool m_dragTried = false;
};

// The workspace pane's outline, once it exists. Its drags are never dropped on the archive pane.
extern QPointer<QAbstractItemView> g_sWorkspaceOutline;

// True when the drag under the event came out of the outline (or its viewport): told by the drag's
// source, or, where the platform gives none, by the outline that the shared writer made the data for.
bool globalDragComesFromOutline(const QDropEvent* event, const QAbstractItemView* outline);
