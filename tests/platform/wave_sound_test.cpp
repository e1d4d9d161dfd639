/*
 * Builds little-endian RIFF WAVE files byte by byte and checks that readWaveSound gives a format
 * and sample bytes for plain and extensible 8-, 16- and 32-bit integer and 32-bit float data, and
 * nothing for the rest. The helpers nest: fmtChunk and chunk make chunks, and riff wraps them
 * behind the RIFF header and the "WAVE" tag. Each case gives the expected sample format, channel
 * count and byte count, or Unknown for a file that must give nothing.
 */
#include "platform/wave_sound.h"

#include <gtest/gtest.h>

namespace {

// Writes v least significant byte first, as RIFF stores every number; 22050 (0x5622) gives the
// bytes 22 56 00 00.
void append32(QByteArray& out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

// The same little-endian order, for two bytes.
void append16(QByteArray& out, quint16 v)
{
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

// With extensible the format tag becomes 0xFFFE and the real tag moves into the extension, so a
// reader must look there to learn the sample type.
QByteArray fmtChunk(quint16 tag, quint16 channels, quint32 rate, quint16 bits, bool extensible = false)
{
    QByteArray body;
    append16(body, extensible ? 0xFFFE : tag);
    append16(body, channels);
    append32(body, rate);
    // Byte rate and block align follow from the other fields; for 16-bit stereo at 22050 a frame
    // is 2*16/8 = 4 bytes and the rate is 88200 bytes a second.
    append32(body, rate * channels * bits / 8);
    append16(body, quint16(channels * bits / 8));
    append16(body, bits);
    if (extensible) {
        // Extension size 22, valid bits equal to the container's, no channel mask, then the
        // sub-format, whose first two bytes are the tag and the rest of its identifier after it.
        append16(body, 22);
        append16(body, bits);
        append32(body, 0);
        append16(body, tag);
        body.append(QByteArray("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14));
    }
    QByteArray chunk("fmt ");
    append32(chunk, quint32(body.size()));
    return chunk + body;
}

// A statedSize of -1 writes the body's real size; any other value is written instead, to make a
// header whose size does not match its body.
QByteArray chunk(const char* id, const QByteArray& body, qint64 statedSize = -1)
{
    QByteArray out(id, 4);
    append32(out, quint32(statedSize < 0 ? body.size() : statedSize));
    out += body;
    // An odd body gets RIFF's pad byte so the next chunk starts at an even offset, as the odd
    // "LIST" case needs; a chunk with a stated size gets none.
    if (body.size() % 2 && statedSize < 0)
        out.append('\0');
    return out;
}

QByteArray riff(const QByteArray& chunks)
{
    QByteArray out("RIFF");
    // The RIFF size counts the "WAVE" tag and every chunk, not the first eight bytes.
    append32(out, quint32(4 + chunks.size()));
    return out + "WAVE" + chunks;
}

TEST(WaveSound, ReadsTheFormatsThatPlayAndRefusesTheRest)
{
    const QByteArray samples(96, '\x11');
    struct Case {
        const char* name;
        QByteArray file;
        QAudioFormat::SampleFormat format;  // Unknown: nothing read
        int channels;
        qsizetype sampleBytes;
    };
    // In the cut-data case 95 bytes of 16-bit stereo hold 23 whole 4-byte frames, hence 92; the
    // cut format chunk keeps only 6 bytes of its body after the 8-byte header.
    const QList<Case> cases = {
        {"16-bit mono", riff(fmtChunk(1, 1, 22050, 16) + chunk("data", samples)), QAudioFormat::Int16, 1, 96},
        {"8-bit stereo", riff(fmtChunk(1, 2, 8000, 8) + chunk("data", samples)), QAudioFormat::UInt8, 2, 96},
        {"32-bit float", riff(fmtChunk(3, 2, 48000, 32) + chunk("data", samples)), QAudioFormat::Float, 2, 96},
        {"extensible 32-bit integer", riff(fmtChunk(1, 2, 44100, 32, true) + chunk("data", samples)),
         QAudioFormat::Int32, 2, 96},
        {"a list chunk of odd length before the data",
         riff(fmtChunk(1, 1, 22050, 16) + chunk("LIST", "abc") + chunk("data", samples)), QAudioFormat::Int16, 1, 96},
        {"a data size running past the end is cut to whole frames",
         riff(fmtChunk(1, 2, 22050, 16) + chunk("data", samples.left(95), 0xFFFFFFFF)), QAudioFormat::Int16, 2, 92},
        {"24-bit samples", riff(fmtChunk(1, 1, 22050, 24) + chunk("data", samples)), QAudioFormat::Unknown, 0, 0},
        {"compressed (ADPCM)", riff(fmtChunk(2, 1, 22050, 4) + chunk("data", samples)), QAudioFormat::Unknown, 0, 0},
        {"data before the format", riff(chunk("data", samples) + fmtChunk(1, 1, 22050, 16)), QAudioFormat::Unknown, 0, 0},
        {"no data chunk", riff(fmtChunk(1, 1, 22050, 16)), QAudioFormat::Unknown, 0, 0},
        {"an empty data chunk", riff(fmtChunk(1, 1, 22050, 16) + chunk("data", {})), QAudioFormat::Unknown, 0, 0},
        {"a cut format chunk", riff(fmtChunk(1, 1, 22050, 16).left(14)), QAudioFormat::Unknown, 0, 0},
        {"no channels", riff(fmtChunk(1, 0, 22050, 16) + chunk("data", samples)), QAudioFormat::Unknown, 0, 0},
        {"not a WAVE file", QByteArray("RIFF\x10\0\0\0AVI LIST", 16), QAudioFormat::Unknown, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<platform::WaveSound> sound = platform::readWaveSound(c.file);
        // Unknown marks a file that must give no sound, so only that is checked.
        if (c.format == QAudioFormat::Unknown) {
            EXPECT_FALSE(sound.has_value());
            continue;
        }
        ASSERT_TRUE(sound.has_value());
        EXPECT_EQ(sound->format.sampleFormat(), c.format);
        EXPECT_EQ(sound->format.channelCount(), c.channels);
        EXPECT_EQ(sound->samples.size(), c.sampleBytes);
    }
}

}  // namespace
