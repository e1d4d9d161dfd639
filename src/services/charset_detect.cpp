/*
 * Runs uchardet over a file or a memory buffer and copies the lower-case charset name into the
 * caller's buffer. The file entry points open the path without blocking, and detectFile feeds it
 * to one detector in kPieceSize reads. The buffer entry points pass their bytes to detectData in a
 * single call. copyName writes the name only when it fits with its NUL. Each detected name is
 * announced on g_detectLog, which setCharsetDetectLog sets and null silences.
 */
#include "services/charset_detect.h"

#include <uchardet/uchardet.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The size of each read and each feed to the detector; CompactEncode_DetectFile reads exactly one
// piece of this size.
constexpr std::size_t kPieceSize = 16384;

// Read on whichever thread detects; set once at start.
std::atomic<std::FILE*> g_detectLog{stdout};

// Lets Detector free the instance with uchardet_delete, so every early return in detectFile and
// detectData releases it.
struct DetectorDeleter {
    void operator()(uchardet* detector) const { uchardet_delete(detector); }
};
using Detector = std::unique_ptr<uchardet, DetectorDeleter>;

// Closes a non-negative descriptor when destroyed; a move leaves -1 behind, so only one owner
// closes it.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor& operator=(FileDescriptor&&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Opening without O_NONBLOCK would wait forever for a writer when the path names a FIFO.
FileDescriptor openForDetection(const char* path)
{
    FileDescriptor fd(::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0)
        std::fprintf(stderr, "uchardet: error opening the test file \"%s\"\n", path);
    return fd;
}

// Reads up to `size` bytes; fewer only at the end, at the first read error (a folder reports EISDIR,
// an empty FIFO EAGAIN) or when a pipe has no more for now. Never loops on an error.
std::size_t readUpTo(int fd, char* buffer, std::size_t size)
{
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, buffer + got, size - got);
        // A read interrupted by a signal is retried, since it is not the end of the data.
        if (n < 0 && errno == EINTR)
            continue;
        // Zero is end of file; any other error (EISDIR, EAGAIN) ends the loop with the bytes
        // gathered so far, e.g. 10000 of 16384.
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

std::string lowerCaseName(Detector& detector)
{
    const char* name = uchardet_get_charset(detector.get());
    // A null answer becomes an empty name: uchardet_DetectFile still reports 0 for it, and
    // CompactEncode_DetectData reports 1.
    std::string result = name ? name : "";
    // tolower takes unsigned char so that bytes above 0x7F stay within its defined range.
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

// Feeds the file in pieces until its end, the cap, or the first read error. No value when the
// detector cannot be made or rejects data.
std::optional<std::string> detectFile(int fd)
{
    Detector detector(uchardet_new());
    if (!detector)
        return std::nullopt;
    std::vector<char> piece(kPieceSize);
    std::size_t fed = 0;
    bool failed = false;
    while (fed < kCharsetDetectCap) {
        // The last piece is trimmed so fed never passes kCharsetDetectCap: a 256 KiB cap with 16
        // KiB pieces takes at most 16 rounds.
        const std::size_t want = std::min(kPieceSize, kCharsetDetectCap - fed);
        const std::size_t got = readUpTo(fd, piece.data(), want);
        // A zero-byte read skips uchardet_handle_data.
        if (got > 0 && uchardet_handle_data(detector.get(), piece.data(), got) != 0) {
            std::fputs("uchardet: handle data error.\n", stderr);
            failed = true;
            break;
        }
        fed += got;
        // A short read means end of file, an error or an empty pipe, so the loop stops instead of
        // reading again.
        if (got < want)
            break;
    }
    uchardet_data_end(detector.get());
    if (failed)
        return std::nullopt;
    return lowerCaseName(detector);
}

std::optional<std::string> detectData(const char* data, std::size_t len)
{
    Detector detector(uchardet_new());
    if (!detector)
        return std::nullopt;
    if (uchardet_handle_data(detector.get(), data, len) != 0) {
        std::fputs("uchardet: handle data error.\n", stderr);
        uchardet_data_end(detector.get());
        return std::nullopt;
    }
    uchardet_data_end(detector.get());
    return lowerCaseName(detector);
}

// Succeeds only when the name and its NUL fit: "gb18030" needs an outSize of at least 8, and with
// 7 the buffer is left as it was.
bool copyName(const std::string& name, char* out, std::size_t outSize)
{
    if (!out || name.size() + 1 > outSize)
        return false;
    std::memcpy(out, name.c_str(), name.size() + 1);
    return true;
}

}  // namespace

void setCharsetDetectLog(std::FILE* stream)
{
    g_detectLog.store(stream, std::memory_order_relaxed);
}

int uchardet_DetectFile(const char* path, char* out, std::size_t outSize)
{
    if (!path || !out)
        return 1;
    const FileDescriptor fd = openForDetection(path);
    if (fd.get() < 0)
        return 1;
    const std::optional<std::string> name = detectFile(fd.get());
    if (!name)
        return 1;
    // The name is logged before copyName, so a name that does not fit is still logged, although
    // the call returns 1.
    if (std::FILE* log = g_detectLog.load(std::memory_order_relaxed))
        std::fprintf(log, "uchardet_DetectFile:%s - %s\n", path, name->c_str());
    return copyName(*name, out, outSize) ? 0 : 1;
}

int uchardet_DetectData(const char* data, std::int32_t len, char* out, std::size_t outSize)
{
    if (!data || len < 1 || !out)
        return 1;
    // Longer input is cut to the cap: with a len of 300000, only the first 262144 bytes reach the
    // detector.
    const std::optional<std::string> name =
        detectData(data, std::min(static_cast<std::size_t>(len), kCharsetDetectCap));
    if (!name)
        return 1;
    if (std::FILE* log = g_detectLog.load(std::memory_order_relaxed))
        std::fprintf(log, "uchardet_DetectData: %s\n", name->c_str());
    return copyName(*name, out, outSize) ? 0 : 1;
}

int uchardet_DetectDataEx(const char* data, std::int32_t len, char* out, std::size_t outSize)
{
    return uchardet_DetectData(data, len, out, outSize);
}

int CompactEncode_DetectData(const char* data, std::int32_t len, char* out, std::size_t outSize)
{
    if (!data || len < 1 || !out)
        return 1;
    std::optional<std::string> name =
        detectData(data, std::min(static_cast<std::size_t>(len), kCharsetDetectCap));
    if (!name || name->empty())
        return 1;
    if (*name == "gb2312" || *name == "gbk")
        *name = "gb18030";
    if (!copyName(*name, out, outSize))
        return 1;
    // The text logged here is what out now holds, and it is logged only after a successful copy.
    if (std::FILE* log = g_detectLog.load(std::memory_order_relaxed))
        std::fprintf(log, "CompactEncode_DetectData: %s\n", out);
    return 0;
}

int CompactEncode_DetectFile(const char* path, char* out, std::size_t outSize)
{
    if (!path || !out)
        return 1;
    const FileDescriptor fd = openForDetection(path);
    if (fd.get() < 0)
        return 1;
    std::vector<char> head(kPieceSize, 0);
    const std::size_t got = readUpTo(fd.get(), head.data(), head.size());
    // An empty or unreadable file leaves out untouched, and the result of CompactEncode_DetectData
    // is not passed on.
    if (got > 0)
        CompactEncode_DetectData(head.data(), static_cast<std::int32_t>(got), out, outSize);
    return 0;
}
