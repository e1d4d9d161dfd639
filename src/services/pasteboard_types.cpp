/*
 * Implements the pasteboard types, a few time-stamp conversions and a MIME lookup by extension.
 * Both named types return the same uri-list string. readUrls parses that form and urlListData
 * writes it, so a list written by one reads back through the other. mimeType goes through the UTI
 * lookup and falls back to a generic binary type.
 */
#include "services/pasteboard_types.h"

#include "services/uti.h"

#include <QMimeData>

#include <cmath>

namespace {

const QString kOctetStream = QStringLiteral("application/octet-stream");

// The MIME type behind both named types (see the header).
constexpr QLatin1String kUriList("text/uri-list");

}  // namespace

const QString& PasteboardType::filenamesNewType()
{
    // A function-local static, built on the first call, so the returned reference stays valid for
    // the life of the program.
    static const QString type(kUriList);
    return type;
}

const QString& PasteboardType::safeFileURL()
{
    static const QString type(kUriList);
    return type;
}

QList<QUrl> PasteboardType::readUrls(const QMimeData* data, const QString& type)
{
    QList<QUrl> urls;
    if (!data || !data->hasFormat(type))
        return urls;
    const QList<QByteArray> lines = data->data(type).split('\n');
    for (const QByteArray& line : lines) {
        const QByteArray url = line.trimmed();
        if (!url.isEmpty() && !url.startsWith('#'))
            urls.append(QUrl::fromEncoded(url));
    }
    return urls;
}

QByteArray PasteboardType::urlListData(const QList<QUrl>& urls)
{
    QByteArray list;
    for (const QUrl& url : urls)
        list += url.toEncoded() + "\r\n";
    return list;
}

qint64 secondStamp(double secondsSince1970)
{
    return static_cast<qint64>(std::trunc(secondsSince1970));
}

qint64 secondStamp(const QDateTime& date)
{
    // Milliseconds go to seconds before truncating, so -1500 ms gives -1 rather than -2.
    return secondStamp(static_cast<double>(date.toMSecsSinceEpoch()) / 1000.0);
}

qint64 millisecondStamp(double secondsSince1970)
{
    return static_cast<qint64>(std::llround(secondsSince1970 * 1000.0));
}

qint64 millisecondStamp(const QDateTime& date)
{
    return date.toMSecsSinceEpoch();
}

QString mimeType(const QUrl& url)
{
    const QString name = url.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "archive.tar.gz" gives "gz" here, and "name." gives an empty extension, hence the generic
    // type.
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1);
    if (extension.isEmpty())
        return kOctetStream;
    const UTI type = UTI::withExtension(extension);
    // A dynamic type means the database knows no type for the extension.
    if (type.isDynamic())
        return kOctetStream;
    return type.mimeType().value_or(kOctetStream);
}
