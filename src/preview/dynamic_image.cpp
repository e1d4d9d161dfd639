#include "preview/dynamic_image.h"

#include "services/image_helpers.h"
#include "services/path_strings.h"
#include "services/webp_decode.h"

#include <QFile>
#include <QImageReader>
#include <QMap>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace {

// A picture with a palette is decoded to learn its palette when its pixels take no more than this.
constexpr qint64 kPaletteDecodeBytes = 16 * 1024 * 1024;
// No colour profile is this large; a larger claim is damage or a trap, and is not read.
constexpr qint64 kMaxProfileBytes = 16 * 1024 * 1024;

bool isWebPPath(const QString& path)
{
    return fileExtension(path).compare(QLatin1String(".webp"), Qt::CaseInsensitive) == 0;
}

bool hasPalette(QImage::Format format)
{
    return format == QImage::Format_Mono || format == QImage::Format_MonoLSB || format == QImage::Format_Indexed8;
}

// A picture with a palette is as gray or coloured as its palette: two colours need not be black and white.
// Its palette is known only once it is decoded (`palette` empty otherwise), and then nothing is said.
QString colorModelOf(QImage::Format format, const QList<QRgb>& palette)
{
    if (hasPalette(format)) {
        if (palette.isEmpty())
            return {};
        for (const QRgb colour : palette)
            if (qRed(colour) != qGreen(colour) || qGreen(colour) != qBlue(colour))
                return QStringLiteral("RGB");
        return QStringLiteral("Gray");
    }
    switch (format) {
    case QImage::Format_Invalid:
        return {};
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16:
    case QImage::Format_Alpha8:
        return QStringLiteral("Gray");
    default:
        return QStringLiteral("RGB");
    }
}

// Whether a picture is decoded to learn its palette: only a picture with one, and only while its
// pixels take little memory.
bool worthDecoding(QSize size, QImage::Format format)
{
    if (!size.isValid() || !hasPalette(format))
        return false;
    const qint64 pixels = qint64(size.width()) * size.height();
    return pixels * QImage::toPixelFormat(format).bitsPerPixel() / 8 <= kPaletteDecodeBytes;
}

// ---- the embedded colour profile, read from the file's own blocks (no pixel is decoded) ----------------

QByteArray readAt(QFile& file, qint64 offset, qint64 size)
{
    if (offset < 0 || size < 0 || !file.seek(offset))
        return {};
    return file.read(size);
}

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
        const QByteArray head = readAt(file, pos, 8);
        if (head.size() != 8)
            return {};
        const qint64 length = qFromBigEndian<quint32>(head.constData());
        const QByteArray type = head.mid(4, 4);
        if (type == "iCCP") {
            if (length > kMaxProfileBytes)
                return {};
            const QByteArray data = readAt(file, pos + 8, length);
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
        const QByteArray head = readAt(file, pos, 4);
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
            const QByteArray data = readAt(file, pos + 4, length - 2);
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
    const QByteArray header = readAt(file, 4, 4);
    if (header.size() != 4)
        return {};
    const qint64 directory = u32(header.constData());
    const QByteArray countBytes = readAt(file, directory, 2);
    if (countBytes.size() != 2)
        return {};
    const int count = u16(countBytes.constData());
    const QByteArray entries = readAt(file, directory + 2, qint64(count) * 12);
    if (entries.size() != count * 12)
        return {};
    for (int i = 0; i < count; ++i) {
        const char* entry = entries.constData() + i * 12;
        if (u16(entry) != 34675)
            continue;
        const qint64 length = u32(entry + 4);
        if (length > kMaxProfileBytes)
            return {};
        return length <= 4 ? QByteArray(entry + 8, int(length)) : readAt(file, u32(entry + 8), length);
    }
    return {};
}

QByteArray embeddedProfile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray magic = file.read(8);
    if (magic.startsWith("\x89PNG\r\n\x1a\n"))
        return pngProfile(file);
    if (magic.startsWith("\xFF\xD8"))
        return jpegProfile(file);
    if (magic.startsWith(QByteArray("II*\0", 4)) || magic.startsWith(QByteArray("MM\0*", 4)))
        return tiffProfile(file, magic.startsWith("II"));
    return {};
}

// The profile's own description: its "desc" tag, a text of version 2 or a list of texts by language of
// version 4 (the English one, else the first).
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

