#include "services/webp_decode.h"

#include <webp/decode.h>
#include <webp/types.h>

#include <cerrno>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Files above this are not images anyone previews; refusing them keeps a huge read out of memory.
constexpr std::size_t kMaxWebPFileSize = std::size_t{1} << 30;

bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    std::uint8_t piece[65536];
    while (ok) {
        const ssize_t n = ::read(fd, piece, sizeof piece);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ok = false;
        if (n <= 0)
            break;
        if (bytes.size() + static_cast<std::size_t>(n) > kMaxWebPFileSize)
            ok = false;
        else
            bytes.insert(bytes.end(), piece, piece + n);
    }
    ::close(fd);
    return ok;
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
    if (!data || size == 0)
        return std::nullopt;
    int width = 0;
    int height = 0;
    WebPPixels pixels(WebPDecodeRGBA(data, size, &width, &height));
    if (!pixels || width <= 0 || height <= 0)
        return std::nullopt;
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
    return decodeWebP(bytes.data(), bytes.size());
}
