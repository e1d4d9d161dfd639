/*
 * Parses a RIFF WAVE byte array into a QAudioFormat and its sample bytes. readWaveSound walks the
 * chunk list from offset 12 and hands the fmt chunk's body to formatOf. The first data chunk after
 * that is returned, cut to whole frames. readLittle decodes every little-endian field. A data
 * chunk met before any fmt chunk, or a short or unsupported fmt chunk, gives nothing.
 */
#include "platform/wave_sound.h"

#include <cstdint>

namespace platform {
namespace {

constexpr std::uint16_t kIntegerPcm = 1;
constexpr std::uint16_t kFloatPcm = 3;
constexpr std::uint16_t kExtensible = 0xFFFE;

// Builds the value from its last byte down, so bytes 0x10 0x27 give 0x2710 = 10000; callers check
// that at + size lies within bytes.
std::uint32_t readLittle(const QByteArray& bytes, qsizetype at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | std::uint8_t(bytes[at + i]);
    return value;
}

std::optional<QAudioFormat> formatOf(const QByteArray& chunk)
{
    if (chunk.size() < 16)
        return std::nullopt;
    std::uint16_t tag = std::uint16_t(readLittle(chunk, 0, 2));
    const int channels = int(readLittle(chunk, 2, 2));
    const std::uint32_t rate = readLittle(chunk, 4, 4);
    const int blockAlign = int(readLittle(chunk, 12, 2));
    const int bits = int(readLittle(chunk, 14, 2));
    if (tag == kExtensible) {
        // The sub-format's first two bytes are the plain format tag.
        if (chunk.size() < 26)
            return std::nullopt;
        tag = std::uint16_t(readLittle(chunk, 24, 2));
    }
    // blockAlign must be exactly one frame: 2 channels of 16 bits give 2 * 16 / 8 = 4, and any
    // other value rejects the file.
    if (channels < 1 || channels > 8 || rate < 1000 || rate > 384000 || blockAlign != channels * bits / 8)
        return std::nullopt;

    QAudioFormat::SampleFormat sampleFormat = QAudioFormat::Unknown;
    if (tag == kIntegerPcm && bits == 8)
        sampleFormat = QAudioFormat::UInt8;
    else if (tag == kIntegerPcm && bits == 16)
        sampleFormat = QAudioFormat::Int16;
    else if (tag == kIntegerPcm && bits == 32)
        sampleFormat = QAudioFormat::Int32;
    else if (tag == kFloatPcm && bits == 32)
        sampleFormat = QAudioFormat::Float;
    else
        return std::nullopt;

    QAudioFormat format;
    format.setSampleFormat(sampleFormat);
    format.setChannelCount(channels);
    format.setSampleRate(int(rate));
    return format;
}

}  // namespace

std::optional<WaveSound> readWaveSound(const QByteArray& bytes)
{
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return std::nullopt;
    std::optional<QAudioFormat> format;
    qsizetype at = 12;
    // Each chunk starts with an 8-byte header (a 4-byte id, then a 4-byte little-endian size);
    // chunks other than fmt and data are skipped.
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const qsizetype size = qsizetype(readLittle(bytes, at + 4, 4));
        const qsizetype body = at + 8;
        // The part of the stated body the file really holds: a stated size of 1000 with 600 bytes
        // left gives 600.
        const qsizetype present = std::min(size, bytes.size() - body);
        if (id == "fmt ") {
            // Only a data chunk may be cut short; a truncated fmt chunk rejects the file.
            if (present < size)
                return std::nullopt;
            format = formatOf(bytes.mid(body, size));
            if (!format)
                return std::nullopt;
        } else if (id == "data") {
            if (!format)
                return std::nullopt;
            const qsizetype frame = format->bytesPerFrame();
            // Drops a trailing partial frame: with 4-byte frames and 1003 bytes present, whole is
            // 1000.
            const qsizetype whole = present - present % frame;
            if (whole == 0)
                return std::nullopt;
            return WaveSound{*format, bytes.mid(body, whole)};
        }
        // Chunks are padded to an even length.
        at = body + size + (size & 1);
    }
    // The headers ran out before any data chunk.
    return std::nullopt;
}

}  // namespace platform
