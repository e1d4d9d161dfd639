/*
 * Records what each run makes, so that a later start can remove what ended runs left behind.
 * Scratch folders carry the process id in their name. Staging folders are listed, percent-encoded
 * one per line, in a note named by the process id in the cache's staging-notes folder.
 * makeStagingFolder notes a folder before making it and takes the line back when mkdir fails,
 * forgetOwnNotes deletes the note at a clean end, and sweepEndedRuns removes what ended processes
 * noted. g_notesMutex keeps these note accesses apart within the process.
 */
#include "services/run_leftovers.h"

#include "platform/private_folders.h"
#include "posix/creation_mask.h"
#include "services/file_system_calls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace run_leftovers {
namespace {

QMutex g_notesMutex;

QString cacheFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // An empty or relative location gives an empty text, which callers take as no place for
    // scratch folders or notes.
    return cache.isEmpty() || !QDir::isAbsolutePath(cache) ? QString() : QDir::cleanPath(cache);
}

QString notesFolder()
{
    const QString cache = cacheFolder();
    return cache.isEmpty() ? QString() : cache + QStringLiteral("/staging-notes");
}

QString ownNotePath()
{
    const QString folder = notesFolder();
    return folder.isEmpty() ? QString() : folder + u'/' + QString::number(::getpid());
}

// A process id read from a name; 0 when the text is none or names this run.
pid_t otherPid(const QString& text)
{
    bool ok = false;
    const qint64 pid = text.toLongLong(&ok);
    // Non-numbers, zero, negatives and ids beyond pid_t are refused, so kill never gets 0 or a
    // negative id, which would address a process group; this run's own id is refused so that it
    // never sweeps itself.
    if (!ok || pid <= 0 || pid > std::numeric_limits<pid_t>::max() || pid_t(pid) == ::getpid())
        return 0;
    return pid_t(pid);
}

// A process that still runs (or runs for another user) keeps what it made.
bool hasEnded(pid_t pid)
{
    // Signal 0 only tests existence; EPERM means the process lives under another user, so only
    // ESRCH counts as ended.
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

bool isOwnPlainFolder(const QString& path)
{
    struct stat info {};
    // lstat does not follow links, so a link to a folder fails S_ISDIR; the owner must also be the
    // real user id.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode)
           && info.st_uid == ::getuid();
}

void removeFolder(const QString& path)
{
    if (isOwnPlainFolder(path))
        services::fs::removeItem(path);
}

void sweepScratchFolders(const QString& cache)
{
    // Group 1 is the pid: "scratch-4242-a1B2c3" gives 4242.
    static const QRegularExpression name(QStringLiteral("^scratch-(\\d+)-[A-Za-z0-9]{6}$"));
    const QStringList entries = QDir(cache).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString& entry : entries) {
        const QRegularExpressionMatch match = name.match(entry);
        if (!match.hasMatch())
            continue;
        const pid_t pid = otherPid(match.captured(1));
        if (pid != 0 && hasEnded(pid))
            removeFolder(cache + u'/' + entry);
    }
}

void sweepStagingNotes(const QString& folder)
{
    static const QRegularExpression stagingName(QStringLiteral("^\\.brambole-(extract|compress)-[A-Za-z0-9]{6}$"));
    const QStringList notes = QDir(folder).entryList(QDir::Files | QDir::NoSymLinks);
    for (const QString& note : notes) {
        const pid_t pid = otherPid(note);
        // Notes of this run, of live runs or with non-numeric names stay; an ended run's note is
        // removed below even when it cannot be opened.
        if (pid == 0 || !hasEnded(pid))
            continue;
        QFile file(folder + u'/' + note);
        if (file.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> lines = file.readAll().split('\n');
            for (const QByteArray& line : lines) {
                if (line.isEmpty())
                    continue;
                const QString path = QFile::decodeName(QByteArray::fromPercentEncoding(line));
                // Only what the note can have named: a staging folder by its full, clean path.
                if (QDir::isAbsolutePath(path) && QDir::cleanPath(path) == path
                    && stagingName.match(path.section(u'/', -1)).hasMatch())
                    removeFolder(path);
            }
            file.close();
        }
        file.remove();
    }
}

