#include "lunzip/decoder.h"

#include "engine/zip_engine.h"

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
constexpr std::size_t kLzipTrailerSize = 20;
constexpr std::size_t kLzmaHeaderSize = 13;
constexpr std::uint8_t kMagic[4] = {'L', 'Z', 'I', 'P'};

bool cancelled()
{
    return ZipIsNeedCancelProcess() != 0;
}

std::uint64_t littleEndian(const std::uint8_t* bytes, int count)
{
    std::uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

std::uint32_t decodedDictionarySize(std::uint8_t coded)
{
    const std::uint32_t base = 1u << (coded & 0x1F);
    return base - (base / 16) * (coded >> 5);
}

bool isPowerOfTwo(std::uint32_t n)
{
    return n != 0 && (n & (n - 1)) == 0;
}

// An lzma-alone header only where xz and 7-Zip both take it for one: properties below 225 (lc, lp and pb
// in range), a dictionary of 2^n or 2^n + 2^(n-1) bytes, and a size that is unknown or below 256 GiB (so
// its last two bytes are equal, 0 or 0xFF). A looser test takes any 13 zero bytes for an empty stream and
// calls the start of a damaged file a sound one.
bool isLzmaAloneHeader(const std::uint8_t* h)
{
    const auto dictionary = std::uint32_t(littleEndian(h + 1, 4));
    const std::uint64_t size = littleEndian(h + 5, 8);
    const bool plausibleDictionary = isPowerOfTwo(dictionary) || (dictionary % 3 == 0 && isPowerOfTwo(dictionary / 3));
    return h[0] < 225 && plausibleDictionary && (size == UINT64_MAX || size < (std::uint64_t(1) << 38));
}

struct LzmaStreamEnd { void operator()(lzma_stream* s) const { lzma_end(s); } };

struct MemberHeader
{
    DecodedFormat format = DecodedFormat::none;
    std::uint32_t dictionary = 0;  // of an lzip member
};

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
    int checkNextHeader(std::uint64_t pos, bool first, bool& done, MemberHeader& header);
    int lzip_decode(std::uint64_t start, std::uint32_t dictionary, std::uint64_t& memberSize);
    int checkTrailer(std::uint64_t start, std::uint64_t dataSize, std::uint32_t crc, std::uint64_t trailerPos,
                     std::uint32_t dictionary, std::uint64_t& memberSize);
    int lzma_decode();
    // Runs `stream` over the input from `from` to the stream's end; `crc`, when given, over what it
    // decodes. Progress is `progressBase` plus the stream's input.
    int decodeStream(lzma_stream& stream, std::uint64_t from, std::uint64_t progressBase, std::uint32_t* crc);
    // Hands decoded bytes to the sink (if any); false with errno set when the write failed.
    bool emit(const std::uint8_t* data, std::size_t size);
    int trailingData();

    InputStream& m_input;
    const DecodeSettings& m_settings;
    DataSink* m_sink;
    const Reporter& m_reporter;
    std::unique_ptr<std::uint8_t[]> m_in;
    std::unique_ptr<std::uint8_t[]> m_out;
};

bool FileDecoder::emit(const std::uint8_t* data, std::size_t size)
{
    return !m_sink || size == 0 || m_sink->write(data, size);
}

int FileDecoder::trailingData()
{
    if (m_settings.trailingError) {
        m_reporter.Pp_show_msg("Trailing data not allowed.");
        return kFileCorrupt;
    }
    return kFileOk;
}

// Looks at the bytes at `pos`: `done` when the file ends well there, an error for a bad header, else 0
// with `header` set for the member that starts there.
int FileDecoder::checkNextHeader(std::uint64_t pos, bool first, bool& done, MemberHeader& header)
{
    done = false;
    std::uint8_t h[kLzmaHeaderSize] = {};
    const ssize_t got = m_input.readAt(h, sizeof h, pos);
    if (got < 0)
        return ioFailed(m_reporter, "Read error");
    const std::size_t n = std::size_t(got);
    if (n <= kLzipHeaderSize) {
        if (first) {
            m_reporter.fileError("File ends unexpectedly at member header.");
            return kFileCorrupt;
        }
        done = true;
        if (n == 0)
            return kFileOk;
        if (std::memcmp(h, kMagic, std::min<std::size_t>(n, 4)) == 0) {
            m_reporter.Pp_show_msg("Truncated header in multimember file.");
            return kFileCorrupt;
        }
        return trailingData();
    }
    if (std::memcmp(h, kMagic, 4) != 0) {
        if (!first) {
            done = true;
            const int right = (h[0] == 'L') + (h[1] == 'Z') + (h[2] == 'I') + (h[3] == 'P');
            if (right >= 2 && !m_settings.looseTrailing) {
                m_reporter.Pp_show_msg("Corrupt header in multimember file.");
                return kFileCorrupt;
            }
            return trailingData();
        }
        if (n == kLzmaHeaderSize && isLzmaAloneHeader(h)) {
            header.format = DecodedFormat::lzmaAlone;
            return kFileOk;
        }
        m_reporter.fileError("Bad magic number (file not in lzip format).");
        return kFileCorrupt;
    }
    if (h[4] != 1) {
        m_reporter.Pp_show_msg("Version " + std::to_string(h[4]) + " member format not supported.");
        return kFileCorrupt;
    }
    const std::uint32_t dictionary = decodedDictionarySize(h[5]);
    if ((h[5] & 0x1F) > 29 || dictionary < (1u << 12) || dictionary > (1u << 29)) {
        m_reporter.Pp_show_msg("Invalid dictionary size in member header.");
        return kFileCorrupt;
    }
    header.format = DecodedFormat::lzip;
    header.dictionary = dictionary;
    return kFileOk;
}

