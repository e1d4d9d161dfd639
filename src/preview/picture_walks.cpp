// The block structure of PNG, JPEG and TIFF files, walked up to the pixel data. What the blocks hold is
// for the callers; here every walk is kept short whatever the file claims, so that the preview's
// information line never waits long for it.

#include "preview/picture_blocks.h"

#include <QtEndian>

namespace {

// A real header has a few dozen blocks before its pixels (a profile split over 256 JPEG segments is the
// most seen); a file that has not reached its pixels after this many is damaged or a trap. Each block
// may cost a read from the disk, so it is the count that keeps a walk quick.
constexpr int kMaxHeaderBlocks = 4096;
// Stray bytes in a JPEG header are looked through this many at a time, each read one block.
constexpr qint64 kStrayBytesRead = 512;

}  // namespace

QByteArray readBlockAt(QFile& file, qint64 offset, qint64 size)
{
    if (offset < 0 || size < 0 || !file.seek(offset))
        return {};
    return file.read(size);
}

PictureFormat pictureFormatAt(QFile& file, qint64 start)
{
    const QByteArray magic = readBlockAt(file, start, 8);
    if (magic == "\x89PNG\r\n\x1a\n")
        return PictureFormat::Png;
    if (magic.startsWith("\xFF\xD8"))
        return PictureFormat::Jpeg;
    if (magic.startsWith(QByteArray("II*\0", 4)) || magic.startsWith(QByteArray("MM\0*", 4)))
        return PictureFormat::Tiff;
    return PictureFormat::Other;
}

void walkPngChunks(QFile& file, qint64 start, const BlockVisitor<QByteArray>& visit)
{
    qint64 pos = start + 8;
    for (int block = 0; block < kMaxHeaderBlocks; ++block) {
        const QByteArray head = readBlockAt(file, pos, 8);
        if (head.size() != 8)
            return;
        const qint64 length = qFromBigEndian<quint32>(head.constData());
        const QByteArray type = head.mid(4, 4);
        if (type == "IDAT" || type == "IEND" || !visit(type, pos + 8, length))
            return;
        pos += 12 + length;
    }
}

void walkJpegSegments(QFile& file, qint64 start, const BlockVisitor<quint8>& visit)
{
    qint64 pos = start + 2;
    // Fill bytes, markers without a length and each stretch of stray bytes count as blocks too: a run of
    // them is as long as a file.
    for (int block = 0; block < kMaxHeaderBlocks; ++block) {
        const QByteArray head = readBlockAt(file, pos, 4);
        if (head.size() != 4)
            return;
        if (quint8(head[0]) != 0xFF) {
            // Bytes that begin no marker are passed over to the next 0xFF, as the JPEG library does
            // ("extraneous bytes before marker"): writers leave some after a segment, or give an Exif
            // segment a length a few bytes short, and every reader shows such a file.
            const QByteArray stray = readBlockAt(file, pos, kStrayBytesRead);
            const qsizetype next = stray.indexOf('\xFF');
            if (next < 0 && stray.size() < kStrayBytesRead)
                return;
            pos += next < 0 ? stray.size() : next;
            continue;
        }
        const quint8 marker = quint8(head[1]);
        // 0xFF 0x00 is a stuffed byte of entropy-coded data, not a marker: passed over like stray bytes.
        if (marker == 0x00 || marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            pos += 2;
            continue;
        }
        if (marker == 0xFF) {  // fill byte
            ++pos;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9)
            return;
        const qint64 length = qFromBigEndian<quint16>(head.constData() + 2);
        if (length < 2 || !visit(marker, pos + 4, length - 2))
            return;
        pos += 2 + length;
    }
}

quint16 TiffDirectory::u16(const char* p) const
{
    return littleEndian ? qFromLittleEndian<quint16>(p) : qFromBigEndian<quint16>(p);
}

quint32 TiffDirectory::u32(const char* p) const
{
    return littleEndian ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p);
}

const char* TiffDirectory::find(quint16 tag) const
{
    for (qsizetype at = 0; at + 12 <= entries.size(); at += 12)
        if (u16(entries.constData() + at) == tag)
            return entries.constData() + at;
    return nullptr;
}

std::optional<TiffDirectory> firstTiffDirectory(QFile& file, qint64 start)
{
    if (pictureFormatAt(file, start) != PictureFormat::Tiff)
        return std::nullopt;
    TiffDirectory directory;
    directory.littleEndian = readBlockAt(file, start, 2) == "II";
    const QByteArray header = readBlockAt(file, start + 4, 4);
    if (header.size() != 4)
        return std::nullopt;
    const qint64 at = start + directory.u32(header.constData());
    const QByteArray countBytes = readBlockAt(file, at, 2);
    if (countBytes.size() != 2)
        return std::nullopt;
    // At most 65,535 entries of 12 bytes: the count itself bounds the read.
    const qint64 count = directory.u16(countBytes.constData());
    directory.entries = readBlockAt(file, at + 2, count * 12);
    if (directory.entries.size() != count * 12)
        return std::nullopt;
    return directory;
}