// Six letters or digits, as mkdtemp would choose them.
QString randomSuffix()
{
    // sizeof counts the closing zero, hence the - 1: indices 0 to 61.
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString suffix;
    for (int i = 0; i < 6; ++i)
        suffix += QLatin1Char(kLetters[QRandomGenerator::system()->bounded(int(sizeof kLetters) - 1)]);
    return suffix;
}

void appendOwnNote(const QByteArray& line)
{
    QFile file(ownNotePath());
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        file.write(line);
        file.flush();
    }
}

// Takes back a line of this run's note whose folder could not be made.
void dropOwnNote(const QByteArray& line)
{
    QFile file(ownNotePath());
    if (!file.open(QIODevice::ReadWrite))
        return;
    QByteArray text = file.readAll();
    // The line was just appended, so it is sought from the end; it must start the text or follow a
    // line break, so a longer line with the same ending is never cut.
    const qsizetype at = text.lastIndexOf(line);
    if (at < 0 || (at > 0 && text.at(at - 1) != '\n'))
        return;
    text.remove(at, line.size());
    file.resize(0);
    file.seek(0);
    file.write(text);
}

}  // namespace

QByteArray scratchFolderTemplate(const QString& cache)
{
    return services::fs::nativePath(cache + QStringLiteral("/scratch-%1-XXXXXX").arg(::getpid()));
}

QString makeStagingFolder(const QString& parent, StagingKind kind)
{
    const QString prefix = kind == StagingKind::compress ? QStringLiteral("/.brambole-compress-")
                                                         : QStringLiteral("/.brambole-extract-");
    const QMutexLocker lock(&g_notesMutex);
    const QString folder = notesFolder();
    const bool noting = !folder.isEmpty() && platform::makePrivateFolders(folder, nullptr);
    // Up to 100 random names; only EEXIST leads to another try, and any other mkdir error ends at
    // once with errno set.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString path = QDir::cleanPath(parent + prefix + randomSuffix());
        // Percent-encoded, so that a name with a line break stays one line.
        const QByteArray line = QFile::encodeName(path).toPercentEncoding("/") + '\n';
        // With this order, a crash between the two steps leaves at worst a line for a folder that
        // does not exist, which removeFolder skips during the sweep.
        if (noting)
            appendOwnNote(line);
        if (::mkdir(QFile::encodeName(path).constData(), 0700) == 0)
            return path;
        const int error = errno;
        if (noting)
            dropOwnNote(line);
        errno = error;
        if (error != EEXIST)
            return QString();
    }
    errno = EEXIST;
    return QString();
}

int giveStagingFolderUsualMode(const QString& path)
{
    const services::fs::UniqueFd folder(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.get() < 0)
        return errno;
    // O_NOFOLLOW with O_DIRECTORY makes open fail on a link, and fchmod acts on the opened folder
    // itself; with a umask of 022 the mode becomes 0755.
    return ::fchmod(folder.get(), 0777 & ~posix::processUmask()) == 0 ? 0 : errno;
}

void forgetOwnNotes()
{
    const QMutexLocker lock(&g_notesMutex);
    const QString note = ownNotePath();
    if (!note.isEmpty())
        QFile::remove(note);
}

void sweepEndedRuns()
{
    const QString cache = cacheFolder();
    if (cache.isEmpty() || !QFileInfo(cache).isDir())
        return;
    // Scratch folders have no notes and are swept before the lock is taken; the lock then keeps
    // this run's note writes apart from the reading of notes.
    sweepScratchFolders(cache);
    const QMutexLocker lock(&g_notesMutex);
    sweepStagingNotes(notesFolder());
}

}  // namespace run_leftovers
