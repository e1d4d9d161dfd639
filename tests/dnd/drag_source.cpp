// A drag source for the drag-and-drop end-to-end test: a plain window that starts a drag of the local
// files named on its command line when the left button is pressed in it and the pointer moves, as a
// file manager's folder window would. Run under a real X server; the test script drives the pointer.
// Copy and move are both offered, so the script sees which one the receiver answers. It prints, one
// per line on stdout:
//   READY x y w h       once the window is on screen (its frame in screen coordinates);
//   STARTED             when the drag begins;
//   RESULT <action>     when it ends: the receiver's answer, as a Qt::DropAction number (0: none).
//
//   drag_source X Y W H FILE...

#include "peer_report.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

class DragSource : public QWidget {
public:
    explicit DragSource(const QStringList& files) : m_files(files) { setWindowTitle(QStringLiteral("Drag source")); }

protected:
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        announceShown(this);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        m_armed = event->button() == Qt::LeftButton;
        m_pressAt = event->position().toPoint();
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!m_armed || (event->position().toPoint() - m_pressAt).manhattanLength() < QApplication::startDragDistance())
            return;
        m_armed = false;
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (const QString& file : m_files)
            urls << QUrl::fromLocalFile(file);
        data->setUrls(urls);
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        say(QStringLiteral("STARTED"));
        const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
        say(QStringLiteral("RESULT %1").arg(int(action)));
    }

private:
    QStringList m_files;
    QPoint m_pressAt;
    bool m_armed = false;
};

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 6) {
        std::fputs("usage: drag_source X Y W H FILE...\n", stderr);
        return 2;
    }
    DragSource window(args.mid(5));
    window.setGeometry(args[1].toInt(), args[2].toInt(), args[3].toInt(), args[4].toInt());
    window.show();
    return QApplication::exec();
}
