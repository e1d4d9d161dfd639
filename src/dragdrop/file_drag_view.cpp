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

bool FileDragView::acceptAsCopy(QDropEvent* event)
{
    if (!(event->possibleActions() & Qt::CopyAction) || droppedFilePaths(event->mimeData()).isEmpty()) {
        event->ignore();
        return false;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

void FileDragView::dragEnterEvent(QDragEnterEvent* event)
{
    acceptAsCopy(event);
}

void FileDragView::dragMoveEvent(QDragMoveEvent* event)
{
    acceptAsCopy(event);
}

void FileDragView::dropEvent(QDropEvent* event)
{
    if (acceptAsCopy(event))
        emit filesDropped(droppedFilePaths(event->mimeData()));
}
