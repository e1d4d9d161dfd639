#include "services/thumbnails.h"

#include "support/test_env.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QString scratch(const char* hint)
{
    return QString::fromStdString(brambole::test::makeScratchDir(hint));
}

void writeFile(const QString& path, const QByteArray& bytes, bool executable = false)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    if (executable)
        ::chmod(QFile::encodeName(path).constData(), 0755);
}

QImage colouredImage(QColor colour, QSize size = QSize(64, 48))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A cache entry as file managers write it: the PNG named by the URI's MD5 with the two text keys.
void writeCacheEntry(const QString& cacheRoot, const char* size, const QString& uri, const QString& mtime,
                     QColor colour)
{
    QDir().mkpath(cacheRoot + u'/' + QLatin1String(size));
    const QString name = QString::fromLatin1(QCryptographicHash::hash(uri.toLatin1(), QCryptographicHash::Md5).toHex());
    // Through the image's own text: the writer's text option would split the keys at their colons.
    QImage image = colouredImage(colour);
    image.setText(QStringLiteral("Thumb::URI"), uri);
    image.setText(QStringLiteral("Thumb::MTime"), mtime);
    ASSERT_TRUE(image.save(cacheRoot + u'/' + QLatin1String(size) + u'/' + name + QStringLiteral(".png"), "png"));
}

QString mtimeOf(const QString& path)
{
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return QString::number(qint64(info.st_mtime));
}

ThumbnailSources sourcesIn(const QString& dir)
{
    ThumbnailSources sources;
    sources.strCacheRoot = dir + QStringLiteral("/cache/thumbnails");
    sources.sThumbnailerFolders = {dir + QStringLiteral("/data/thumbnailers")};
    sources.strScratchRoot = dir;
    QDir().mkpath(sources.sThumbnailerFolders.first());
    return sources;
}

}  // namespace

TEST(Thumbnails, UriEncodesWhatTheCacheEncodes)
{
    EXPECT_EQ(thumbnailUri(QStringLiteral("/home/u/a b#1%.png")), QStringLiteral("file:///home/u/a%20b%231%25.png"));
    EXPECT_EQ(thumbnailUri(QStringLiteral("/x/é")), QStringLiteral("file:///x/%C3%A9"));
    EXPECT_EQ(thumbnailUri(QStringLiteral("/x/(a)+b,c=d&e'f!~*@$:")), QStringLiteral("file:///x/(a)+b,c=d&e'f!~*@$:"));
}

TEST(Thumbnails, CacheHitNeedsTheFilesUriAndModificationTime)
{
    const QString dir = scratch("thumb-cache");
    const ThumbnailSources sources = sourcesIn(dir);
    const QString file = dir + QStringLiteral("/report one.odt");
    writeFile(file, "not really a document");
    const QString uri = thumbnailUri(file);

    // Nothing cached yet.
    EXPECT_TRUE(cachedThumbnail(file, sources).isNull());

    // A stale thumbnail (another modification time) is no thumbnail of this file.
    writeCacheEntry(sources.strCacheRoot, "large", uri, QStringLiteral("12345"), Qt::red);
    EXPECT_TRUE(cachedThumbnail(file, sources).isNull());

    // "normal" holds a current one.
    writeCacheEntry(sources.strCacheRoot, "normal", uri, mtimeOf(file), Qt::green);
    QImage hit = cachedThumbnail(file, sources);
    ASSERT_FALSE(hit.isNull());
    EXPECT_EQ(hit.pixelColor(1, 1), QColor(Qt::green));

    // "large" wins once it is current too.
    writeCacheEntry(sources.strCacheRoot, "large", uri, mtimeOf(file), Qt::blue);
    hit = cachedThumbnail(file, sources);
    EXPECT_EQ(hit.pixelColor(1, 1), QColor(Qt::blue));

    // An entry whose recorded URI is another file's (a hash collision, a copied cache) does not count.
    const QString other = dir + QStringLiteral("/other.odt");
    writeFile(other, "x");
    writeCacheEntry(sources.strCacheRoot, "large", thumbnailUri(file), mtimeOf(other), Qt::red);
    QFile::rename(sources.strCacheRoot + QStringLiteral("/large/")
                      + QString::fromLatin1(QCryptographicHash::hash(thumbnailUri(file).toLatin1(), QCryptographicHash::Md5).toHex())
                      + QStringLiteral(".png"),
                  sources.strCacheRoot + QStringLiteral("/large/")
                      + QString::fromLatin1(QCryptographicHash::hash(thumbnailUri(other).toLatin1(), QCryptographicHash::Md5).toHex())
                      + QStringLiteral(".png"));
    EXPECT_TRUE(cachedThumbnail(other, sources).isNull());
}

