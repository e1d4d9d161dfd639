#include "dragdrop/file_drag_view.h"

#include "dragdrop/drag_out_data.h"
#include "services/pasteboard_types.h"

#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

FileDragView::FileDragView(QWidget* parent) : QWidget(parent)
{
    setAcceptDrops(true);
}

QStringList FileDragView::droppedFilePaths(const QMimeData* data, const QString& type)
{
    // A drag of this application whose files are made only at the drop carries no files to take yet;
    // reading it would make them while the pointer merely passes over.
    if (!data || globalIsPromisedDragData(data))
        return {};
    QStringList paths;
    for (QUrl url : PasteboardType::readUrls(data, type)) {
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
    // The files stay where they are: they only become the pane's list, so the source is told a copy, or
    // a link where it offers no copy. A source that offers only a move is refused: under X it reads a
    // drop taken without an action as the action last offered, that move, and may then delete the files
    // the list names.
    const Qt::DropActions actions = event->possibleActions();
    if (droppedFilePaths(event->mimeData(), PasteboardType::safeFileURL()).isEmpty()
        || !(actions & (Qt::CopyAction | Qt::LinkAction))) {
        event->ignore();
        return false;
    }
    event->setDropAction(actions.testFlag(Qt::CopyAction) ? Qt::CopyAction : Qt::LinkAction);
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
    emit filesDropped(droppedFilePaths(event->mimeData(), PasteboardType::safeFileURL()));
}
