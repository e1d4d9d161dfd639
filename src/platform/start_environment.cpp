#include "platform/start_environment.h"

#include "platform/private_folders.h"
#include "platform/single_instance.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace platform {

QString accountHomeFolder()
{
    // getpwuid_r: the static buffer of getpwuid may be shared with other threads' look-ups.
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    QByteArray buffer(size > 0 ? int(size) : 16384, '\0');
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), size_t(buffer.size()), &found) != 0 || !found
        || !found->pw_dir || found->pw_dir[0] != '/')
        return {};
    return QDir::cleanPath(QFile::decodeName(found->pw_dir));
}

namespace {

// The runtime folder settleStartEnvironment chose; empty where the environment named one.
QString g_settledRuntimeFolder;

}  // namespace

void settleStartEnvironment()
{
    g_settledRuntimeFolder.clear();
    if (!qgetenv("HOME").startsWith('/')) {
        const QString home = accountHomeFolder();
        if (!home.isEmpty())
            ::setenv("HOME", QFile::encodeName(home).constData(), 1);
    }
    if (!isUsableRuntimeFolder(qgetenv("XDG_RUNTIME_DIR"))) {
        // Without a runtime folder the channel lives in a private folder of the cache: Qt is given the
        // same one, which it checks is ours and closed to others as it checks any runtime folder. One
        // that is named but missing, open to others or not ours counts as none: Qt would warn about it
        // and make its own in the shared /tmp.
        const QString socket = singleInstanceSocketPath();
        if (!socket.isEmpty()) {
            // A Wayland display named relative to the folder named before stays where it is.
            const QByteArray named = qgetenv("XDG_RUNTIME_DIR");
            const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
            if (!wayland.isEmpty() && !wayland.startsWith('/') && named.startsWith('/'))
                ::setenv("WAYLAND_DISPLAY", (named + '/' + wayland).constData(), 1);
            g_settledRuntimeFolder = QFileInfo(socket).path();
            ::setenv("XDG_RUNTIME_DIR", QFile::encodeName(g_settledRuntimeFolder).constData(), 1);
        }
    }
}

void makeSettledRuntimeFolder()
{
    if (!g_settledRuntimeFolder.isEmpty() && !QFileInfo::exists(g_settledRuntimeFolder))
        makePrivateFolders(g_settledRuntimeFolder, nullptr);
}

}  // namespace platform
