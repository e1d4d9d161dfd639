/*
 * Serves reads at absolute offsets from one buffer holding the input from m_keptStart on. It reads
 * the descriptor in 64 KiB pieces only when a request reaches past what is kept, and release trims
 * the front lazily.
 */
#include "lunzip/input_stream.h"

#include "engine/zip_engine.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

constexpr std::size_t kReadSize = 65536;

}  // namespace

ssize_t InputStream::readAt(std::uint8_t* buffer, std::size_t size, std::uint64_t offset)
{
    return copyAt(buffer, size, offset, true);
}

ssize_t InputStream::readSomeAt(std::uint8_t* buffer, std::size_t size, std::uint64_t offset)
{
    return copyAt(buffer, size, offset, false);
}

ssize_t InputStream::copyAt(std::uint8_t* buffer, std::size_t size, std::uint64_t offset, bool whole)
{
    if (offset < m_keptStart) {
        errno = EINVAL;  // a reader fault: that part was released
        return -1;
    }
    // A whole read needs all `size` bytes, a partial one only the first byte. For example, offset
    // 100 and size 50 want 150 bytes kept for a whole read, 101 for a partial one.
    const std::uint64_t wanted = offset + (whole ? size : std::min<std::size_t>(size, 1));
    while (!m_ended && m_keptStart + m_kept.size() < wanted) {
        const std::size_t old = m_kept.size();
        m_kept.resize(old + kReadSize);
        const ssize_t n = ::read(m_fd, m_kept.data() + old, kReadSize);
        // The buffer shrinks back to the bytes actually read; a failed read adds nothing.
        m_kept.resize(old + std::size_t(std::max<ssize_t>(n, 0)));
        if (n < 0) {
            // Once the cancel flag is set, an interrupted read returns -1 with errno EINTR.
            if (errno == EINTR && !ZipIsNeedCancelProcess())
                continue;
            return -1;
        }
        m_ended = n == 0;
    }
    const std::uint64_t keptEnd = m_keptStart + m_kept.size();
    // An offset at or past the end of an ended input gives 0.
    if (offset >= keptEnd)
        return 0;
    const std::size_t count = std::size_t(std::min<std::uint64_t>(size, keptEnd - offset));
    std::memcpy(buffer, m_kept.data() + (offset - m_keptStart), count);
    return ssize_t(count);
}

void InputStream::release(std::uint64_t offset)
{
    if (offset <= m_keptStart)
        return;
    const std::size_t drop = std::size_t(std::min<std::uint64_t>(offset - m_keptStart, m_kept.size()));
    // Moving the rest down is cheap once the dropped part is at least as large as what stays.
    if (drop < m_kept.size() - drop)
        return;
    m_kept.erase(m_kept.begin(), m_kept.begin() + std::ptrdiff_t(drop));
    m_keptStart += drop;
}
