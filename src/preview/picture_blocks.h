#pragma once

// What a picture file's own blocks say before any pixel is decoded: the colour profile it embeds, a GIF's
// canvas, an icon file's first picture. Every reader here is bounded by the limits below, whatever the
// file claims, so that the preview can ask on the GUI thread.

#include <QByteArray>
#include <QFile>
#include <QSize>

#include <optional>

// No colour profile is this large; a larger claim is damage or a trap, and is not read.
inline constexpr qint64 kMaxProfileBytes = 16 * 1024 * 1024;

// `size` bytes from `offset`; fewer at the file's end, none when the offset is out of reach.
QByteArray readBlockAt(QFile& file, qint64 offset, qint64 size);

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
