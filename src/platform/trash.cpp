#include "platform/trash.h"

#include "platform/private_folders.h"
#include "platform/replaceable.h"
#include "posix/no_replace_rename.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Where an item goes: the Trash folder (holding files/ and info/) and, for the Trash of another file
// system, that file system's top folder, which the recorded path is relative to.
struct TrashPlace {
    QByteArray folder;
    QByteArray topdir;  // empty: the home Trash, whose recorded paths are absolute
};

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray parentOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// A folder of a file system's shared top folder: made owner-only when missing, and used only when it is
// a real folder of this user, never a link or another user's folder planted there.
bool ownFolder(const QByteArray& path)
{
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0)
        return false;
    if (S_ISDIR(info.st_mode) && info.st_uid == ::geteuid())
        return true;
    // Someone else's folder, or a link: this user may not use it.
    errno = EACCES;
    return false;
}

bool trashFolders(const QByteArray& folder, bool strict)
{
    for (const QByteArray& sub : {QByteArray(), QByteArrayLiteral("/files"), QByteArrayLiteral("/info")}) {
        const QByteArray path = folder + sub;
        if (strict) {
            if (!ownFolder(path))
                return false;
        } else if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
    }
    return true;
}

// The item's path with its folder's links resolved; the item itself stays as it is (a link is trashed as
// the link). Nothing when the folder cannot be resolved.
std::optional<QByteArray> realLocation(const QByteArray& item)
{
    const QByteArray folder = parentOf(item);
    char* resolved = ::realpath(folder.constData(), nullptr);
    if (!resolved)
        return std::nullopt;
    QByteArray real(resolved);
    std::free(resolved);
    if (!real.endsWith('/'))
        real += '/';
    return real + item.mid(item.lastIndexOf('/') + 1);
}

// The highest folder above the item that is still on the item's file system: where that file system
// is mounted.
QByteArray topFolderOf(const QByteArray& item, dev_t device)
{
    QByteArray top = item;
    while (top != "/") {
        const QByteArray up = parentOf(top);
        struct stat info {};
        if (::stat(up.constData(), &info) != 0 || info.st_dev != device)
            break;
        top = up;
    }
    return top;
}

// The home Trash when the item lies on its file system; else the Trash of the item's own file system:
// the administrator's $topdir/.Trash/$uid where that folder is sticky and no link, else
// $topdir/.Trash-$uid. Nothing when none can be used: an item is never copied across file systems.
std::optional<TrashPlace> trashPlaceFor(const QByteArray& item, dev_t device, QString* errorText)
{
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty() || !QDir::isAbsolutePath(dataHome)) {
        *errorText = QStringLiteral("no data folder for the Trash");
        return std::nullopt;
    }
    // The data folder is made before it is compared: it decides which file system the home Trash is on.
    if (!makePrivateFolders(dataHome, errorText))
        return std::nullopt;
    const QByteArray homeTrash = QFile::encodeName(QDir::cleanPath(dataHome)) + "/Trash";
    struct stat home {};
    if (::stat(homeTrash.constData(), &home) != 0 && ::stat(QFile::encodeName(dataHome).constData(), &home) != 0) {
        *errorText = QStringLiteral("cannot read %1: %2").arg(dataHome, systemError(errno));
        return std::nullopt;
    }
    if (home.st_dev == device) {
        if (!trashFolders(homeTrash, false)) {
            *errorText = QStringLiteral("cannot make the Trash in %1: %2").arg(dataHome, systemError(errno));
            return std::nullopt;
        }
        return TrashPlace{homeTrash, {}};
    }

    const QByteArray top = topFolderOf(item, device);
    const QByteArray base = top == "/" ? QByteArray() : top;
    const QByteArray uid = QByteArray::number(::geteuid());
    struct stat shared {};
    const QByteArray adminTrash = base + "/.Trash";
    if (::lstat(adminTrash.constData(), &shared) == 0 && S_ISDIR(shared.st_mode) && (shared.st_mode & S_ISVTX)
        && trashFolders(adminTrash + "/" + uid, true))
        return TrashPlace{adminTrash + "/" + uid, top};
    if (trashFolders(base + "/.Trash-" + uid, true))
        return TrashPlace{base + "/.Trash-" + uid, top};
    // A read-only file system, or a top folder the user may not write: why the Trash's own folder could
    // not be made there is why nothing moved.
    const int why = errno;
    *errorText = QStringLiteral("no Trash can be made on its file system, mounted at %1: %2")
                     .arg(QFile::decodeName(top), systemError(why));
    return std::nullopt;
}

