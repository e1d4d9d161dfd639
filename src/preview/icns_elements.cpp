// An icon file's elements, walked by their headers to the first picture. Qt's icon reader states neither
// size nor pixel format before it decodes, and what it decodes first may be a PNG of any size; each
// element's kind states its size, and a PNG element's own header says the rest.

#include "preview/picture_blocks.h"

#include <QtEndian>

#include <algorithm>

namespace {

// An icon file holds a few dozen elements; a longer walk is damage or a trap.
constexpr int kMaxIcnsElements = 256;

struct IcnsKind {
    char type[5];
    int width;
    int height;
};

// The picture kinds. The newer ones hold a PNG (or JPEG 2000) file; the older ones their own run-length,
// palette or 1-bit pixels at a fixed size (a 1-bit icon is drawn with its mask, in colour like the rest).
constexpr IcnsKind kIcnsKinds[] = {
    {"ICN#", 32, 32},     {"icm#", 16, 12},     {"ics#", 16, 16},     {"ich#", 48, 48},
    {"icm4", 16, 12},     {"ics4", 16, 16},     {"icl4", 32, 32},     {"ich4", 48, 48},
    {"icm8", 16, 12},     {"ics8", 16, 16},     {"icl8", 32, 32},     {"ich8", 48, 48},
    {"is32", 16, 16},     {"il32", 32, 32},     {"ih32", 48, 48},     {"it32", 128, 128},
    {"ic04", 16, 16},     {"ic05", 32, 32},     {"icsb", 18, 18},     {"icsB", 36, 36},
    {"sb24", 24, 24},     {"SB24", 48, 48},     {"icp4", 16, 16},     {"icp5", 32, 32},
    {"icp6", 64, 64},     {"ic07", 128, 128},   {"ic08", 256, 256},   {"ic09", 512, 512},
    {"ic10", 1024, 1024}, {"ic11", 32, 32},     {"ic12", 64, 64},     {"ic13", 256, 256},
    {"ic14", 512, 512},
};

const IcnsKind* pictureKind(const QByteArray& type)
{
    for (const IcnsKind& kind : kIcnsKinds)
        if (type == QByteArray::fromRawData(kind.type, 4))
            return &kind;
    return nullptr;
}

}  // namespace

std::optional<IcnsPicture> firstIcnsPicture(QFile& file)
{
    const QByteArray header = readBlockAt(file, 0, 8);
    if (header.size() != 8 || !header.startsWith("icns"))
        return std::nullopt;
    // The file's length as the header states it, never past the file's end.
    const qint64 end = std::min<qint64>(qFromBigEndian<quint32>(header.constData() + 4), file.size());
    qint64 pos = 8;
    for (int element = 0; element < kMaxIcnsElements && pos + 8 <= end; ++element) {
        const QByteArray head = readBlockAt(file, pos, 8);
        if (head.size() != 8)
            return std::nullopt;
        const qint64 length = qFromBigEndian<quint32>(head.constData() + 4);
        if (length < 8 || pos + length > end)
            return std::nullopt;
        const IcnsKind* kind = pictureKind(head.left(4));
        if (kind && length > 8)
            return IcnsPicture{QSize(kind->width, kind->height), pos + 8};
        pos += length;
    }
    return std::nullopt;
}
