// The colour profile a picture embeds, read from the file's own blocks: no pixel is decoded, and no
// block larger than a profile could be is read.

#include "preview/picture_blocks.h"

#include <QMap>
#include <QString>
#include <QtEndian>

#include <zlib.h>

namespace {

// zlib data inflated, or nothing when it is damaged or would grow past the profile limit.
QByteArray inflateBounded(const QByteArray& compressed)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return {};
    QByteArray out;
    char buffer[16384];
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
    stream.avail_in = uInt(compressed.size());
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof(buffer);
        result = inflate(&stream, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END)
            break;
        out.append(buffer, qsizetype(sizeof(buffer) - stream.avail_out));
        if (out.size() > kMaxProfileBytes || (result == Z_OK && stream.avail_in == 0 && stream.avail_out != 0))
            break;
    }
    inflateEnd(&stream);
    return result == Z_STREAM_END ? out : QByteArray();
}

// PNG: the "iCCP" chunk, which comes before the pixel data.
QByteArray pngProfile(QFile& file)
{
    QByteArray profile;
    walkPngChunks(file, 0, [&](const QByteArray& type, qint64 at, qint64 length) {
        if (type != "iCCP")
            return true;
        if (length > kMaxProfileBytes)
            return false;
        const QByteArray data = readBlockAt(file, at, length);
        // A name of 1 to 79 bytes, its end, the compression method (0: zlib), the profile.
        const qsizetype end = data.indexOf('\0');
        if (data.size() == length && end >= 1 && end <= 79 && end + 2 <= data.size() && data.at(end + 1) == 0)
            profile = inflateBounded(data.mid(end + 2));
        return false;
    });
    return profile;
}

// JPEG: the "ICC_PROFILE" APP2 segments, numbered, before the scan.
QByteArray jpegProfile(QFile& file)
{
    static const QByteArray tag("ICC_PROFILE\0", 12);
    QMap<int, QByteArray> parts;
    walkJpegSegments(file, 0, [&](quint8 marker, qint64 at, qint64 length) {
        if (marker != 0xE2 || length < 14)
            return true;
        // The tag and the part's number first: a part already read, or another application's segment,
        // is not read whole (a number has 256 values, so the parts read stay within a profile's size).
        const QByteArray head = readBlockAt(file, at, 14);
        if (head.size() != 14 || !head.startsWith(tag) || parts.contains(quint8(head[12])))
            return true;
        const QByteArray data = readBlockAt(file, at + 14, length - 14);
        if (data.size() == length - 14)
            parts.insert(quint8(head[12]), data);
        return true;
    });
    QByteArray profile;
    for (const QByteArray& part : std::as_const(parts))
        profile += part;
    return profile;
}

// TIFF: the profile tag (34675) of the first image's directory.
QByteArray tiffProfile(QFile& file)
{
    const std::optional<TiffDirectory> directory = firstTiffDirectory(file, 0);
    const char* entry = directory ? directory->find(34675) : nullptr;
    if (!entry)
        return {};
    const qint64 length = directory->u32(entry + 4);
    if (length > kMaxProfileBytes)
        return {};
    return length <= 4 ? QByteArray(entry + 8, int(length)) : readBlockAt(file, directory->u32(entry + 8), length);
}

}  // namespace

QByteArray embeddedProfile(QFile& file)
{
    switch (pictureFormatAt(file, 0)) {
    case PictureFormat::Png:
        return pngProfile(file);
    case PictureFormat::Jpeg:
        return jpegProfile(file);
    case PictureFormat::Tiff:
        return tiffProfile(file);
    case PictureFormat::Other:
        break;
    }
    return {};
}

QString profileDescription(const QByteArray& profile)
{
    if (profile.size() < 132)
        return {};
    const char* data = profile.constData();
    const qint64 tags = qFromBigEndian<quint32>(data + 128);
    for (qint64 i = 0; i < tags && 132 + (i + 1) * 12 <= profile.size(); ++i) {
        const char* entry = data + 132 + i * 12;
        if (QByteArray(entry, 4) != "desc")
            continue;
        const qint64 offset = qFromBigEndian<quint32>(entry + 4);
        const qint64 size = qFromBigEndian<quint32>(entry + 8);
        if (offset < 0 || size < 12 || offset + size > profile.size())
            return {};
        const QByteArray element = profile.mid(offset, size);
        const char* e = element.constData();
        if (element.startsWith("desc")) {
            const qint64 length = qFromBigEndian<quint32>(e + 8);
            if (length < 1 || 12 + length > element.size())
                return {};
            return QString::fromLatin1(e + 12, length).section(QChar(0), 0, 0).trimmed();
        }
        if (element.startsWith("mluc") && element.size() >= 16) {
            const qint64 records = qFromBigEndian<quint32>(e + 8);
            const qint64 recordSize = qFromBigEndian<quint32>(e + 12);
            if (recordSize < 12)
                return {};
            QString first;
            for (qint64 r = 0; r < records && 16 + (r + 1) * recordSize <= element.size(); ++r) {
                const char* record = e + 16 + r * recordSize;
                const qint64 length = qFromBigEndian<quint32>(record + 4);
                const qint64 at = qFromBigEndian<quint32>(record + 8);
                if (at + length > element.size())
                    continue;
                QString text;
                for (qint64 c = 0; c + 1 < length; c += 2)
                    text += QChar(qFromBigEndian<quint16>(e + at + c));
                text = text.section(QChar(0), 0, 0).trimmed();
                if (QByteArray(record, 2) == "en")
                    return text;
                if (first.isEmpty())
                    first = text;
            }
            return first;
        }
        return {};
    }
    return {};
}
