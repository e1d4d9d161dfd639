#pragma once

// Images for the preview: WebP through libwebp (by extension), everything else through Qt's image
// readers. A null image means "no image"; nothing is reported.

#include <QImage>
#include <QString>

// ".webp" in any letter case goes to `imageFromWebPPath`; any other file to Qt's readers (by content).
QImage imageAutoAnalyseFileFormat(const QString& path);

// The WebP file decoded without copying: the image borrows the decoder's buffer and releases it with
// `globbalFreeWebPData` when the image and every copy of it are gone. Transparency is kept, colours are
// not premultiplied (Format_RGBA8888). Null for an empty path, an unreadable or damaged file.
QImage imageFromWebPPath(const QString& path);

// True when the name's extension is ".gif" in any letter case.
bool globalIsGifImage(const QString& strImagePath);

// A new image of the receiver's size transformed by the rotation as a vector (each part taken as an
// absolute value), the receiver drawn centred and rotated, replacing what is below.
QImage rotatedImage(const QImage& image, qreal degrees);
// A new image of the rotated receiver's bounding box, the receiver drawn centred and rotated over a
// transparent background.
QImage imageRotated(const QImage& image, qreal degrees);

// The image rendered anew over its whole size into a bitmap of its own (premultiplied ARGB, sharing
// nothing with the source), as an export writes it. Null for a null image or when no bitmap can be made.
QImage globalConvertToCGImage(const QImage& sIImage);