int FileDecoder::run(DecodedFormat& format)
{
    format = DecodedFormat::none;
    std::uint64_t pos = 0;
    for (bool first = true;; first = false) {
        bool done = false;
        MemberHeader header;
        if (const int r = checkNextHeader(pos, first, done, header); r != kFileOk || done)
            return r;
        if (first)
            format = header.format;
        if (header.format == DecodedFormat::lzmaAlone)
            return lzma_decode();  // one member, nothing follows
        std::uint64_t memberSize = 0;
        if (const int r = lzip_decode(pos, header.dictionary, memberSize); r != kFileOk)
            return r;
        pos += memberSize;
    }
}

int FileDecoder::decodeStream(lzma_stream& stream, std::uint64_t from, std::uint64_t progressBase, std::uint32_t* crc)
{
    std::uint64_t feed = from;
    bool inputEnded = false;
    while (true) {
        if (stream.avail_in == 0 && !inputEnded) {
            const ssize_t n = m_input.readSomeAt(m_in.get(), kBufferSize, feed);
            if (n < 0)
                return ioFailed(m_reporter, "Read error");
            inputEnded = n == 0;
            feed += std::uint64_t(n);
            stream.next_in = m_in.get();
            stream.avail_in = std::size_t(n);
        }
        stream.next_out = m_out.get();
        stream.avail_out = kOutBufferSize;
        const lzma_ret ret = lzma_code(&stream, inputEnded ? LZMA_FINISH : LZMA_RUN);
        const std::size_t decoded = kOutBufferSize - stream.avail_out;
        if (m_sink && decoded && ZipIsWriteRefused(decoded))
            return userCancel();
        if (!emit(m_out.get(), decoded))
            return ioFailed(m_reporter, "Can't write output file");
        if (crc)
            *crc = lzma_crc32(m_out.get(), decoded, *crc);
        // What the decoder has used is not asked for again; what it holds beyond may be the next member.
        m_input.release(from + stream.total_in);
        g_sZipResult.dwCompletedSize.store(progressBase + stream.total_in, std::memory_order_relaxed);
        if (cancelled())
            return userCancel();
        switch (ret) {
        case LZMA_OK:
            continue;
        case LZMA_STREAM_END:
            return kFileOk;
        case LZMA_MEM_ERROR:
        case LZMA_MEMLIMIT_ERROR:
            m_reporter.Pp_show_msg("Not enough memory.");
            return kFileEnvironment;
        case LZMA_BUF_ERROR:
            m_reporter.Pp_show_msg("Unexpected EOF.");
            return kFileCorrupt;
        case LZMA_FORMAT_ERROR:
        case LZMA_OPTIONS_ERROR:
            m_reporter.Pp_show_msg("Bad magic number (file not in lzip format).");
            return kFileCorrupt;
        default:
            m_reporter.Pp_show_msg("Data error.");
            return kFileCorrupt;
        }
    }
}

// Decodes the member that starts at `start`, whose header was checked, and checks its trailer. The
// member ends at its first marker: a sync flush marker (which lzlib can write, lzip never does) ends it
// as the end marker does, and the trailer check then fails, as in xz and 7-Zip.
int FileDecoder::lzip_decode(std::uint64_t start, std::uint32_t dictionary, std::uint64_t& memberSize)
{
    lzma_options_lzma options{};
    options.dict_size = dictionary;
    options.lc = 3;  // the properties 0x5D of every lzip member
    options.lp = 0;
    options.pb = 2;
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_raw_decoder(&stream, filters) != LZMA_OK) {
        m_reporter.Pp_show_msg("Not enough memory.");
        return kFileEnvironment;
    }
    std::unique_ptr<lzma_stream, LzmaStreamEnd> guard(&stream);
    std::uint32_t crc = 0;
    const std::uint64_t dataStart = start + kLzipHeaderSize;
    if (const int r = decodeStream(stream, dataStart, dataStart, &crc); r != kFileOk)
        return r;
    return checkTrailer(start, stream.total_out, crc, dataStart + stream.total_in, dictionary, memberSize);
}