// The info file's Path: the original location's bytes percent-encoded (everything but letters, digits,
// "-._~" and "/"), absolute for the home Trash, relative to the top folder for a file system's own.
QByteArray recordedPath(const QByteArray& item, const TrashPlace& place)
{
    QByteArray path = item;
    if (!place.topdir.isEmpty())
        path = place.topdir == "/" ? item.mid(1) : item.mid(place.topdir.size() + 1);
    return path.toPercentEncoding("/");
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

class FreedesktopTrash final : public Trash {
public:
    bool moveToTrash(const QString& path, QString* errorText) override
    {
        QString error;
        const bool moved = move(path, &error);
        if (!moved && errorText)
            *errorText = error;
        return moved;
    }

private:
    static bool move(const QString& path, QString* error)
    {
        const QString cleaned = QDir::cleanPath(path);
        const QByteArray item = QFile::encodeName(cleaned);
        if (!QDir::isAbsolutePath(cleaned) || cleaned == QLatin1String("/")) {
            *error = QStringLiteral("not an item's absolute path");
            return false;
        }
        struct stat info {};
        if (::lstat(item.constData(), &info) != 0) {
            *error = systemError(errno);
            return false;
        }
        // The top of the item's file system is looked for from where the item really lies: through a link
        // into another file system, the folders above the link belong to the first one.
        const std::optional<QByteArray> real = realLocation(item);
        if (!real) {
            *error = systemError(errno);
            return false;
        }
        const std::optional<TrashPlace> place = trashPlaceFor(*real, info.st_dev, error);
        if (!place)
            return false;

        const QByteArray record = "[Trash Info]\nPath=" + recordedPath(*real, *place) + "\nDeletionDate="
                                  + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toLatin1()
                                  + "\n";
        // The info file is made first and exclusively: it claims the name, so two moves never share one.
        QString name = cleaned.section(QLatin1Char('/'), -1);
        for (int attempt = 1; attempt < 100000; ++attempt) {
            const QByteArray trashName =
                QFile::encodeName(attempt == 1 ? name : QStringLiteral("%1.%2").arg(name).arg(attempt));
            const QByteArray infoPath = place->folder + "/info/" + trashName + ".trashinfo";
            const int fd = ::open(infoPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0 && errno == EEXIST)
                continue;
            if (fd < 0 && errno == ENAMETOOLONG && name.size() > 16) {
                // A name near the limit has no room for ".trashinfo": a shorter one is kept in the Trash;
                // the recorded path still gives the whole name back.
                name.chop(16);
                attempt = 0;
                continue;
            }
            if (fd < 0) {
                *error = systemError(errno);
                return false;
            }
            const bool written = writeAll(fd, record);
            const int writeError = errno;
            if (::close(fd) != 0 || !written) {
                *error = systemError(written ? errno : writeError);
                ::unlink(infoPath.constData());
                return false;
            }
            const QByteArray target = place->folder + "/files/" + trashName;
            const int renamed = posix::renameNoReplace(item.constData(), target.constData());
            if (renamed == 0)
                return true;
            ::unlink(infoPath.constData());
            // A file left in files/ without its info keeps its name; the next one is tried.
            if (renamed == EEXIST)
                continue;
            *error = systemError(renamed);
            return false;
        }
        *error = QStringLiteral("no free name in the Trash");
        return false;
    }
};

FreedesktopTrash g_freedesktopTrash;
Replaceable<Trash> g_trash{g_freedesktopTrash};

}  // namespace

Trash& trash()
{
    return g_trash.get();
}

void setTrash(Trash* replacement)
{
    g_trash.replace(replacement);
}

}  // namespace platform
