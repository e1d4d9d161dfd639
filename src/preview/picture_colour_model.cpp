// The colour model a picture's header states for its stored pixels. Qt's readers name only the pixel
// format they will decode to, which turns CMYK and Lab into RGB, gray with alpha into colour and a gray
// picture of few bits into a palette; the header says what the file holds, and no pixel is decoded.

#include "preview/picture_blocks.h"

#include <QtEndian>

namespace {

const QString kGray = QStringLiteral("Gray");
const QString kRgb = QStringLiteral("RGB");
const QString kCmyk = QStringLiteral("CMYK");
const QString kLab = QStringLiteral("Lab");

// PNG: the colour type in the header chunk, which must come first. A palette's colours are always RGB,
// whatever colours it holds; a colour type with a bit depth it cannot have is damage.
QString pngColorModel(QFile& file, qint64 start)
{
    QString model;
    walkPngChunks(file, start, [&](const QByteArray& type, qint64 at, qint64 length) {
        if (type != "IHDR" || length != 13)
            return false;
        const QByteArray header = readBlockAt(file, at, 13);
        if (header.size() != 13)
            return false;
        const int depth = quint8(header[8]);
        const bool wide = depth == 8 || depth == 16;
        const bool narrow = depth == 1 || depth == 2 || depth == 4 || depth == 8;
        switch (quint8(header[9])) {
        case 0:
            model = wide || narrow ? kGray : QString();
            break;
        case 4:
            model = wide ? kGray : QString();
            break;
        case 3:
            model = narrow ? kRgb : QString();
            break;
        case 2:
        case 6:
            model = wide ? kRgb : QString();
            break;
        }
        return false;
    });
    return model;
}

bool isFrameMarker(quint8 marker)
{
    // C4 (Huffman tables), C8 (reserved) and CC (arithmetic conditioning) share the range.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

}  // namespace

// Four components are CMYK, whether stored as they are or as YCCK (an Adobe segment tells which); three
// are RGB, stored as YCbCr or not.
std::optional<JpegFrame> firstJpegFrame(QFile& file, qint64 start)
{
    std::optional<JpegFrame> found;
    walkJpegSegments(file, start, [&](quint8 marker, qint64 at, qint64 length) {
        if (!isFrameMarker(marker))
            return true;
        found.emplace();
        // Precision, height, width, then the count.
        const QByteArray frame = readBlockAt(file, at, 6);
        if (length < 6 || frame.size() != 6)
            return false;
        found->size = QSize(qFromBigEndian<quint16>(frame.constData() + 3), qFromBigEndian<quint16>(frame.constData() + 1));
        switch (quint8(frame[5])) {
        case 1:
            found->colorModel = kGray;
            break;
        case 3:
            found->colorModel = kRgb;
            break;
        case 4:
            found->colorModel = kCmyk;
            break;
        }
        return false;
    });
    return found;
}

namespace {

// TIFF: the photometric interpretation (tag 262) of the first directory. A palette's colours are RGB;
// "separated" is taken as CMYK whatever inks it names.
QString tiffColorModel(QFile& file, qint64 start)
{
    const std::optional<TiffDirectory> directory = firstTiffDirectory(file, start);
    const char* entry = directory ? directory->find(262) : nullptr;
    if (!entry || directory->u32(entry + 4) != 1)
        return {};
    // A short is stored at the start of the value's four bytes, in either byte order.
    const quint16 type = directory->u16(entry + 2);
    const quint32 value = type == 3 ? directory->u16(entry + 8) : type == 4 ? directory->u32(entry + 8) : 0xFFFF;
    switch (value) {
    case 0:  // white is zero
    case 1:  // black is zero
        return kGray;
    case 2:  // RGB
    case 3:  // palette
    case 6:  // YCbCr
        return kRgb;
    case 5:  // separated
        return kCmyk;
    case 8:   // CIE L*a*b*
    case 9:   // ICC L*a*b*
    case 10:  // ITU L*a*b*
        return kLab;
    default:
        return {};
    }
}

}  // namespace

std::optional<QString> statedColorModel(QFile& file, qint64 start)
{
    switch (pictureFormatAt(file, start)) {
    case PictureFormat::Png:
        return pngColorModel(file, start);
    case PictureFormat::Jpeg: {
        const std::optional<JpegFrame> frame = firstJpegFrame(file, start);
        return frame ? frame->colorModel : QString();
    }
    case PictureFormat::Tiff:
        return tiffColorModel(file, start);
    case PictureFormat::Other:
        break;
    }
    return std::nullopt;
}
