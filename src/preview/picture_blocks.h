#pragma once

// What a picture file's own blocks say before any pixel is decoded: the colour model its header states,
// the colour profile it embeds, a GIF's canvas, an icon file's first picture. Every reader here is
// bounded by the limits below, whatever the file claims, so that the preview's information line never waits
// long for a hostile file.

#include <QByteArray>
#include <QFile>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

// No colour profile is this large; a larger claim is damage or a trap, and is not read.
inline constexpr qint64 kMaxProfileBytes = 16 * 1024 * 1024;

// `size` bytes from `offset`; fewer at the file's end, none when the offset is out of reach.
QByteArray readBlockAt(QFile& file, qint64 offset, qint64 size);

// The kinds of file whose blocks are walked below, told by the magic at `start`.
enum class PictureFormat { Png, Jpeg, Tiff, Other };
PictureFormat pictureFormatAt(QFile& file, qint64 start);

// Called for each block of a walk, in file order, with the block's kind (a PNG chunk's type, a JPEG
// segment's marker) and where its data lies; the walk goes on while it returns true.
template <typename Kind>
using BlockVisitor = std::function<bool(const Kind& kind, qint64 at, qint64 length)>;
// The blocks of a PNG or JPEG file that begins at `start`, up to its pixel data. A walk also ends at
// damage and after more blocks than any real header has.
void walkPngChunks(QFile& file, qint64 start, const BlockVisitor<QByteArray>& visit);
void walkJpegSegments(QFile& file, qint64 start, const BlockVisitor<quint8>& visit);

// The first image's directory of a TIFF file.
struct TiffDirectory {
    bool littleEndian = true;
    QByteArray entries;  // 12 bytes each: tag, type, count, then the value or where it lies

    quint16 u16(const char* p) const;
    quint32 u32(const char* p) const;
    // The entry of `tag`, or null.
    const char* find(quint16 tag) const;
};
// No value when the file at `start` is not a TIFF file or its directory is cut short.
std::optional<TiffDirectory> firstTiffDirectory(QFile& file, qint64 start);

// The colour model the header of a PNG (colour type), JPEG (components of the first frame) or TIFF
// (photometric interpretation of the first directory) file at `start` states: "Gray", "RGB", "CMYK" or
// "Lab"; empty when the header is damaged or states a model of none of these. No value for any other file.
std::optional<QString> statedColorModel(QFile& file, qint64 start = 0);

// JPEG: the header of the first frame, its size and the colour model its components state ("Gray",
// "RGB", "CMYK"; empty for another count or a header cut short, and then the size is empty too). No
// value when no frame header comes before the pixel data, the end of the file or the walk's limit.
struct JpegFrame {
    QSize size;
    QString colorModel;
};
std::optional<JpegFrame> firstJpegFrame(QFile& file, qint64 start = 0);

// The profile a PNG ("iCCP"), JPEG ("ICC_PROFILE" segments) or TIFF (tag 34675) file embeds, by the
// file's content; empty for any other file or when none is found before the pixel data.
QByteArray embeddedProfile(QFile& file);
// The profile's own description ("desc" tag: a version 2 text, or of a version 4 list the English text,
// else the first); empty when the profile has none or is damaged.
QString profileDescription(const QByteArray& profile);

// GIF: the blocks up to the first frame.
struct GifHead {
    // The canvas the frames are drawn on; a side the file leaves at 0 reaches to the first frame's edge,
    // as Qt's reader (and so the viewer) takes it.
    QSize canvas;
    // The ICC profile of an "ICCRGBG1012" application extension before the first frame; empty when none.
    QByteArray profile;
};
// No value when the file is not a GIF, ends or is damaged before its first frame's descriptor, or holds
// more before that frame than a profile could explain.
std::optional<GifHead> readGifHead(QFile& file);

// An icon file's first picture element, in file order (the table of contents, masks and other
// elements are passed over).
struct IcnsPicture {
    QSize nominalSize;      // the size its kind stands for
    qint64 dataOffset = 0;  // where its data begins: a PNG file, or the kind's own pixel encoding
};
// No value when the file is not an icon file or its elements are damaged before a picture is found.
std::optional<IcnsPicture> firstIcnsPicture(QFile& file);