// The 20 bytes after the member's data: its CRC-32, data size and member size. Every check that fails is
// told with both values; bytes missing at the end of the file count as zeros. A sound member is told from
// verbosity 2 up: its ratio, then its sizes (3) and its CRC and dictionary size (4).
int FileDecoder::checkTrailer(std::uint64_t start, std::uint64_t dataSize, std::uint32_t crc, std::uint64_t trailerPos,
                              std::uint32_t dictionary, std::uint64_t& memberSize)
{
    std::uint8_t t[kLzipTrailerSize] = {};
    const ssize_t got = m_input.readAt(t, sizeof t, trailerPos);
    if (got < 0)
        return ioFailed(m_reporter, "Read error");
    memberSize = trailerPos + std::uint64_t(got) - start;
    m_input.release(start + memberSize);
    g_sZipResult.dwCompletedSize.store(start + memberSize, std::memory_order_relaxed);
    char line[160];
    int result = kFileOk;
    if (std::size_t(got) < kLzipTrailerSize) {
        std::snprintf(line, sizeof line, "Trailer truncated at trailer position %d; some checks may fail.", int(got));
        m_reporter.Pp_show_msg(line);
        result = kFileCorrupt;
    }
    const auto storedCrc = std::uint32_t(littleEndian(t, 4));
    if (storedCrc != crc) {
        std::snprintf(line, sizeof line, "CRC mismatch; stored %08X, computed %08X", unsigned(storedCrc),
                      unsigned(crc));
        m_reporter.Pp_show_msg(line);
        result = kFileCorrupt;
    }
    const auto sizeMismatch = [&](const char* what, unsigned long long stored, unsigned long long computed) {
        std::snprintf(line, sizeof line, "%s size mismatch; stored %llu (0x%llX), computed %llu (0x%llX)", what,
                      stored, stored, computed, computed);
        m_reporter.Pp_show_msg(line);
        result = kFileCorrupt;
    };
    if (const std::uint64_t stored = littleEndian(t + 4, 8); stored != dataSize)
        sizeMismatch("Data", stored, dataSize);
    if (const std::uint64_t stored = littleEndian(t + 12, 8); stored != memberSize)
        sizeMismatch("Member", stored, memberSize);
    if (result == kFileOk && m_reporter.verbosity() >= 2) {
        std::string told = compressionRatio(dataSize, memberSize);
        if (m_reporter.verbosity() >= 3) {
            std::snprintf(line, sizeof line, ", decompressed %llu, compressed %llu",
                          static_cast<unsigned long long>(dataSize), static_cast<unsigned long long>(memberSize));
            told += line;
        }
        if (m_reporter.verbosity() >= 4) {
            const bool mebi = dictionary % (1u << 20) == 0;
            const bool kibi = dictionary % (1u << 10) == 0;
            std::snprintf(line, sizeof line, ", CRC %08X, dictionary size %u %s", unsigned(crc),
                          mebi ? dictionary >> 20 : kibi ? dictionary >> 10 : dictionary,
                          mebi ? "MiB" : kibi ? "KiB" : "bytes");
            told += line;
        }
        m_reporter.verbose(2, told + ".");
    }
    return result;
}

int FileDecoder::lzma_decode()
{
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_alone_decoder(&stream, UINT64_MAX) != LZMA_OK) {
        m_reporter.Pp_show_msg("Not enough memory.");
        return kFileEnvironment;
    }
    std::unique_ptr<lzma_stream, LzmaStreamEnd> guard(&stream);
    if (const int r = decodeStream(stream, 0, 0, nullptr); r != kFileOk)
        return r;
    // An lzma-alone file holds its one stream and nothing else: what follows is damage (xz and 7-Zip
    // refuse it too), not data to drop unseen.
    std::uint8_t next = 0;
    const ssize_t got = m_input.readAt(&next, 1, stream.total_in);
    if (got < 0)
        return ioFailed(m_reporter, "Read error");
    if (got > 0) {
        m_reporter.Pp_show_msg("There are some data after the end of the payload data");
        return kFileCorrupt;
    }
    return kFileOk;
}

}  // namespace

int decompress(InputStream& input, const DecodeSettings& settings, DataSink* sink, const Reporter& reporter,
               DecodedFormat& format)
{
    FileDecoder decoder(input, settings, sink, reporter);
    return decoder.run(format);
}
