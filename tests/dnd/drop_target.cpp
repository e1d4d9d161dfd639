// A drop target for the drag-and-drop end-to-end test: a plain window that takes drags of file URLs,
// as a file manager's folder window would. Run under a real X server; the test script drives the
// pointer. It prints, one per line on stdout:
//   READY x y w h       once the window is on screen (its frame in screen coordinates), and
//   HIGHLIGHT r g b     the style's selection colour, which the script uses to find selected rows;
//   ENTER <formats>     when a drag enters;
//   LEFT                when it leaves without a drop (the lower half of the window refuses drops);
//   URL <url>           for each URL of a drop, read from its text/uri-list;
//   FILE <path> <sha256>, DIR <path> or MISSING <path>
//                       for everything found at and below each local URL at the moment of the drop,
//                       as a receiver that copies the files at once sees them;
//   DROPPED <n>         after the n URLs of a drop.
//
//   drop_target X Y W H

#include "peer_report.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QPalette>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

QString sha256Of(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unreadable");
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}

void reportPath(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || !info.exists()) {
        say(QStringLiteral("MISSING ") + path);
    } else if (info.isDir()) {
        say(QStringLiteral("DIR ") + path);
    } else {
        say(QStringLiteral("FILE ") + path + QLatin1Char(' ') + sha256Of(path));
    }
}

class DropTarget : public QWidget {
public:
    DropTarget()
    {
        setAcceptDrops(true);
        setWindowTitle(QStringLiteral("Drop target"));
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        const QColor c = palette().color(QPalette::Active, QPalette::Highlight);
        say(QStringLiteral("HIGHLIGHT %1 %2 %3").arg(c.red()).arg(c.green()).arg(c.blue()));
        announceShown(this);
    }

    void dragEnterEvent(QDragEnterEvent* event) override
    {
        say(QStringLiteral("ENTER ") + event->mimeData()->formats().join(QLatin1Char(',')));
        if (event->mimeData()->hasUrls())
            event->acceptProposedAction();
    }

    // The lower half refuses drops, as a read-only folder would: a source must not make its files
    // for a drag that ends there.
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        if (event->position().y() < height() / 2)
            event->acceptProposedAction();
        else
            event->ignore();
    }

    void dragLeaveEvent(QDragLeaveEvent* event) override
    {
        QWidget::dragLeaveEvent(event);
        say(QStringLiteral("LEFT"));
    }

    void dropEvent(QDropEvent* event) override
    {
        // Asking for the URLs is what makes a lazy source produce its files.
        const QList<QUrl> urls = event->mimeData()->urls();
        for (const QUrl& url : urls) {
            say(QStringLiteral("URL ") + QString::fromUtf8(url.toEncoded()));
            if (!url.isLocalFile())
                continue;
            const QString path = url.toLocalFile();
            reportPath(path);
            if (QFileInfo(path).isDir()) {
                QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                QDirIterator::Subdirectories);
                while (it.hasNext())
                    reportPath(it.next());
            }
        }
        event->setDropAction(Qt::CopyAction);
        event->accept();
        say(QStringLiteral("DROPPED %1").arg(urls.size()));
    }
};

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() != 5) {
        std::fputs("usage: drop_target X Y W H\n", stderr);
        return 2;
    }
    DropTarget window;
    window.setGeometry(args[1].toInt(), args[2].toInt(), args[3].toInt(), args[4].toInt());
    window.show();
    return QApplication::exec();
}
