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

// PNG: the "iCCP" block, which comes before the pixel data.
QByteArray pngProfile(QFile& file)
{
    for (qint64 pos = 8;;) {
        const QByteArray head = readBlockAt(file, pos, 8);
        if (head.size() != 8)
            return {};
        const qint64 length = qFromBigEndian<quint32>(head.constData());
        const QByteArray type = head.mid(4, 4);
        if (type == "iCCP") {
            if (length > kMaxProfileBytes)
                return {};
            const QByteArray data = readBlockAt(file, pos + 8, length);
            // A name of 1 to 79 bytes, its end, the compression method (0: zlib), the profile.
            const qsizetype end = data.indexOf('\0');
            if (data.size() != length || end < 1 || end > 79 || end + 2 > data.size() || data.at(end + 1) != 0)
                return {};
            return inflateBounded(data.mid(end + 2));
        }
        if (type == "IDAT" || type == "IEND")
            return {};
        pos += 12 + length;
    }
}

// JPEG: the "ICC_PROFILE" APP2 segments, numbered, before the scan.
QByteArray jpegProfile(QFile& file)
{
    static const QByteArray tag("ICC_PROFILE\0", 12);
    QMap<int, QByteArray> parts;
    for (qint64 pos = 2;;) {
        const QByteArray head = readBlockAt(file, pos, 4);
        if (head.size() != 4 || quint8(head[0]) != 0xFF)
            break;
        const quint8 marker = quint8(head[1]);
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            pos += 2;
            continue;
        }
        if (marker == 0xFF) {  // fill byte
            ++pos;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9)
            break;
        const qint64 length = qFromBigEndian<quint16>(head.constData() + 2);
        if (length < 2)
            break;
        if (marker == 0xE2 && length >= 2 + 14) {
            const QByteArray data = readBlockAt(file, pos + 4, length - 2);
            if (data.size() == length - 2 && data.startsWith(tag))
                parts.insert(quint8(data[12]), data.mid(14));
        }
        pos += 2 + length;
    }
    QByteArray profile;
    for (const QByteArray& part : std::as_const(parts))
        profile += part;
    return profile;
}

// TIFF: the profile tag (34675) of the first image's directory.
QByteArray tiffProfile(QFile& file, bool littleEndian)
{
    const auto u16 = [littleEndian](const char* p) {
        return littleEndian ? qFromLittleEndian<quint16>(p) : qFromBigEndian<quint16>(p);
    };
    const auto u32 = [littleEndian](const char* p) {
        return littleEndian ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p);
    };
    const QByteArray header = readBlockAt(file, 4, 4);
    if (header.size() != 4)
        return {};
    const qint64 directory = u32(header.constData());
    const QByteArray countBytes = readBlockAt(file, directory, 2);
    if (countBytes.size() != 2)
        return {};
    const int count = u16(countBytes.constData());
    const QByteArray entries = readBlockAt(file, directory + 2, qint64(count) * 12);
    if (entries.size() != count * 12)
        return {};
    for (int i = 0; i < count; ++i) {
        const char* entry = entries.constData() + i * 12;
        if (u16(entry) != 34675)
            continue;
        const qint64 length = u32(entry + 4);
        if (length > kMaxProfileBytes)
            return {};
        return length <= 4 ? QByteArray(entry + 8, int(length)) : readBlockAt(file, u32(entry + 8), length);
    }
    return {};
}

}  // namespace

QByteArray readBlockAt(QFile& file, qint64 offset, qint64 size)
{
    if (offset < 0 || size < 0 || !file.seek(offset))
        return {};
    return file.read(size);
}

QByteArray embeddedProfile(QFile& file)
{
    const QByteArray magic = readBlockAt(file, 0, 8);
    if (magic.startsWith("\x89PNG\r\n\x1a\n"))
        return pngProfile(file);
    if (magic.startsWith("\xFF\xD8"))
        return jpegProfile(file);
    if (magic.startsWith(QByteArray("II*\0", 4)) || magic.startsWith(QByteArray("MM\0*", 4)))
        return tiffProfile(file, magic.startsWith("II"));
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
