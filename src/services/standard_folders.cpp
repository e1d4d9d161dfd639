/*
 * Finds the user's standard folders, with home-based fallbacks, and makes the per-run scratch
 * folder. globalGetTemporaryPath creates that folder once under g_scratchMutex, keeps it in
 * g_scratchRoot and registers removeScratchRoot with atexit, which removes it at a normal exit.
 */
#include "services/standard_folders.h"

#include "platform/private_folders.h"
#include "platform/start_environment.h"
#include "services/file_system_calls.h"
#include "services/run_leftovers.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

using namespace services;

namespace {

QMutex g_scratchMutex;
QString g_scratchRoot;  // with its trailing "/"; guarded by g_scratchMutex

void removeScratchRoot()
{
    const QMutexLocker lock(&g_scratchMutex);
    // Empty when no scratch folder was made, so nothing is removed then.
    if (!g_scratchRoot.isEmpty())
        fs::removeItem(g_scratchRoot);
}

}  // namespace

QString globalGetUserDownloadsPath()
{
    const QString path = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (!path.isEmpty())
        return path;
    // Without an XDG answer the path is built from Qt's home, e.g. /home/u/Downloads; its
    // existence is not checked.
    return QDir::homePath() + QStringLiteral("/Downloads");
}

QString globalGetUserDatabaseHomePath()
{
    return platform::accountHomeFolder();
}

QString globalGetUserHomePath()
{
    const QString env = qEnvironmentVariable("HOME");
    // Only an absolute $HOME is used; a relative one falls through to the password database, and
    // Qt's home is the last resort.
    if (!env.isEmpty() && QDir::isAbsolutePath(env))
        return QDir::cleanPath(env);
    const QString recorded = globalGetUserDatabaseHomePath();
    return recorded.isEmpty() ? QDir::homePath() : recorded;
}

namespace {

QString userFolder(QStandardPaths::StandardLocation location, const QString& name)
{
    const QString path = QStandardPaths::writableLocation(location);
    if (!path.isEmpty())
        return path;
    return QDir(globalGetUserHomePath()).filePath(name);
}

}  // namespace

QString globalGetUserDesktopPath()
{
    return userFolder(QStandardPaths::DesktopLocation, QStringLiteral("Desktop"));
}

QString globalGetUserDocumentsPath()
{
    return userFolder(QStandardPaths::DocumentsLocation, QStringLiteral("Documents"));
}

QString globalGetHomePath()
{
    return QDir::homePath();
}

QString globalGetDesktopPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString globalGetDownloadsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

QString globalGetTemporaryPath()
{
    const QMutexLocker lock(&g_scratchMutex);
    // Later calls return the same folder; the lock makes concurrent first calls create only one.
    if (!g_scratchRoot.isEmpty())
        return g_scratchRoot;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (cache.isEmpty() || !QDir::isAbsolutePath(cache)) {
        fs::printLine(QStringLiteral("No cache folder for scratch files"));
        return QString();
    }
    QString error;
    // platform::makePrivateFolders reports a failure through error, which is printed.
    if (!platform::makePrivateFolders(cache, &error)) {
        fs::printLine(error);
        return QString();
    }
    // mkdtemp makes a new folder of mode 0700 that nobody else can have prepared. Its name carries the
    // run's process id, so that a later start can tell whether it was left by a run that ended.
    QByteArray templ = run_leftovers::scratchFolderTemplate(cache);
    if (!::mkdtemp(templ.data())) {
        fs::printLine(QStringLiteral("Cannot create a scratch folder in %1: %2").arg(cache, fs::errorText(errno)));
        return QString();
    }
    // The static initialiser runs once, so removeScratchRoot is registered only on the first
    // successful creation.
    static const bool registered = std::atexit(removeScratchRoot) == 0;
    Q_UNUSED(registered);
    g_scratchRoot = QFile::decodeName(templ) + QLatin1Char('/');
    return g_scratchRoot;
}
