/*
 * Finds a picture for a file the way the desktop's thumbnail machinery does. `fileThumbnail` first
 * looks in the shared cache through `cachedThumbnail`, which names entries by the MD5 of
 * `thumbnailUri` and accepts one only if its recorded URI and modification time match. Otherwise
 * `runThumbnailers` takes the entries that `thumbnailersFor` selects from `installedThumbnailers`
 * and builds each argument list with `thumbnailerCommand`. It runs each under a time limit into
 * its own temporary folder and reads the picture back. `ThumbnailSources` carries the folders,
 * size and limit that every step uses.
 */
#include "services/thumbnails.h"

#include "platform/desktop_applications.h"
#include "services/limited_run.h"
#include "services/standard_folders.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>


#include <sys/stat.h>

namespace {

// Seconds since the epoch of the file's last change, as the cache records it; -1 when unknown.
qint64 modificationSeconds(const QString& strPath)
{
    // Whole seconds of st_mtime, compared as text with the cache's Thumb::MTime; a failing stat
    // (missing file, no permission) gives -1 and the cache is skipped.
    struct stat info {};
    if (::stat(QFile::encodeName(strPath).constData(), &info) != 0)
        return -1;
    return qint64(info.st_mtime);
}

QString absolutePath(const QString& strPath)
{
    // Absolute and cleaned: "a/../b.png" under /home/u becomes /home/u/b.png. The cache URI and
    // the %i argument both use this form, and symbolic links are left unresolved.
    return QDir::cleanPath(QFileInfo(strPath).absoluteFilePath());
}

QImage readPicture(const QString& path)
{
    QImageReader reader(path);
    // Cache files are recognised by their bytes, not by their extension.
    reader.setDecideFormatFromContent(true);
    // A thumbnail is small; a "thumbnail" of gigantic dimensions is not decoded whole.
    const QSize size = reader.size();
    // An 8000×2000 picture is decoded at 1024×256. A picture of at most 4096 on each side, or
    // whose header gives no size, is read at full size.
    if (size.isValid() && (size.width() > 4096 || size.height() > 4096))
        reader.setScaledSize(size.scaled(1024, 1024, Qt::KeepAspectRatio));
    return reader.read();
}

// The program word resolved: an absolute path as it stands, a bare name through PATH.
QString resolveProgram(const QString& program)
{
    if (program.startsWith(QLatin1Char('/')))
        return QFileInfo(program).isExecutable() ? program : QString();
    // A relative path with a slash, such as "bin/tool", is refused and never looked up against the
    // working directory.
    if (program.contains(QLatin1Char('/')))
        return {};
    return QStandardPaths::findExecutable(program);
}

}  // namespace

ThumbnailSources defaultThumbnailSources()
{
    ThumbnailSources sources;
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty())
        cache = QDir::homePath() + QStringLiteral("/.cache");
    sources.strCacheRoot = cache + QStringLiteral("/thumbnails");
    // Folder order is kept, since installedThumbnailers lets the first folder win for a duplicated
    // file name.
    for (const QString& folder : xdgDataFolders())
        sources.sThumbnailerFolders << folder + QStringLiteral("/thumbnailers");
    sources.strScratchRoot = globalGetTemporaryPath();
    return sources;
}

QString thumbnailUri(const QString& strPath)
{
    // Characters left as they are after letters and digits; every other byte of the locale-encoded
    // path is escaped, so a space becomes %20.
    static const QByteArray kept = QByteArrayLiteral("-_.!~*'()/&=:@+$,");
    const QByteArray bytes = QFile::encodeName(absolutePath(strPath));
    QByteArray uri = QByteArrayLiteral("file://");
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || kept.contains(c))
            uri += c;
        else
            uri += '%' + QByteArray::number(u, 16).rightJustified(2, '0').toUpper();
    }
    return QString::fromLatin1(uri);
}

QImage cachedThumbnail(const QString& strPath, const ThumbnailSources& sources)
{
    if (strPath.isEmpty() || sources.strCacheRoot.isEmpty())
        return {};
    const qint64 mtime = modificationSeconds(strPath);
    if (mtime < 0)
        return {};
    const QString uri = thumbnailUri(strPath);
    // The cache file is named by the hex MD5 of the URI plus ".png"; toLatin1 loses nothing
    // because the URI holds only ASCII.
    const QString name = QString::fromLatin1(QCryptographicHash::hash(uri.toLatin1(), QCryptographicHash::Md5).toHex())
                         + QStringLiteral(".png");
    // A stale or mismatched "large" thumbnail falls through to "normal" before the function gives
    // up.
    for (const char* size : {"large", "normal"}) {
        const QString file = sources.strCacheRoot + u'/' + QLatin1String(size) + u'/' + name;
        if (!QFileInfo(file).isFile())
            continue;
        // Read whole before its keys are asked: the reader's own text lookup splits keys at the colon
        // ("Thumb::URI"), the decoded image keeps them as written.
        const QImage image = readPicture(file);
        // A thumbnail stands for the file only while it records that file and that version of it.
        if (!image.isNull() && image.text(QStringLiteral("Thumb::URI")) == uri
            && image.text(QStringLiteral("Thumb::MTime")).trimmed() == QString::number(mtime))
            return image;
    }
    return {};
}

