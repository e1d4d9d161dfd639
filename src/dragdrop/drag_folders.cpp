#include "dragdrop/drag_folders.h"

#include "operations/scratch_room.h"
#include "platform/private_folders.h"
#include "services/file_removal.h"
#include "services/free_names.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace drag_folders {
namespace {

struct Folder {
    QString path;
    qint64 releasedAt = -1;  // on the run's clock; -1 while the drag still needs it
    bool lent = false;       // handed out to a program that may read it at any time (see lend)
};

// The list is the GUI thread's, but a copy short of room sweeps it from the engine worker (see
// scratch_room.h): every look at it holds the lock, and folders are removed after it is let go.
std::mutex g_foldersMutex;

QList<Folder>& folders()
{
    static QList<Folder> list;
    return list;
}

const QElapsedTimer& clock()
{
    static const QElapsedTimer timer = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return timer;
}

std::atomic<int> g_graceSeconds{60};
// After this many grace periods a timer tidies up even when no further drag comes.
constexpr int kTimerGraces = 10;

const QRegularExpression& folderName()
{
    static const QRegularExpression pattern(QStringLiteral("^drag-(\\d+)-[A-Za-z0-9]{6}$"));
    return pattern;
}

// A plain folder (not a link) of this user.
bool isOwnPlainFolder(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode)
           && info.st_uid == ::getuid();
}

// Removes a drag folder: only a folder directly in the drag root with a drag folder's name. The removal
// never follows a link out of it, and takes an archive's folders at any depth: it holds one folder open at
// a time and names each entry within its folder, where QDir::removeRecursively builds whole paths, which
// the system refuses beyond 4,096 bytes (some 2,000 levels), and leaves such a folder in the cache.
bool removeFolder(const QString& path)
{
    const QString dragRoot = root();
    const QString clean = QDir::cleanPath(path);
    if (dragRoot.isEmpty() || QDir::cleanPath(clean + QStringLiteral("/..")) + u'/' != dragRoot)
        return false;
    if (!folderName().match(clean.mid(dragRoot.size())).hasMatch() || !isOwnPlainFolder(clean))
        return false;
    return globalDeleteFileOrDirectory(clean);
}

void removeWhere(const std::function<bool(const Folder&)>& condition)
{
    QStringList gone;
    {
        const std::lock_guard lock(g_foldersMutex);
        QList<Folder>& list = folders();
        for (qsizetype i = list.size() - 1; i >= 0; --i) {
            if (!condition(list[i]))
                continue;
            gone << list[i].path;
            list.removeAt(i);
        }
    }
    for (const QString& path : gone)
        removeFolder(path);
}

}  // namespace

QString root()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (cache.isEmpty() || !QDir::isAbsolutePath(cache))
        return {};
    const QString path = QDir::cleanPath(cache + QStringLiteral("/drags"));
    if (!platform::makePrivateFolders(path, nullptr) || !isOwnPlainFolder(path))
        return {};
    // Only the user may look into what is dragged.
    ::chmod(QFile::encodeName(path).constData(), 0700);
    return path + u'/';
}

QString create()
{
    const QString dragRoot = root();
    if (dragRoot.isEmpty())
        return {};
    // mkdtemp makes a new folder of mode 0700 that nobody else can have prepared.
    QByteArray templ = QFile::encodeName(dragRoot + QStringLiteral("drag-%1-XXXXXX").arg(::getpid()));
    if (!::mkdtemp(templ.data()))
        return {};
    const QString path = QFile::decodeName(templ);
    {
        const std::lock_guard lock(g_foldersMutex);
        folders().append({path, -1});
    }
    // A drag's folder whose receiver has had its time gives way to a copy that needs the room, at once
    // rather than at the next drag or the timer; so does a lent one, which nothing else removes.
    static const bool sweeping = (addScratchRoomSweeper([] { sweepForRoom(); }), true);
    Q_UNUSED(sweeping);
    return path;
}

QStringList linkCopies(const QString& folder, const QStringList& files)
{
    QStringList made;
    for (const QString& file : files) {
        const QString link = globalGenerateOnlyOnePath(folder, QFileInfo(file).fileName());
        if (link.isEmpty() || ::link(QFile::encodeName(file).constData(), QFile::encodeName(link).constData()) != 0) {
            for (const QString& path : made)
                QFile::remove(path);
            return {};
        }
        made << link;
    }
    return made;
}

void release(const QString& folder)
{
    {
        const std::lock_guard lock(g_foldersMutex);
        for (Folder& entry : folders())
            if (entry.path == folder && (entry.releasedAt < 0 || entry.lent)) {
                entry.releasedAt = clock().elapsed();
                entry.lent = false;
            }
    }
    static QTimer* timer = [] {
        auto* t = new QTimer;
        t->setSingleShot(true);
        QObject::connect(t, &QTimer::timeout, [] { sweep(); });
        return t;
    }();
    timer->start(g_graceSeconds.load() * 1000 * kTimerGraces);
}

void lend(const QString& folder)
{
    const std::lock_guard lock(g_foldersMutex);
    for (Folder& entry : folders())
        if (entry.path == folder && entry.releasedAt < 0) {
            entry.releasedAt = clock().elapsed();
            entry.lent = true;
        }
}

void discard(const QString& folder)
{
    removeWhere([&](const Folder& entry) { return entry.path == folder; });
}

void sweep()
{
    const qint64 now = clock().elapsed();
    removeWhere([&](const Folder& entry) {
        return !entry.lent && entry.releasedAt >= 0 && now - entry.releasedAt >= qint64(g_graceSeconds.load()) * 1000;
    });
}

void sweepForRoom()
{
    const qint64 now = clock().elapsed();
    removeWhere([&](const Folder& entry) {
        return entry.releasedAt >= 0 && now - entry.releasedAt >= qint64(g_graceSeconds.load()) * 1000;
    });
}

void removeAll()
{
    removeWhere([](const Folder&) { return true; });
}

void removeStale()
{
    const QString dragRoot = root();
    if (dragRoot.isEmpty())
        return;
    const QStringList names = QDir(dragRoot).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString& name : names) {
        const QRegularExpressionMatch match = folderName().match(name);
        if (!match.hasMatch())
            continue;
        bool ok = false;
        const qint64 pid = match.captured(1).toLongLong(&ok);
        if (!ok || pid <= 0 || pid > std::numeric_limits<pid_t>::max() || pid_t(pid) == ::getpid())
            continue;
        // A process that still runs (or runs for another user) keeps its folders.
        if (::kill(pid_t(pid), 0) == 0 || errno == EPERM)
            continue;
        removeFolder(dragRoot + name);
    }
}

void setGraceSeconds(int seconds)
{
    g_graceSeconds.store(seconds);
}

}  // namespace drag_folders