QSize scaledToSide(QSize size, int side)
{
    return size.scaled(QSize(side, side), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

bool exceedsLimit(QSize size)
{
    return qint64(size.width()) * qint64(size.height()) * 4 > previewImageByteLimit();
}

QImage wrapWebP(DecodedWebP decoded)
{
    const qsizetype bytesPerLine = static_cast<qsizetype>(decoded.width) * 4;
    if (bytesPerLine > std::numeric_limits<int>::max())
        return {};
    std::uint8_t* pixels = decoded.pixels.get();
    QImage image(pixels, decoded.width, decoded.height, bytesPerLine, QImage::Format_RGBA8888, globbalFreeWebPData,
                 pixels);
    if (image.isNull())
        return {};
    decoded.pixels.release();
    return image;
}

QImage loadWebP(const QString& path)
{
    const std::string native = QFile::encodeName(path).toStdString();
    const std::optional<WebPSize> size = readWebPFileSize(native);
    if (!size)
        return {};
    const QSize full(size->width, size->height);
    if (!exceedsLimit(full))
        return imageFromWebPPath(path);
    const QSize scaled = scaledToSide(full, kScaledDecodeSide);
    std::optional<DecodedWebP> decoded = decodeWebPFileScaled(native, scaled.width(), scaled.height());
    return decoded ? wrapWebP(std::move(*decoded)) : QImage();
}

}  // namespace

std::optional<ImageType> imageTypeFromRawValue(int rawValue)
{
    // `WebP` is a kind of the loader's own and has no raw value to be made from.
    if (rawValue < 0 || rawValue > 3)
        return std::nullopt;
    return ImageType(rawValue);
}

bool ImageInfo::isPDFFile() const { return ::isPDFFile(strImagePath); }
bool ImageInfo::isGIFFile() const { return ::isGIFFile(strImagePath); }
bool ImageInfo::isIcnsFile() const { return ::isIcnsFile(strImagePath); }
bool ImageInfo::isMultipleImage() const { return isPDFFile() || isGIFFile() || isIcnsFile(); }

void ImageInfo::clearUp()
{
    strImagePath.clear();
    bNeedPassword = false;
    strPassword.clear();
}

qint64 previewImageByteLimit()
{
    // The readers' own refusal threshold: a picture they would refuse is exactly one to scale.
    const int megabytes = QImageReader::allocationLimit();
    return megabytes > 0 ? qint64(megabytes) * 1024 * 1024 : qint64(256) * 1024 * 1024;
}

std::optional<ImageAttribute> DynamicImage::getImageAttribute(const QString& strImagePath)
{
    if (strImagePath.isEmpty())
        return std::nullopt;
    ImageAttribute attribute;
    if (isWebPFile(strImagePath)) {
        const std::string native = QFile::encodeName(strImagePath).toStdString();
        const std::optional<WebPSize> size = readWebPFileSize(native);
        if (!size)
            return std::nullopt;
        // A header says nothing of the rest: the picture must decode. Decoded small, the decoder still
        // reads the whole of it; an animation's first frame is what Qt's reader shows.
        if (size->animated) {
            QImageReader reader(strImagePath);
            reader.setDecideFormatFromContent(true);
            if (reader.read().isNull())
                return std::nullopt;
        } else {
            const QSize small = scaledToSide(QSize(size->width, size->height), 16);
            if (!decodeWebPFileScaled(native, small.width(), small.height()))
                return std::nullopt;
        }
        attribute.iWidth = size->width;
        attribute.iHeight = size->height;
        return attribute;
    }
    QImageReader reader(strImagePath);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(false);
    if (!reader.canRead())
        return std::nullopt;
    const QSize size = reader.size();
    if (size.isValid()) {
        attribute.iWidth = size.width();
        attribute.iHeight = size.height();
    }
    const QImage::Format format = reader.imageFormat();
    const QImage image = worthDecoding(size, format) ? reader.read() : QImage();
    attribute.strColorModel = colorModelOf(image.isNull() ? format : image.format(), image.colorTable());
    attribute.strProfileName = profileDescription(embeddedProfile(strImagePath));
    return attribute;
}

bool DynamicImage::isSupportImage(const QString& strImagePath)
{
    if (strImagePath.isEmpty())
        return false;
    const QString extension = fileExtension(strImagePath);
    for (const char* supported : {".gif", ".pdf", ".icns"})
        if (extension.compare(QLatin1String(supported), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QImage loadPreviewImage(const QString& strImagePath)
{
    if (strImagePath.isEmpty())
        return {};
    if (isWebPPath(strImagePath))
        return loadWebP(strImagePath);
    QImageReader reader(strImagePath);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && exceedsLimit(size))
        reader.setScaledSize(scaledToSide(size, kScaledDecodeSide));
    return reader.read();
}
