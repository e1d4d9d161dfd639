#pragma once

#include "platform/desktop_launch.h"

#include <QDBusConnection>
#include <QList>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace platform {

// Shows files in the desktop's file manager with the files selected.
class FileRevealer {
public:
    virtual ~FileRevealer() = default;
    // GUI thread. Nothing for an empty list. `act`: whose wish it is, which decides how a reveal that
    // no program could do is told.
    virtual void revealFiles(const QStringList& paths, DesktopAct act = DesktopAct::userAsked) = 0;
};

// Through org.freedesktop.FileManager1.ShowItems on the session bus, one request per folder with the
// first path of that folder: file managers open a window for every path a request names (Nemo does,
// even for paths of one folder), and the user wants one window on each folder. When no file manager
// answers there, each distinct parent folder is opened instead (nothing selected).
class DBusFileRevealer final : public FileRevealer {
public:
    // Without a connection the session bus is taken at each call (never before the application exists).
    DBusFileRevealer() = default;
    explicit DBusFileRevealer(QDBusConnection bus) : m_bus(std::move(bus)) {}
    void revealFiles(const QStringList& paths, DesktopAct act = DesktopAct::userAsked) override;

private:
    std::optional<QDBusConnection> m_bus;
};

// The parent folders of the paths, each once, in the order of first appearance.
QStringList distinctParentFolders(const QStringList& paths);
// The first path in each of those folders, in the same order.
QStringList firstPathPerFolder(const QStringList& paths);

FileRevealer& fileRevealer();
// Installs a replacement (tests); nullptr restores the D-Bus revealer. The caller keeps ownership.
void setFileRevealer(FileRevealer* replacement);

}  // namespace platform

// Reveals the files in the file manager, selected; nothing for an empty list. GUI thread.
void globalShowInFinder(const QStringList& sFilePaths, platform::DesktopAct act = platform::DesktopAct::userAsked);
// The same for file URLs; a URL of no local file names nothing the file manager could show.
void globalShowInFinder(const QList<QUrl>& sFileUrls);
