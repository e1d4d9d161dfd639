#include "preview/dynamic_image.h"

#include "preview/picture_blocks.h"
#include "services/image_helpers.h"
#include "services/path_strings.h"
#include "services/webp_decode.h"

#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <limits>

namespace {

bool isWebPPath(const QString& path)
{
    return fileExtension(path).compare(QLatin1String(".webp"), Qt::CaseInsensitive) == 0;
}

// What Qt's reader tells of a picture whose header states no colour model (BMP, ICO, XPM, TGA...): the
// pixel format it will decode to. A palette is named by the space its colours are given in, which for
// every palette format Qt reads is RGB, so a palette picture is RGB without its colours being looked at
// (nor its pixels decoded to reach them). The formats that are gray or bilevel by definition, and have no
// palette, are gray whatever pixel format Qt holds them in.
QString readerColorModel(const QImageReader& reader)
{
    static const QByteArrayList grayFormats{"pbm", "pgm", "xbm", "wbmp"};
    if (grayFormats.contains(reader.format()))
        return QStringLiteral("Gray");
    switch (reader.imageFormat()) {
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

// The stored size (orientation not applied) from a reader's header, and the colour model the reader
// names; false when the reader cannot read the picture at all.
bool readHeader(QImageReader& reader, ImageAttribute& attribute)
{
    reader.setAutoTransform(false);
    if (!reader.canRead())
        return false;
    const QSize size = reader.size();
    if (size.isValid()) {
        attribute.iWidth = size.width();
        attribute.iHeight = size.height();
    }
    attribute.strColorModel = readerColorModel(reader);
    return true;
}

// A PNG, JPEG or TIFF picture at `start` is of the colour model its header states, which outranks the
// reader's pixel format; when the header is damaged it states none, and none is given.
void takeStatedColorModel(QFile& file, qint64 start, ImageAttribute& attribute)
{
    if (std::optional<QString> stated = statedColorModel(file, start))
        attribute.strColorModel = std::move(*stated);
}

ImageAttribute rgbPicture(QSize size)
{
    ImageAttribute attribute;
    attribute.iWidth = size.width();
    attribute.iHeight = size.height();
    attribute.strColorModel = QStringLiteral("RGB");
    return attribute;
}

// A GIF's colours are always an RGB palette (the format has no other), which is what the platform's
// image properties state for every GIF; an all-gray palette does not make it a gray picture. Qt's reader
// is not asked: it names no pixel format before decoding, and its size comes from a scan of every frame.
std::optional<ImageAttribute> gifAttribute(QFile& file)
{
    const std::optional<GifHead> head = readGifHead(file);
    if (!head)
        return std::nullopt;
    ImageAttribute attribute = rgbPicture(head->canvas);
    attribute.strProfileName = profileDescription(head->profile);
    return attribute;
}

// An icon file is described by its first picture: a PNG element as a PNG file is (by its header), any
// other by its kind, whose pixels Qt's reader and the platform both give as colour.
std::optional<ImageAttribute> icnsAttribute(QFile& file)
{
    const std::optional<IcnsPicture> picture = firstIcnsPicture(file);
    if (!picture)
        return std::nullopt;
    if (readBlockAt(file, picture->dataOffset, 8) == "\x89PNG\r\n\x1a\n") {
        if (!file.seek(picture->dataOffset))
            return std::nullopt;
        QImageReader reader(&file, "png");
        ImageAttribute attribute;
        if (!readHeader(reader, attribute))
            return std::nullopt;
        takeStatedColorModel(file, picture->dataOffset, attribute);
        return attribute;
    }
    return rgbPicture(picture->nominalSize);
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
    QFile file(strImagePath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray magic = readBlockAt(file, 0, 6);
    if (magic == "GIF87a" || magic == "GIF89a")
        return gifAttribute(file);
    if (magic.startsWith("icns"))
        return icnsAttribute(file);
    if (pictureFormatAt(file, 0) == PictureFormat::Jpeg) {
        // Qt's reader learns a JPEG's size by going through every segment before the frame, in time that
        // grows with the square of their number: a small file of many comments kept the information line
        // waiting for seconds. The frame's own header says the size.
        if (const std::optional<JpegFrame> frame = firstJpegFrame(file)) {
            if (!frame->size.isEmpty()) {
                attribute.iWidth = frame->size.width();
                attribute.iHeight = frame->size.height();
            }
            attribute.strColorModel = frame->colorModel;
        }
        attribute.strProfileName = profileDescription(embeddedProfile(file));
        return attribute;
    }
    if (!file.seek(0))
        return std::nullopt;
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    if (!readHeader(reader, attribute))
        return std::nullopt;
    takeStatedColorModel(file, 0, attribute);
    attribute.strProfileName = profileDescription(embeddedProfile(file));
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
