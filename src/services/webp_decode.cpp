/*
 * Reads WebP files from disk and decodes them with libwebp into RGBA buffers, whose ownership
 * passes to the caller in WebPPixels and which are released with WebPFree. Full and scaled decodes
 * first read the whole file under a 1 GiB cap, while the size query reads at most the first 64 KiB
 * and hands that prefix to WebPGetFeatures. Every failure, from an unreadable file to a decoder
 * error, yields no value rather than a partial result.
 */
#include "services/webp_decode.h"

#include <webp/decode.h>
#include <webp/types.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Files above this are not images anyone previews; refusing them keeps a huge read out of memory.
constexpr std::size_t kMaxWebPFileSize = std::size_t{1} << 30;

// Reads the file up to `limit` bytes; false when it cannot be read, is not a regular file, or (with
// `mustFit`) goes on past the limit.
bool readFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::size_t limit, bool mustFit)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO or device that the regular-file check then
    // rejects; O_CLOEXEC keeps the descriptor out of child processes.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    std::uint8_t piece[65536];
    // With mustFit the loop asks for one byte past the limit, so a longer file shows as limit + 1
    // bytes and fails the final check; without it, reading stops at the limit and a longer file is
    // truncated.
    while (ok && bytes.size() < limit + (mustFit ? 1 : 0)) {
        const std::size_t want = std::min(sizeof piece, limit + (mustFit ? 1 : 0) - bytes.size());
        const ssize_t n = ::read(fd, piece, want);
        // A read interrupted by a signal is simply retried.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ok = false;
        // A zero return is end of file and ends the loop with ok unchanged.
        if (n <= 0)
            break;
        bytes.insert(bytes.end(), piece, piece + n);
    }
    ::close(fd);
    return ok && (!mustFit || bytes.size() <= limit);
}

bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes)
{
    return readFile(path, bytes, kMaxWebPFileSize, true);
}

}  // namespace

void WebPPixelsDeleter::operator()(std::uint8_t* pixels) const
{
    WebPFree(pixels);
}

void globbalFreeWebPData(void* info)
{
    WebPFree(info);
}

std::optional<DecodedWebP> decodeWebP(const std::uint8_t* data, std::size_t size)
{
    // Null or empty input never decodes.
    if (!data || size == 0)
        return std::nullopt;
    int width = 0;
    int height = 0;
    // Taking ownership at once means the early returns below still free the decoder's buffer.
    WebPPixels pixels(WebPDecodeRGBA(data, size, &width, &height));
    if (!pixels || width <= 0 || height <= 0)
        return std::nullopt;
    // The product of two positive ints cannot overflow 64 bits; the checks then refuse a byte
    // count that would not fit size_t, such as 40000 x 40000 pixels (6.4e9 bytes) on a 32-bit
    // target.
    const std::uint64_t count64 = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    if (count64 > std::numeric_limits<std::uint64_t>::max() / 4 ||
        count64 * 4 > std::numeric_limits<std::size_t>::max())
        return std::nullopt;
    DecodedWebP decoded;
    decoded.pixels = std::move(pixels);
    decoded.width = width;
    decoded.height = height;
    decoded.byteCount = static_cast<std::size_t>(count64 * 4);
    return decoded;
}

std::optional<DecodedWebP> decodeWebPFile(const std::string& path)
{
    if (path.empty())
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    if (!readWholeFile(path, bytes))
        return std::nullopt;
    // The file bytes are freed on return; the decoded pixels live in the separate buffer that
    // libwebp allocated.
    return decodeWebP(bytes.data(), bytes.size());
}

std::optional<WebPSize> readWebPFileSize(const std::string& path)
{
    if (path.empty())
        return std::nullopt;
    std::vector<std::uint8_t> head;
    if (!readFile(path, head, 65536, false))
        return std::nullopt;
    WebPBitstreamFeatures features {};
    if (head.empty() || WebPGetFeatures(head.data(), head.size(), &features) != VP8_STATUS_OK
        || features.width <= 0 || features.height <= 0)
        return std::nullopt;
    return WebPSize{features.width, features.height, features.has_animation != 0};
}

std::optional<DecodedWebP> decodeWebPFileScaled(const std::string& path, int width, int height)
{
    if (path.empty() || width <= 0 || height <= 0)
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    if (!readWholeFile(path, bytes) || bytes.empty())
        return std::nullopt;
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        return std::nullopt;
    // The output is scaled to exactly the size asked for; the aspect ratio is not kept.
    config.options.use_scaling = 1;
    config.options.scaled_width = width;
    config.options.scaled_height = height;
    config.output.colorspace = MODE_RGBA;
    // The output buffer is released on failure as well, since the decoder may have allocated it
    // before failing.
    if (WebPDecode(bytes.data(), bytes.size(), &config) != VP8_STATUS_OK) {
        WebPFreeDecBuffer(&config.output);
        return std::nullopt;
    }
    // The decoder's own buffer is handed over as it is (one block, released with WebPFree), but only when
    // the pixels start at its beginning and have no gaps between rows.
    if (config.output.u.RGBA.rgba != config.output.private_memory || config.output.u.RGBA.stride != config.output.width * 4) {
        WebPFreeDecBuffer(&config.output);
        return std::nullopt;
    }
    DecodedWebP decoded;
    // Ownership of private_memory moves to the result, so config.output must not be freed after
    // this point.
    decoded.pixels = WebPPixels(config.output.private_memory);
    decoded.width = config.output.width;
    decoded.height = config.output.height;
    // Four bytes per pixel, which the stride check above guarantees with no gaps between rows.
    decoded.byteCount = static_cast<std::size_t>(decoded.width) * static_cast<std::size_t>(decoded.height) * 4;
    return decoded;
}
