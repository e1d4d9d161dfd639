#include "preview/dynamic_image.h"

#include "services/image_helpers.h"
#include "services/path_strings.h"
#include "services/webp_decode.h"

#include <QColorSpace>
#include <QFile>
#include <QImageReader>

#include <limits>

namespace {

// Below this many pixels the profile's name is worth a decode; above, the header's facts suffice.
constexpr qint64 kProfileDecodePixels = 4 * 1024 * 1024;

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

// Whether a picture is decoded to learn its profile and palette: small ones, and pictures with a palette
// whose pixels take no more memory than a small one's.
bool worthDecoding(QSize size, QImage::Format format)
{
    if (!size.isValid())
        return false;
    const qint64 pixels = qint64(size.width()) * size.height();
    if (hasPalette(format))
        return pixels * QImage::toPixelFormat(format).bitsPerPixel() / 8 <= kProfileDecodePixels * 4;
    return pixels <= kProfileDecodePixels;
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
    if (rawValue < 0 || rawValue > 4)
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
        const std::optional<WebPSize> size = readWebPFileSize(QFile::encodeName(strImagePath).toStdString());
        if (!size)
            return std::nullopt;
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
    if (image.colorSpace().isValid())
        attribute.strProfileName = image.colorSpace().description();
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
