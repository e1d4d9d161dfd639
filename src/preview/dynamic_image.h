#pragma once

// The image loader's attribute side: what the preview's information line says about a picture (pixel
// size, colour model, colour profile) from the file's header and blocks, and the bounded decoding of a
// picture for the image viewer.

#include <QImage>
#include <QString>

#include <optional>

// What kind of multi-image file a loader has open.
// `WebP` (an animated WebP's frames) goes beyond the three kinds the loader started with; it is never
// made from a raw value.
enum class ImageType { none = 0, GIF = 1, PDF = 2, ICNS = 3, WebP = 4 };
// The kind of a raw value from 0 to 3; nothing for any other.
std::optional<ImageType> imageTypeFromRawValue(int rawValue);

struct ImageAttribute {
    double iWidth = 0;
    double iHeight = 0;
    QString strColorModel;   // "RGB", "Gray", ...; empty when unknown
    QString strProfileName;  // the embedded colour profile's description; empty when none is known
};

// What a multi-image loader is asked to open.
struct ImageInfo {
    QString strImagePath;
    bool bNeedPassword = false;  // kept for the caller; the loader never reads it
    QString strPassword;         // unlocks an encrypted PDF

    bool isPDFFile() const;
    bool isGIFFile() const;
    bool isIcnsFile() const;
    bool isMultipleImage() const;
    void clearUp();
};

// The largest picture the viewer decodes at full size; a larger one is decoded scaled down so that
// its longer side is `kScaledDecodeSide` (the decoders that can do so never hold the full size).
qint64 previewImageByteLimit();
inline constexpr int kScaledDecodeSide = 4096;

namespace DynamicImage {
// No value for an empty path or a file that is not a readable picture. WebP pictures: the size, when
// the picture decodes (no value otherwise), colour model and profile empty. Others: the first image's
// stored size (orientation not applied); the colour model a PNG, JPEG or TIFF header states, else the one
// Qt's reader names for the pixels (a palette is RGB); and the name of the colour profile embedded in a
// PNG, JPEG, TIFF or GIF file. No pixel is decoded, whatever the picture's size. A GIF is described by
// its blocks up to the first frame, an icon file by its first picture element.
std::optional<ImageAttribute> getImageAttribute(const QString& strImagePath);
// ".gif", ".pdf" or ".icns" in any letter case; no file is opened.
bool isSupportImage(const QString& strImagePath);
}  // namespace DynamicImage

// The picture for the viewer (WebP through libwebp, the rest through Qt's readers by content), scaled
// while decoding when it is larger than `previewImageByteLimit()`. Null when it cannot be decoded.
// Runs on a worker.
QImage loadPreviewImage(const QString& strImagePath);
