#pragma once

#include <QStringList>
#include <QWidget>

class QDropEvent;
class QMimeData;

// The drop zone of the empty pane. It takes local files dropped on it as file URLs
// (PasteboardType::safeFileURL) and hands on their paths in the order of the drag. A copy is offered
// when the source allows one, else a link; a source that offers only a move is refused, since it would
// take the drop for that move. A drag that carries anything else (no URL under that type, a URL that is
// not a local file) is refused: read as local paths such URLs would name the wrong files. It draws
// nothing: what lies on it, like the pane's placeholder, passes drops on to it.
class FileDragView : public QWidget {
    Q_OBJECT
public:
    explicit FileDragView(QWidget* parent = nullptr);

    // The absolute local paths that a drag carries under the pasteboard type, in its order; empty when it
    // carries no URL under it, or any URL that is not a file on this computer.
    static QStringList droppedFilePaths(const QMimeData* data, const QString& type);

signals:
    void filesDropped(const QStringList& sFilePaths);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Accepts the event when the drag carries local files, as a copy when the source allows one, else as
    // a link, and gives their paths; ignores it otherwise and gives none.
    static QStringList offerDrop(QDropEvent* event);
};
