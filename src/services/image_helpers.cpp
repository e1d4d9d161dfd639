/*
 * Loads preview images and makes rotated or re-rendered copies of them. WebP files are decoded to
 * an RGBA buffer whose ownership passes to the QImage only once the image exists; other formats go
 * through QImageReader. Both rotation functions compute a target size and share one drawing helper
 * that centres and turns the source.
 */
#include "services/image_helpers.h"

#include "services/path_strings.h"
#include "services/webp_decode.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QtMath>

#include <limits>

namespace {

QImage drawRotated(const QImage& image, qreal degrees, QSizeF size, QPainter::CompositionMode mode)
{
    // Each side is rounded and kept at one pixel or more, so a zero or tiny computed size still
    // gives a usable image.
    const QSize pixels(qMax(1, qRound(size.width())), qMax(1, qRound(size.height())));
    QImage result(pixels, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(mode);
    painter.setOpacity(1.0);
    painter.translate(pixels.width() / 2.0, pixels.height() / 2.0);
    // Positive angles turn counter-clockwise on screen, as the desktop's drawing transforms do.
    painter.rotate(-degrees);
    painter.drawImage(QPointF(-image.width() / 2.0, -image.height() / 2.0), image);
    painter.end();
    return result;
}

}  // namespace

QImage imageFromWebPPath(const QString& path)
{
    if (path.isEmpty())
        return {};
    std::optional<DecodedWebP> decoded = decodeWebPFile(QFile::encodeName(path).toStdString());
    if (!decoded)
        return {};
    // Four bytes per RGBA pixel, so a width of 1000 gives 4000 bytes; QImage takes the row length
    // as an int, so a longer row is refused.
    const qsizetype bytesPerLine = static_cast<qsizetype>(decoded->width) * 4;
    if (bytesPerLine > std::numeric_limits<int>::max())
        return {};
    std::uint8_t* pixels = decoded->pixels.get();
    QImage image(pixels, decoded->width, decoded->height, bytesPerLine, QImage::Format_RGBA8888,
                 globbalFreeWebPData, pixels);
    if (image.isNull())
        return {};  // the buffer is still owned by `decoded` and freed with it
    // Released only after the QImage exists, so the buffer has exactly one owner on every path.
    decoded->pixels.release();  // now owned by the image's cleanup function
    return image;
}

QImage imageAutoAnalyseFileFormat(const QString& path)
{
    if (path.isEmpty())
        return {};
    if (fileExtension(path).compare(QLatin1String(".webp"), Qt::CaseInsensitive) == 0)
        return imageFromWebPPath(path);
    QImageReader reader(path);
    // Content decides the format, so a wrong extension still decodes.
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

bool globalIsGifImage(const QString& strImagePath)
{
    if (strImagePath.isEmpty())
        return false;
    return fileExtension(strImagePath).compare(QLatin1String(".gif"), Qt::CaseInsensitive) == 0;
}

QImage rotatedImage(const QImage& image, qreal degrees)
{
    const qreal radians = qDegreesToRadians(degrees);
    const qreal w = image.width();
    const qreal h = image.height();
    // A 200x100 image at 90 degrees gives |0 − 100| by |200 + 0|, so 100x200; at 45 degrees it
    // gives about 71x212.
    const QSizeF size(qAbs(w * qCos(radians) - h * qSin(radians)), qAbs(w * qSin(radians) + h * qCos(radians)));
    return drawRotated(image, degrees, size, QPainter::CompositionMode_Source);
}

QImage imageRotated(const QImage& image, qreal degrees)
{
    const qreal radians = qDegreesToRadians(degrees);
    const qreal s = qAbs(qSin(radians));
    const qreal c = qAbs(qCos(radians));
    // The bounding box of the turned rectangle: 200x100 at 90 degrees gives 100x200, and at 45
    // degrees about 212x212.
    const QSizeF size(image.height() * s + image.width() * c, image.width() * s + image.height() * c);
    return drawRotated(image, degrees, size, QPainter::CompositionMode_SourceOver);
}

QImage globalConvertToCGImage(const QImage& sIImage)
{
    if (sIImage.isNull())
        return {};
    QImage bitmap(sIImage.size(), QImage::Format_ARGB32_Premultiplied);
    if (bitmap.isNull())
        return {};
    bitmap.fill(Qt::transparent);
    QPainter painter(&bitmap);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Pixel for pixel, whatever scale the source is meant to be shown at.
    const QRect whole(QPoint(0, 0), sIImage.size());
    painter.drawImage(whole, sIImage, whole);
    painter.end();
    // The ratio is carried over so the bitmap shows at the same size as the source.
    bitmap.setDevicePixelRatio(sIImage.devicePixelRatio());
    return bitmap;
}
