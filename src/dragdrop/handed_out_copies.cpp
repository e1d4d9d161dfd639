#include "dragdrop/handed_out_copies.h"

#include "dragdrop/drag_folders.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QList>
#include <QMimeData>
#include <QPointer>

#include <sys/stat.h>
#include <unistd.h>

namespace handed_out {
namespace {

// A held file on the clipboard: while the clipboard's data is still the object this program put there.
struct ClipboardHold {
    QPointer<const QMimeData> data;
    QString folder;
};

QList<ClipboardHold>& clipboardHolds()
{
    static QList<ClipboardHold> list;
    return list;
}

// Replaced by this program, the data is deleted; taken by another program, the clipboard answers with
// an object of its own. Either way only pointers are compared: reading another program's clipboard
// would wait for that program.
void letGoOfReplaced()
{
    const QMimeData* now = QGuiApplication::clipboard()->mimeData();
    QList<ClipboardHold>& holds = clipboardHolds();
    for (qsizetype i = holds.size() - 1; i >= 0; --i) {
        if (holds[i].data && holds[i].data == now)
            continue;
        drag_folders::release(holds[i].folder);
        holds.removeAt(i);
    }
}

}  // namespace

QString hold(const QString& strFile)
{
    const QByteArray file = QFile::encodeName(strFile);
    struct stat info {};
    if (::lstat(file.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    const QString folder = drag_folders::create();
    if (folder.isEmpty())
        return {};
    // A link, not a copy: nothing is written, however large the file, and the file stays whole when its
    // original name goes. The drag root and the copies share the cache, so the link does not cross devices.
    const QString held = folder + u'/' + QFileInfo(strFile).fileName();
    if (::link(file.constData(), QFile::encodeName(held).constData()) != 0) {
        drag_folders::discard(folder);
        return {};
    }
    drag_folders::lend(folder);
    return held;
}

void drop(const QString& strHeld)
{
    drag_folders::discard(QFileInfo(strHeld).path());
}

void letGoWithClipboard(const QString& strHeld)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    static const bool watching = [clipboard] {
        QObject::connect(clipboard, &QClipboard::dataChanged, qApp, &letGoOfReplaced);
        return true;
    }();
    Q_UNUSED(watching);
    clipboardHolds().append({clipboard->mimeData(), QFileInfo(strHeld).path()});
    // Not on the clipboard after all (it refused the data): let go at once.
    letGoOfReplaced();
}

}  // namespace handed_out