TEST(Thumbnails, ExecLineBecomesAnArgumentListWithoutAShell)
{
    const QStringList command = thumbnailerCommand(QStringLiteral("/usr/bin/thumb -s %s \"--in=%i\" %u %o 100%%"),
                                                   QStringLiteral("/d/a b;$(rm -rf x)`.txt"), QStringLiteral("/o/t.png"), 128);
    const QStringList expected{QStringLiteral("/usr/bin/thumb"), QStringLiteral("-s"), QStringLiteral("128"),
                               QStringLiteral("--in=/d/a b;$(rm -rf x)`.txt"),
                               QStringLiteral("file:///d/a%20b%3B$(rm%20-rf%20x)%60.txt"), QStringLiteral("/o/t.png"),
                               QStringLiteral("100%")};
    EXPECT_EQ(command, expected);
    // A program word made of a field code would run whatever the file is named.
    EXPECT_TRUE(thumbnailerCommand(QStringLiteral("%i --x"), QStringLiteral("/d/f"), QStringLiteral("/o"), 1).isEmpty());
    EXPECT_TRUE(thumbnailerCommand(QString(), QStringLiteral("/d/f"), QStringLiteral("/o"), 1).isEmpty());
}

TEST(Thumbnails, InstalledThumbnailerRunsWithItsArgumentsAndAPrivateOutput)
{
    const QString dir = scratch("thumb-run");
    const ThumbnailSources sources = sourcesIn(dir);
    const QString picture = dir + QStringLiteral("/made.png");
    ASSERT_TRUE(colouredImage(Qt::magenta, QSize(40, 30)).save(picture));
    const QString log = dir + QStringLiteral("/arguments.txt");
    // The stand-in writes each argument on a line of its own and copies a prepared picture to "%o".
    const QString script = dir + QStringLiteral("/fake-thumbnailer");
    writeFile(script,
              QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\ncp '%2' \"$3\"\n").arg(log, picture).toUtf8(), true);
    writeFile(sources.sThumbnailerFolders.first() + QStringLiteral("/fake.thumbnailer"),
              QStringLiteral("[Thumbnailer Entry]\nTryExec=%1\nExec=%1 -s %s %o %i\nMimeType=application/x-brambole-none;"
                             "application/vnd.oasis.opendocument.text;\n")
                  .arg(script)
                  .toUtf8());
    const QString file = dir + QStringLiteral("/a b;$(touch pwned).odt");
    writeFile(file, "PK");

    ThumbnailerRun outcome = ThumbnailerRun::none;
    const QImage image = runThumbnailers(file, sources, &outcome);
    EXPECT_EQ(outcome, ThumbnailerRun::made);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(40, 30));

    QFile arguments(log);
    ASSERT_TRUE(arguments.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(arguments.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("-s"));
    EXPECT_EQ(lines[1], QStringLiteral("256"));
    EXPECT_EQ(lines[3], file);
    // The output file lay in a folder of its own under the scratch root, gone after the run.
    EXPECT_TRUE(lines[2].startsWith(dir + QStringLiteral("/thumbnail-")));
    EXPECT_FALSE(QFileInfo::exists(lines[2]));
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/pwned")));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("pwned")));

    // fileThumbnail falls back to the thumbnailer when the cache has nothing.
    EXPECT_FALSE(fileThumbnail(file, sources).isNull());
}