QList<ThumbnailerEntry> installedThumbnailers(const QStringList& folders)
{
    QList<ThumbnailerEntry> entries;
    // Keyed by file name alone, across all folders, so a later folder's file of the same name is
    // skipped.
    QSet<QString> seen;
    for (const QString& folder : folders) {
        // Sorted by name within a folder, so the order of entries, and of thumbnailers tried, is
        // repeatable.
        const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.thumbnailer")}, QDir::Files | QDir::Readable,
                                                               QDir::Name);
        for (const QFileInfo& file : files) {
            if (seen.contains(file.fileName()))
                continue;
            seen.insert(file.fileName());
            const QHash<QString, QString> keys = readDesktopEntryGroup(file.filePath(), QStringLiteral("Thumbnailer Entry"));
            ThumbnailerEntry entry;
            entry.strFile = file.filePath();
            entry.strTryExec = keys.value(QStringLiteral("TryExec"));
            entry.strExec = keys.value(QStringLiteral("Exec"));
            entry.sMimeTypes = keys.value(QStringLiteral("MimeType")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
            // An entry without Exec or MimeType is dropped; TryExec may be empty.
            if (!entry.strExec.isEmpty() && !entry.sMimeTypes.isEmpty())
                entries << entry;
        }
    }
    return entries;
}

QStringList thumbnailerCommand(const QString& strExec, const QString& strInputPath, const QString& strOutputPath,
                               int iSize)
{
    const QStringList words = splitDesktopExec(strExec);
    // A field code in the program word would let the file's path choose the program, so such a
    // line yields no command.
    if (words.isEmpty() || words.first().contains(QLatin1Char('%')))
        return {};
    const QString input = absolutePath(strInputPath);
    QStringList command{words.first()};
    for (qsizetype w = 1; w < words.size(); ++w) {
        const QString& word = words[w];
        QString out;
        for (qsizetype i = 0; i < word.size(); ++i) {
            // A '%' ending a word is kept literally: "50%" stays "50%".
            if (word[i] != QLatin1Char('%') || i + 1 == word.size()) {
                out += word[i];
                continue;
            }
            // With size 256, "--size=%s" becomes "--size=256"; "%%i" becomes "%i", because the
            // escaped percent is consumed as one pair.
            switch (word[++i].unicode()) {
            case 'i':
                out += input;
                break;
            case 'u':
                out += thumbnailUri(input);
                break;
            case 'o':
                out += strOutputPath;
                break;
            case 's':
                out += QString::number(iSize);
                break;
            case '%':
                out += QLatin1Char('%');
                break;
            default:  // a code thumbnailers do not define: dropped, as desktop entries drop them
                break;
            }
        }
        // Each word stays one argument even when a substituted path holds spaces or quotes.
        command << out;
    }
    return command;
}

QList<ThumbnailerEntry> thumbnailersFor(const QString& strPath, const ThumbnailSources& sources)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(strPath);
    // Aliases let an entry that lists an older name of the type still match.
    QStringList names{type.name()};
    names << type.aliases();
    QList<ThumbnailerEntry> found;
    for (const ThumbnailerEntry& entry : installedThumbnailers(sources.sThumbnailerFolders)) {
        bool wanted = false;
        for (const QString& name : names)
            wanted = wanted || entry.sMimeTypes.contains(name);
        // A matching entry is kept only when its TryExec check passes.
        if (wanted && isTryExecFound(entry.strTryExec))
            found << entry;
    }
    return found;
}

QImage runThumbnailers(const QString& strPath, const ThumbnailSources& sources, ThumbnailerRun* pOutcome)
{
    ThumbnailerRun outcome = ThumbnailerRun::none;
    QImage image;
    for (const ThumbnailerEntry& entry : thumbnailersFor(strPath, sources)) {
        // The output goes into a folder only this run can write, removed with everything in it.
        QTemporaryDir scratch((sources.strScratchRoot.isEmpty() ? QDir::tempPath() : sources.strScratchRoot)
                              + QStringLiteral("/thumbnail-XXXXXX"));
        if (!scratch.isValid())
            break;
        const QString output = scratch.filePath(QStringLiteral("thumbnail.png"));
        QStringList command = thumbnailerCommand(entry.strExec, strPath, output, sources.iSize);
        if (command.isEmpty())
            continue;
        command.first() = resolveProgram(command.first());
        if (command.first().isEmpty())
            continue;
        const LimitedRunEnd end = runWithTimeLimit(command.first(), command.mid(1), sources.iTimeLimitMs);
        // Set before the picture is read. A finished run whose output is missing or unreadable
        // counts as failed, and a later success overrides either value.
        outcome = end == LimitedRunEnd::timedOut ? ThumbnailerRun::timedOut : ThumbnailerRun::failed;
        if (end == LimitedRunEnd::finished)
            image = readPicture(output);
        if (!image.isNull()) {
            outcome = ThumbnailerRun::made;
            break;
        }
    }
    // The outcome is written only when the caller asked for it.
    if (pOutcome)
        *pOutcome = outcome;
    return image;
}

QImage fileThumbnail(const QString& strPath, const ThumbnailSources& sources)
{
    QImage image = cachedThumbnail(strPath, sources);
    if (image.isNull())
        image = runThumbnailers(strPath, sources);
    return image;
}
