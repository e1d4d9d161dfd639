/*
 * Walks GIF and WebP files block by block to build each frame's display time in seconds, without
 * decoding pixels. Both readers read only headers and pass over payloads by seeking. A stated time
 * of zero or less becomes kDefaultFrameDelay. A file without the right signature gives no value. A
 * read or seek that fails ends the walk and returns the frames gathered so far.
 */
#include "preview/frame_tables.h"

#include <QFile>

namespace {

double delayOrDefault(double seconds)
{
    return seconds > 0 ? seconds : kDefaultFrameDelay;
}

// Skips a chain of GIF data sub-blocks up to and including its empty terminator.
bool skipSubBlocks(QFile& file)
{
    for (;;) {
        char size = 0;
        if (!file.getChar(&size))
            return false;
        if (size == 0)
            return true;
        if (!file.seek(file.pos() + quint8(size)))
            return false;
    }
}

quint32 littleEndian(const QByteArray& bytes, int at, int count)
{
    quint32 value = 0;
    // Builds the value from the highest byte down; bytes 0x0A 0x00 with count 2 give 10.
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

}  // namespace

std::optional<QList<double>> readGifFrameDelays(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray header = file.read(13);
    if (header.size() < 13 || !(header.startsWith("GIF87a") || header.startsWith("GIF89a")))
        return std::nullopt;
    const quint8 screenFlags = quint8(header.at(10));
    // A colour table holds 2^(n+1) entries of 3 bytes; with n = 7 that is 3 * (2 << 7) = 768 bytes
    // skipped.
    if ((screenFlags & 0x80) && !file.seek(file.pos() + 3 * (2 << (screenFlags & 0x07))))
        return QList<double>();
    QList<double> delays;
    double pending = 0;  // the delay of the next image; 0 when no control block stated one
    for (;;) {
        char introducer = 0;
        if (!file.getChar(&introducer) || introducer == 0x3B)
            return delays;
        if (introducer == 0x21) {
            char label = 0;
            if (!file.getChar(&label))
                return delays;
            if (quint8(label) == 0xF9) {
                const QByteArray control = file.read(5);
                if (control.size() < 5)
                    return delays;
                // A size byte below 4 leaves no room for the delay field. The delay is in
                // hundredths of a second, so 10 gives 0.1.
                if (quint8(control.at(0)) >= 4)
                    pending = littleEndian(control, 2, 2) / 100.0;
                // The block's own size byte was read as part of `control`; what follows is sub-blocks.
                if (!file.seek(file.pos() + quint8(control.at(0)) - 4) || !skipSubBlocks(file))
                    return delays;
            } else if (!skipSubBlocks(file)) {
                return delays;
            }
        } else if (introducer == 0x2C) {
            const QByteArray descriptor = file.read(9);
            if (descriptor.size() < 9)
                return delays;
            // Each image descriptor adds one frame, and `pending` is reset so that a delay is
            // never carried to a later image.
            delays.append(delayOrDefault(pending));
            pending = 0;
            const quint8 flags = quint8(descriptor.at(8));
            if ((flags & 0x80) && !file.seek(file.pos() + 3 * (2 << (flags & 0x07))))
                return delays;
            // The LZW minimum code size byte comes before the image's data sub-blocks and is not
            // needed here.
            char codeSize = 0;
            if (!file.getChar(&codeSize) || !skipSubBlocks(file))
                return delays;
        } else {
            return delays;
        }
    }
}

std::optional<QList<double>> readWebPFrameDelays(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray riff = file.read(12);
    if (riff.size() < 12 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "WEBP")
        return std::nullopt;
    QList<double> delays;
    bool still = false;
    for (;;) {
        const QByteArray chunk = file.read(8);
        if (chunk.size() < 8)
            break;
        const qint64 size = littleEndian(chunk, 4, 4);
        // RIFF chunks are padded to an even length, so a 5-byte payload ends 6 bytes on.
        const qint64 next = file.pos() + size + (size & 1);
        const QByteArray fourcc = chunk.left(4);
        if (fourcc == "ANMF") {
            // Offset, size (3 bytes each, twice), then the duration in milliseconds and the flags.
            const QByteArray frame = file.read(16);
            if (frame.size() < 16)
                break;
            // Bytes 12 to 14 of the ANMF payload hold the 24-bit duration; 40 ms gives 0.04, and 0
            // gives the default.
            delays.append(delayOrDefault(littleEndian(frame, 12, 3) / 1000.0));
        } else if (fourcc == "VP8 " || fourcc == "VP8L") {
            still = true;
        }
        if (!file.seek(next))
            break;
    }
    // A still picture without animation frames counts as one frame of the default time; a file
    // with neither gives an empty list.
    if (delays.isEmpty() && still)
        delays.append(kDefaultFrameDelay);
    return delays;
}
