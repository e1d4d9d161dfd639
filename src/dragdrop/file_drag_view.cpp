#include "dragdrop/file_drag_view.h"

#include "dragdrop/drag_out_data.h"

#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

FileDragView::FileDragView(QWidget* parent) : QWidget(parent)
{
    setAcceptDrops(true);
}

QStringList FileDragView::droppedFilePaths(const QMimeData* data)
{
    // A drag of this application whose files are made only at the drop carries no files to take yet;
    // reading it would make them while the pointer merely passes over.
    if (!data || globalIsPromisedDragData(data) || !data->hasUrls())
        return {};
    QStringList paths;
    for (QUrl url : data->urls()) {
        // A file URL naming another host would read as a path on this one ("//host/path" is "/host/path").
        if (!url.isLocalFile())
            return {};
        if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
            url.setHost({});
        if (!url.host().isEmpty())
            return {};
        const QString path = url.toLocalFile();
        if (!QDir::isAbsolutePath(path))
            return {};
        paths.append(path);
    }
    return paths;
}

bool FileDragView::offerDrop(QDropEvent* event)
{
    if (droppedFilePaths(event->mimeData()).isEmpty()) {
        event->ignore();
        return false;
    }
    event->setDropAction(event->possibleActions().testFlag(Qt::CopyAction) ? Qt::CopyAction : event->proposedAction());
    event->accept();
    return true;
}

void FileDragView::dragEnterEvent(QDragEnterEvent* event)
{
    offerDrop(event);
}

void FileDragView::dragMoveEvent(QDragMoveEvent* event)
{
    offerDrop(event);
}

void FileDragView::dropEvent(QDropEvent* event)
{
    if (!offerDrop(event))
        return;
    // The files stay where they are: they only become the pane's list. A source that offered no copy is
    // told a link where it allows one, else that the drop was taken with no action of ours, never a move
    // that did not happen. (Under X a Qt source reads a drop taken without an action as the action last
    // offered while the drag moved, which for a source that offers only a move is that move; the files
    // are not touched here either way.)
    if (!event->possibleActions().testFlag(Qt::CopyAction))
        event->setDropAction(event->possibleActions().testFlag(Qt::LinkAction) ? Qt::LinkAction : Qt::IgnoreAction);
    emit filesDropped(droppedFilePaths(event->mimeData()));
}
