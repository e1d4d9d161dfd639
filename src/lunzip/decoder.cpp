#include "lunzip/decoder.h"

#include "engine/zip_engine.h"

#include <lzlib.h>
#include <lzma.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr std::size_t kBufferSize = 65536;
// Decoded data goes out in large pieces: one write per 64 KiB cost measurably more system time
// than the reference tool's 1 MiB writes.
constexpr std::size_t kOutBufferSize = 1 << 20;
constexpr std::size_t kLzipHeaderSize = 6;
constexpr std::size_t kLzmaHeaderSize = 13;
constexpr std::uint8_t kMagic[4] = {'L', 'Z', 'I', 'P'};

bool cancelled()
{
    return ZipIsNeedCancelProcess() != 0;
}

std::uint32_t decodedDictionarySize(std::uint8_t coded)
{
    const std::uint32_t base = 1u << (coded & 0x1F);
    return base - (base / 16) * (coded >> 5);
}

bool isLzmaAloneHeader(const std::uint8_t* h)
{
    return h[0] < 225 && (h[12] == 0 || h[12] == 0xFF) && h[12] == h[11];
}

struct DecoderDeleter { void operator()(LZ_Decoder* d) const { LZ_decompress_close(d); } };
struct LzmaStreamEnd { void operator()(lzma_stream* s) const { lzma_end(s); } };

class FileDecoder
{
public:
    FileDecoder(InputStream& input, const DecodeSettings& settings, DataSink* sink, const Reporter& reporter)
        : m_input(input), m_settings(settings), m_sink(sink), m_reporter(reporter),
          m_in(new std::uint8_t[kBufferSize]), m_out(new std::uint8_t[kOutBufferSize])
    {
    }

    int run(DecodedFormat& format);

private:
    int checkNextHeader(std::uint64_t pos, bool first, bool& done, DecodedFormat& format);
    int decodeLzipMember(std::uint64_t start, std::uint64_t& memberSize);
    int decodeLzmaAlone();
    // Hands decoded bytes to the sink (if any); false with errno set when the write failed.
    bool emit(const std::uint8_t* data, std::size_t size);
    int trailingData();

    InputStream& m_input;
    const DecodeSettings& m_settings;
    DataSink* m_sink;
    const Reporter& m_reporter;
    std::unique_ptr<std::uint8_t[]> m_in;
    std::unique_ptr<std::uint8_t[]> m_out;
    std::unique_ptr<LZ_Decoder, DecoderDeleter> m_lz;
};

bool FileDecoder::emit(const std::uint8_t* data, std::size_t size)
{
    return !m_sink || size == 0 || m_sink->write(data, size);
}

int FileDecoder::trailingData()
{
    if (m_settings.trailingError) {
        m_reporter.file("Trailing data not allowed.");
        return kFileCorrupt;
    }
    return kFileOk;
}

// Looks at the bytes at `pos`: `done` when the file ends well there, an error for a bad header, else 0
// with `format` set for the member that starts there.
int FileDecoder::checkNextHeader(std::uint64_t pos, bool first, bool& done, DecodedFormat& format)
{
    done = false;
    std::uint8_t h[kLzmaHeaderSize] = {};
    const ssize_t got = m_input.readAt(h, sizeof h, pos);
    if (got < 0)
        return ioFailed(m_reporter, "Read error");
    const std::size_t n = std::size_t(got);
    if (n <= kLzipHeaderSize) {
        if (first) {
            m_reporter.file("File ends unexpectedly at member header.");
            return kFileCorrupt;
        }
        done = true;
        if (n == 0)
            return kFileOk;
        if (std::memcmp(h, kMagic, std::min<std::size_t>(n, 4)) == 0) {
            m_reporter.file("Truncated header in multimember file.");
            return kFileCorrupt;
        }
        return trailingData();
    }
    if (std::memcmp(h, kMagic, 4) != 0) {
        if (!first) {
            done = true;
            const int right = (h[0] == 'L') + (h[1] == 'Z') + (h[2] == 'I') + (h[3] == 'P');
            if (right >= 2 && !m_settings.looseTrailing) {
                m_reporter.file("Corrupt header in multimember file.");
                return kFileCorrupt;
            }
            return trailingData();
        }
        if (n == kLzmaHeaderSize && isLzmaAloneHeader(h)) {
            format = DecodedFormat::lzmaAlone;
            return kFileOk;
        }
        m_reporter.file("Bad magic number (file not in lzip format).");
        return kFileCorrupt;
    }
    if (h[4] != 1) {
        m_reporter.file("Version " + std::to_string(h[4]) + " member format not supported.");
        return kFileCorrupt;
    }
    const std::uint32_t dictionary = decodedDictionarySize(h[5]);
    if ((h[5] & 0x1F) > 29 || dictionary < (1u << 12) || dictionary > (1u << 29)) {
        m_reporter.file("Invalid dictionary size in member header.");
        return kFileCorrupt;
    }
    format = DecodedFormat::lzip;
    return kFileOk;
}

int FileDecoder::run(DecodedFormat& format)
{
    format = DecodedFormat::none;
    std::uint64_t pos = 0;
    for (bool first = true;; first = false) {
        bool done = false;
        DecodedFormat memberFormat = DecodedFormat::none;
        if (const int r = checkNextHeader(pos, first, done, memberFormat); r != kFileOk || done)
            return r;
        if (first)
            format = memberFormat;
        if (memberFormat == DecodedFormat::lzmaAlone)
            return decodeLzmaAlone();  // one member, nothing follows
        std::uint64_t memberSize = 0;
        if (const int r = decodeLzipMember(pos, memberSize); r != kFileOk)
            return r;
        pos += memberSize;
    }
}

