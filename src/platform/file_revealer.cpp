#include "platform/file_revealer.h"

#include "model/strings.h"
#include "platform/desktop_launch.h"
#include "platform/replaceable.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace platform {
namespace {

QString parentFolder(const QString& path)
{
    return QFileInfo(QDir::cleanPath(path)).absolutePath();
}

// The folder of each path, opened by the desktop's opener; a path whose folder could not be opened is
// told in the window.
void openFolders(const QStringList& paths)
{
    for (const QString& path : firstPathPerFolder(paths))
        startQuietly(QStringLiteral("xdg-open"), {parentFolder(path)},
                     localizedString(QStringLiteral("msg.revealFailed")).arg(path));
}

DBusFileRevealer g_dbusRevealer;
Replaceable<FileRevealer> g_revealer{g_dbusRevealer};

}  // namespace

QStringList firstPathPerFolder(const QStringList& paths)
{
    QStringList folders;
    QStringList firsts;
    for (const QString& path : paths) {
        const QString folder = parentFolder(path);
        if (!folders.contains(folder)) {
            folders.append(folder);
            firsts.append(path);
        }
    }
    return firsts;
}

QStringList distinctParentFolders(const QStringList& paths)
{
    QStringList folders;
    for (const QString& path : firstPathPerFolder(paths))
        folders.append(parentFolder(path));
    return folders;
}

void DBusFileRevealer::revealFiles(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    QDBusConnection bus = m_bus ? *m_bus : QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolders(paths);
        return;
    }
    for (const QString& path : firstPathPerFolder(paths)) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [path](QDBusPendingCallWatcher* w) {
            if (w->isError())
                openFolders({path});
            w->deleteLater();
        });
    }
}

FileRevealer& fileRevealer()
{
    return g_revealer.get();
}

void setFileRevealer(FileRevealer* replacement)
{
    g_revealer.replace(replacement);
}

}  // namespace platform

void globalShowInFinder(const QStringList& sFilePaths)
{
    QList<QUrl> urls;
    for (const QString& path : sFilePaths)
        urls << QUrl::fromLocalFile(path);
    globalShowInFinder(urls);
}

void globalShowInFinder(const QList<QUrl>& sFileUrls)
{
    QStringList paths;
    for (const QUrl& url : sFileUrls)
        if (url.isLocalFile())
            paths << url.toLocalFile();
    if (!paths.isEmpty())
        platform::fileRevealer().revealFiles(paths);
}
