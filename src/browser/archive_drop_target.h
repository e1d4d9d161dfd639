#pragma once

#include "model/tree_item.h"

#include <QObject>
#include <QRect>
#include <QStringList>

class ArchiveViewController;
class QDropEvent;

// The outline's drop target. While a drag moves over the outline every place is offered: a link for rows
// of the workspace, a copy for any other drag of URLs; what cannot be dropped is refused at the release
// (rows of the pane itself or of the workspace, an archive's contents shown, files that already lie in
// the drop folder, anything that is not local files). A taken drop goes to the chosen-file list when
// the pane shows it or a folder opened from it; otherwise, once read access to the dropped files' folder
// is secured, to the grant panel when the drop folder may not be written, else to the way choice. A drop
// the application handles is always reported to the source as a copy, so the source never deletes
// what it dragged.
class ArchiveDropTarget : public QObject {
public:
    explicit ArchiveDropTarget(ArchiveViewController* pane);

    // What a drag at its place is offered: a link, a copy, or nothing for a drag that carries no URL or
    // whose source allows no copy (it could not be told one).
    Qt::DropAction validateDrop(const QDropEvent* event) const;
    // The drop as the outline saw it; true when it was taken.
    bool acceptDrop(QDropEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What a drop at the point (in the viewport) goes on, and where the drop choice panel opens: a row;
    // between two top-level rows the row below the line; inside a folder between its rows that folder;
    // above the first row, below the last or off the rows the shown folder (the panel at the header
    // when off the rows).
    void dropPlace(const QPoint& at, TreeItemPtr& sTarget, QRect& rPopover) const;

    ArchiveViewController* m_pane;
};