TEST(Thumbnails, ThumbnailerPastItsTimeLimitIsStopped)
{
    const QString dir = scratch("thumb-slow");
    ThumbnailSources sources = sourcesIn(dir);
    sources.iTimeLimitMs = 400;
    const QString script = dir + QStringLiteral("/slow-thumbnailer");
    // It starts a child of its own, which the time limit must stop as well. The child's command line is
    // this test's own (its process number in the duration), so that another run of the tests beside it
    // is never taken for a leftover of this one.
    const QString sleeper = QStringLiteral("sleep 37.%1").arg(::getpid());
    writeFile(script, QStringLiteral("#!/bin/sh\n%1 &\nwait\n").arg(sleeper).toUtf8(), true);
    writeFile(sources.sThumbnailerFolders.first() + QStringLiteral("/slow.thumbnailer"),
              QStringLiteral("[Thumbnailer Entry]\nExec=%1 %i %o\nMimeType=text/plain;\n").arg(script).toUtf8());
    const QString file = dir + QStringLiteral("/notes.txt");
    writeFile(file, "hello\n");

    QElapsedTimer clock;
    clock.start();
    ThumbnailerRun outcome = ThumbnailerRun::none;
    EXPECT_TRUE(runThumbnailers(file, sources, &outcome).isNull());
    EXPECT_EQ(outcome, ThumbnailerRun::timedOut);
    EXPECT_LT(clock.elapsed(), 5000);
    // No sleep of this run is left behind. The stop is a signal to the whole group, which a loaded
    // machine may take a moment to carry out; a leftover would stay for 37 seconds.
    const std::string leftover = "pgrep -f '^" + sleeper.toStdString() + "$' > /dev/null";
    QElapsedTimer gone;
    gone.start();
    while (brambole::test::runCommand(leftover) == 0 && gone.elapsed() < 5000)
        ::usleep(50 * 1000);
    EXPECT_NE(brambole::test::runCommand(leftover), 0);
}

TEST(Thumbnails, NoThumbnailerForTheTypeOrNoneInstalled)
{
    const QString dir = scratch("thumb-none");
    ThumbnailSources sources = sourcesIn(dir);
    const QString file = dir + QStringLiteral("/data.bin");
    writeFile(file, QByteArray("\x00\x01\x02\x03", 4));

    ThumbnailerRun outcome = ThumbnailerRun::made;
    EXPECT_TRUE(runThumbnailers(file, sources, &outcome).isNull());
    EXPECT_EQ(outcome, ThumbnailerRun::none);
    EXPECT_TRUE(fileThumbnail(file, sources).isNull());

    // One for another type, and one whose program is missing: neither runs.
    writeFile(sources.sThumbnailerFolders.first() + QStringLiteral("/other.thumbnailer"),
              "[Thumbnailer Entry]\nExec=/bin/true %i %o\nMimeType=image/x-brambole-nothing;\n");
    writeFile(sources.sThumbnailerFolders.first() + QStringLiteral("/missing.thumbnailer"),
              "[Thumbnailer Entry]\nTryExec=/nonexistent/thumb\nExec=/nonexistent/thumb %i %o\n"
              "MimeType=application/octet-stream;\n");
    EXPECT_TRUE(runThumbnailers(file, sources, &outcome).isNull());
    EXPECT_EQ(outcome, ThumbnailerRun::none);

    // A thumbnailer that exits without writing anything has failed.
    writeFile(sources.sThumbnailerFolders.first() + QStringLiteral("/lazy.thumbnailer"),
              "[Thumbnailer Entry]\nExec=/bin/true %i %o\nMimeType=application/octet-stream;\n");
    EXPECT_TRUE(runThumbnailers(file, sources, &outcome).isNull());
    EXPECT_EQ(outcome, ThumbnailerRun::failed);
}
