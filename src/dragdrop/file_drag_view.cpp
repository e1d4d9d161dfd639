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

QStringList FileDragView::offerDrop(QDropEvent* event)
{
    // The files stay where they are: they only become the pane's list, so the source is told a copy, or
    // a link where it offers no copy. A source that offers only a move is refused: under X it reads a
    // drop taken without an action as the action last offered, that move, and may then delete the files
    // the list names.
    const Qt::DropActions actions = event->possibleActions();
    const QStringList paths = (actions & (Qt::CopyAction | Qt::LinkAction))
                                  ? droppedFilePaths(event->mimeData(), PasteboardType::safeFileURL())
                                  : QStringList();
    if (paths.isEmpty()) {
        event->ignore();
        return {};
    }
    event->setDropAction(actions.testFlag(Qt::CopyAction) ? Qt::CopyAction : Qt::LinkAction);
    event->accept();
    return paths;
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
    // The list is read once: from another program every read is a transfer through the X server.
    const QStringList paths = offerDrop(event);
    if (!paths.isEmpty())
        emit filesDropped(paths);
}
