#pragma once

#include "model/tree_item.h"

#include <QObject>
#include <QRect>
#include <QStringList>

class ArchiveViewController;
class QDropEvent;

// The outline's drop target: offers a copy for drags of local files while the pane shows a folder on
// disk or the chosen-file list, and hands the drop on: to the list, or, once read access to the dropped
// files' folder is secured, to the grant panel when the drop folder may not be written, else to the way
// choice. A drop the application handles is always reported
// to the source as a copy, so the source never deletes what it dragged.
class ArchiveDropTarget : public QObject {
public:
    explicit ArchiveDropTarget(ArchiveViewController* pane);

    // The drop as the outline saw it; true when it was taken.
    bool acceptDrop(QDropEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The dropped local paths when the pane may take them now; empty otherwise.
    QStringList acceptablePaths(const QDropEvent* event) const;
    // What a drop at the point (in the viewport) goes on, and where the drop choice panel opens: a row;
    // between two top-level rows the row below the line; inside a folder between its rows that folder;
    // above the first row, below the last or off the rows the shown folder (the panel at the header
    // when off the rows).
    void dropPlace(const QPoint& at, TreeItemPtr& sTarget, QRect& rPopover) const;

    ArchiveViewController* m_pane;
};