// Decodes the member that starts at `start`. The decoder is fed from there; it may buffer bytes past the
// member's end, which are dropped with the reset before the next member, whose header this code checks
// itself so that trailing data never reaches the decoder.
int FileDecoder::decodeLzipMember(std::uint64_t start, std::uint64_t& memberSize)
{
    if (!m_lz) {
        m_lz.reset(LZ_decompress_open());
        if (!m_lz || LZ_decompress_errno(m_lz.get()) != LZ_ok) {
            m_reporter.file("Not enough memory.");
            return kFileEnvironment;
        }
    } else {
        LZ_decompress_reset(m_lz.get());
    }
    LZ_Decoder* const lz = m_lz.get();
    std::uint64_t feed = start;
    bool inputEnded = false;
    int idleSteps = 0;
    while (true) {
        bool progressed = false;
        const int room = LZ_decompress_write_size(lz);
        if (room > 0 && !inputEnded) {
            const std::size_t want = std::min<std::size_t>(std::size_t(room), kBufferSize);
            const ssize_t n = m_input.readSomeAt(m_in.get(), want, feed);
            if (n < 0)
                return ioFailed(m_reporter, "Read error");
            if (n == 0) {
                LZ_decompress_finish(lz);
                inputEnded = true;
            } else {
                const int taken = LZ_decompress_write(lz, m_in.get(), int(n));
                if (taken > 0)
                    feed += std::uint64_t(taken);
            }
            progressed = true;
        }
        const int rd = LZ_decompress_read(lz, m_out.get(), int(kOutBufferSize));
        if (rd > 0 && !emit(m_out.get(), std::size_t(rd)))
            return ioFailed(m_reporter, "Can't write output file");
        // lzlib may hand out the last good bytes and flag the error in the same call.
        if (const LZ_Errno e = LZ_decompress_errno(lz); rd < 0 || e != LZ_ok) {
            if (e == LZ_mem_error) {
                m_reporter.file("Not enough memory.");
                return kFileEnvironment;
            }
            if (e == LZ_unexpected_eof)
                m_reporter.file("File ends unexpectedly at pos " +
                                std::to_string(start + LZ_decompress_member_position(lz)) + ".");
            else
                m_reporter.file("Data error (corrupt data, or a CRC or size mismatch in the member trailer).");
            return kFileCorrupt;
        }
        const std::uint64_t consumed = start + LZ_decompress_member_position(lz);
        m_input.release(consumed);  // what the decoder has used; what it holds beyond may be the next member
        g_sZipResult.dwCompletedSize.store(consumed, std::memory_order_relaxed);
        if (cancelled())
            return userCancel(m_reporter);
        if (LZ_decompress_member_finished(lz) == 1) {
            memberSize = LZ_decompress_member_position(lz);
            return kFileOk;
        }
        // The decoder neither takes input nor gives output: the stream cannot go on.
        idleSteps = (rd > 0 || progressed) ? 0 : idleSteps + 1;
        if (idleSteps > 2) {
            m_reporter.file("Unexpected EOF.");
            return kFileCorrupt;
        }
    }
}

int FileDecoder::decodeLzmaAlone()
{
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_alone_decoder(&stream, UINT64_MAX) != LZMA_OK) {
        m_reporter.file("Not enough memory.");
        return kFileEnvironment;
    }
    std::unique_ptr<lzma_stream, LzmaStreamEnd> guard(&stream);
    std::uint64_t feed = 0;
    bool inputEnded = false;
    while (true) {
        if (stream.avail_in == 0 && !inputEnded) {
            const ssize_t n = m_input.readSomeAt(m_in.get(), kBufferSize, feed);
            if (n < 0)
                return ioFailed(m_reporter, "Read error");
            inputEnded = n == 0;
            feed += std::uint64_t(n);
            m_input.release(feed);
            stream.next_in = m_in.get();
            stream.avail_in = std::size_t(n);
        }
        stream.next_out = m_out.get();
        stream.avail_out = kOutBufferSize;
        const lzma_ret ret = lzma_code(&stream, inputEnded ? LZMA_FINISH : LZMA_RUN);
        if (!emit(m_out.get(), kOutBufferSize - stream.avail_out))
            return ioFailed(m_reporter, "Can't write output file");
        g_sZipResult.dwCompletedSize.store(stream.total_in, std::memory_order_relaxed);
        if (cancelled())
            return userCancel(m_reporter);
        switch (ret) {
        case LZMA_OK:
            continue;
        case LZMA_STREAM_END:
            return kFileOk;
        case LZMA_MEM_ERROR:
        case LZMA_MEMLIMIT_ERROR:
            m_reporter.file("Not enough memory.");
            return kFileEnvironment;
        case LZMA_BUF_ERROR:
            m_reporter.file("Unexpected EOF.");
            return kFileCorrupt;
        case LZMA_FORMAT_ERROR:
        case LZMA_OPTIONS_ERROR:
            m_reporter.file("Bad magic number (file not in lzip format).");
            return kFileCorrupt;
        default:
            m_reporter.file("Data error.");
            return kFileCorrupt;
        }
    }
}

}  // namespace

int decodeFile(InputStream& input, const DecodeSettings& settings, DataSink* sink, const Reporter& reporter,
               DecodedFormat& format)
{
    FileDecoder decoder(input, settings, sink, reporter);
    return decoder.run(format);
}
