// A GIF's blocks up to its first frame, walked without decoding any of them. Qt's own reader learns a
// GIF's size by scanning every frame of the file, which for a long animation keeps the preview's line
// waiting; the first frame's descriptor says all that line needs.

#include "preview/picture_blocks.h"

#include <QtEndian>

#include <algorithm>

namespace {

// A colour table, a few small extensions and a profile come before a first frame; a file that has not
// reached one after this much is damaged or a trap.
constexpr qint64 kMaxGifLeadBytes = kMaxProfileBytes + 1024 * 1024;

// Reads the blocks one after another from the file's buffer: sub-blocks are at most 255 bytes, and a
// seek for each would make a system call of each.
class GifBlockReader {
public:
    explicit GifBlockReader(QFile& file) : m_file(file) {}

    bool within() const { return m_file.pos() <= kMaxGifLeadBytes; }
    std::optional<quint8> byte()
    {
        char c = 0;
        return m_file.getChar(&c) ? std::optional<quint8>(quint8(c)) : std::nullopt;
    }
    bool read(char* into, qint64 size) { return m_file.read(into, size) == size; }
    bool skip(qint64 size)
    {
        char scratch[256];
        while (size > 0) {
            const qint64 part = std::min<qint64>(size, sizeof(scratch));
            if (!read(scratch, part))
                return false;
            size -= part;
        }
        return true;
    }

private:
    QFile& m_file;
};

// The data sub-blocks of an extension up to their terminator; appended to `into` when it is given and
// stays within a profile's size (else `into` is emptied and the rest passed over).
bool readSubBlocks(GifBlockReader& blocks, QByteArray* into)
{
    char data[255];
    for (;;) {
        const std::optional<quint8> length = blocks.byte();
        if (!length || !blocks.within())
            return false;
        if (*length == 0)
            return true;
        if (!blocks.read(data, *length))
            return false;
        if (into && into->size() + *length > kMaxProfileBytes) {
            into->clear();
            into = nullptr;
        }
        if (into)
            into->append(data, *length);
    }
}

}  // namespace

std::optional<GifHead> readGifHead(QFile& file)
{
    if (!file.seek(0))
        return std::nullopt;
    GifBlockReader blocks(file);
    char screen[13];
    if (!blocks.read(screen, sizeof(screen)))
        return std::nullopt;
    const QByteArray signature(screen, 6);
    if (signature != "GIF87a" && signature != "GIF89a")
        return std::nullopt;
    const int screenWidth = qFromLittleEndian<quint16>(screen + 6);
    const int screenHeight = qFromLittleEndian<quint16>(screen + 8);
    const quint8 flags = quint8(screen[10]);
    if ((flags & 0x80) && !blocks.skip(qint64(3) << ((flags & 7) + 1)))
        return std::nullopt;

    GifHead head;
    bool profileSeen = false;
    for (;;) {
        const std::optional<quint8> introducer = blocks.byte();
        if (!introducer || !blocks.within())
            return std::nullopt;
        if (*introducer == 0x2C) {
            char descriptor[9];
            if (!blocks.read(descriptor, sizeof(descriptor)))
                return std::nullopt;
            const int left = qFromLittleEndian<quint16>(descriptor);
            const int top = qFromLittleEndian<quint16>(descriptor + 2);
            const int width = qFromLittleEndian<quint16>(descriptor + 4);
            const int height = qFromLittleEndian<quint16>(descriptor + 6);
            head.canvas = QSize(screenWidth > 0 ? screenWidth : left + width, screenHeight > 0 ? screenHeight : top + height);
            return head;
        }
        if (*introducer != 0x21)
            return std::nullopt;  // the trailer, or damage: no frame
        const std::optional<quint8> label = blocks.byte();
        const std::optional<quint8> idLength = blocks.byte();
        if (!label || !idLength)
            return std::nullopt;
        QByteArray identifier(*idLength, Qt::Uninitialized);
        if (*idLength > 0 && !blocks.read(identifier.data(), *idLength))
            return std::nullopt;
        // The first sub-block of an application extension names it; the profile follows in the rest.
        // Only the first such profile counts.
        const bool profile = *label == 0xFF && identifier == "ICCRGBG1012" && !profileSeen;
        profileSeen = profileSeen || profile;
        if (*idLength > 0 && !readSubBlocks(blocks, profile ? &head.profile : nullptr))
            return std::nullopt;
    }
}
