/*
 * Shows files in the desktop's file manager by sending one org.freedesktop.FileManager1 ShowItems
 * call per folder on the session bus. When the bus is not connected, or a call ends in error, the
 * folder is opened through xdg-open instead. firstPathPerFolder picks the paths for both routes,
 * so each folder is asked for once per call. The globalShowInFinder overloads keep only local
 * paths and pass them to the installed revealer.
 */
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
    // cleanPath runs first so a trailing slash names the folder itself: "/a/b/" becomes "/a/b",
    // whose parent is "/a".
    return QFileInfo(QDir::cleanPath(path)).absolutePath();
}

// The folder of each path, opened by the desktop's opener; a path whose folder could not be opened is
// told in the window.
void openFolders(const QStringList& paths, DesktopAct act)
{
    // The path named in the failure message is the first path given for that folder.
    for (const QString& path : firstPathPerFolder(paths))
        startQuietly(QStringLiteral("xdg-open"), {parentFolder(path)},
                     localizedString(QStringLiteral("msg.revealFailed")).arg(path), act);
}

// The default revealer holds no connection, so no bus is touched before the application exists.
DBusFileRevealer g_dbusRevealer;
Replaceable<FileRevealer> g_revealer{g_dbusRevealer};

}  // namespace

QStringList firstPathPerFolder(const QStringList& paths)
{
    QStringList folders;
    QStringList firsts;
    // This keeps the order of first appearance: {"/a/x", "/a/y", "/b/z"} gives {"/a/x", "/b/z"},
    // and an empty list gives an empty one.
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
    // Built on firstPathPerFolder, so both functions list the folders in the same order.
    for (const QString& path : firstPathPerFolder(paths))
        folders.append(parentFolder(path));
    return folders;
}

void DBusFileRevealer::revealFiles(const QStringList& paths, DesktopAct act)
{
    if (paths.isEmpty())
        return;
    // A bus given at construction wins; otherwise the session bus is fetched anew at each call.
    QDBusConnection bus = m_bus ? *m_bus : QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolders(paths, act);
        return;
    }
    for (const QString& path : firstPathPerFolder(paths)) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        // The arguments are the URI list and an empty startup id; FullyEncoded percent-encodes
        // spaces and other such characters in the file URI.
        call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [path, act](QDBusPendingCallWatcher* w) {
            // Only this path's folder falls back, so folders already shown open no second window.
            if (w->isError())
                openFolders({path}, act);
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

namespace {

void revealLocalFiles(const QList<QUrl>& urls, platform::DesktopAct act)
{
    QStringList paths;
    // Any URL that is not a local file is dropped; when none is left, no revealer is asked.
    for (const QUrl& url : urls)
        if (url.isLocalFile())
            paths << url.toLocalFile();
    if (!paths.isEmpty())
        platform::fileRevealer().revealFiles(paths, act);
}

}  // namespace

void globalShowInFinder(const QStringList& sFilePaths, platform::DesktopAct act)
{
    QList<QUrl> urls;
    for (const QString& path : sFilePaths)
        urls << QUrl::fromLocalFile(path);
    revealLocalFiles(urls, act);
}

void globalShowInFinder(const QList<QUrl>& sFileUrls)
{
    revealLocalFiles(sFileUrls, platform::DesktopAct::userAsked);
}
