/*
 * Implements the descriptor-backed streams handed to the plug-in. Each stream keeps its own 64-bit
 * position and reads or writes with pread/pwrite at that position, so the descriptor's offset
 * never moves and a seek only changes the stored number. seekPosition turns an origin and a signed
 * offset into an absolute position, and seekDescriptor stores it, asking fstat for the end only
 * when the origin is kSeekEnd. openRegular checks the file type both before and after the open;
 * open does no check. The write stream keeps a byte total that seeks do not change.
 */
#include "engine/plugin/file_streams.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brambole::plugin {

HRESULT seekPosition(UInt64 current, UInt64 end, Int64 offset, UInt32 origin, UInt64& result)
{
    // The base is picked by origin; an unknown origin returns STG_E_INVALIDFUNCTION and leaves
    // result untouched.
    UInt64 base;
    switch (origin) {
    case kSeekSet: base = 0; break;
    case kSeekCur: base = current; break;
    case kSeekEnd: base = end; break;
    default: return STG_E_INVALIDFUNCTION;
    }
    if (offset < 0) {
        // Negating in unsigned arithmetic also works for INT64_MIN, whose negation does not fit in
        // Int64. Offset -5 gives back 5: base 3 is refused, and base 10 gives 7.
        const UInt64 back = UInt64(0) - static_cast<UInt64>(offset);
        if (back > base)
            return hresultFromErrno(EINVAL);  // before the start
        result = base - back;
    } else {
        result = base + static_cast<UInt64>(offset);
        // result < base catches a wrap past 2^64, and the INT64_MAX bound keeps the position valid
        // as an off_t: base INT64_MAX with offset 1 is refused.
        if (result < base || result > UInt64(INT64_MAX))
            return hresultFromErrno(EINVAL);
    }
    return S_OK;
}

namespace {

// Seek on a descriptor read and written at an own position (pread/pwrite).
HRESULT seekDescriptor(int fd, UInt64& position, Int64 offset, UInt32 origin, UInt64* newPosition)
{
    // Only kSeekEnd needs the current size; for the other origins end stays 0 and is ignored.
    UInt64 end = 0;
    if (origin == kSeekEnd) {
        struct stat st;
        if (::fstat(fd, &st) != 0)
            return hresultFromErrno(errno);
        end = static_cast<UInt64>(st.st_size);
    }
    UInt64 result;
    const HRESULT status = seekPosition(position, end, offset, origin, result);
    if (status != S_OK)
        return status;
    // The position changes only on success, so a refused seek leaves both it and *newPosition as
    // they were.
    position = result;
    if (newPosition)
        *newPosition = result;
    return S_OK;
}

}  // namespace

ComPtr<InFileStream> InFileStream::open(const std::string& path, int& err)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return {};
    }
    err = 0;
    // err is reset on success, so callers may read it whichever way the call went.
    return adopt(fd);
}

ComPtr<InFileStream> InFileStream::openRegular(const std::string& path, int& err)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        err = errno;
        return {};
    }
    // Refused from the name alone, before open, so a FIFO is never opened at all.
    if (!S_ISREG(st.st_mode)) {
        err = EINVAL;
        return {};
    }
    // Not waiting in the open should the name have become a FIFO since; the type is checked
    // again on what was opened.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return {};
    }
    int flags = -1;
    if (::fstat(fd, &st) != 0) {
        err = errno;
    } else if (!S_ISREG(st.st_mode)) {
        err = EINVAL;
    } else if ((flags = ::fcntl(fd, F_GETFL)) < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        err = errno;
    } else {
        err = 0;
        return adopt(fd);
    }
    ::close(fd);
    return {};
}

ComPtr<InFileStream> InFileStream::adopt(int fd)
{
    return makeComObject<InFileStream>(fd);
}

InFileStream::~InFileStream()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

HRESULT InFileStream::Read(void* data, UInt32 size, UInt32* processed)
{
    // Zeroed first, so a caller sees 0 bytes when the read fails.
    if (processed)
        *processed = 0;
    for (;;) {
        // One pread per call; a short count is returned as it is, and 0 means end of file. The
        // position advances only by the bytes actually read.
        const ssize_t n = ::pread(m_fd, data, size, static_cast<off_t>(m_position));
        if (n < 0) {
            // A read interrupted by a signal is retried, not reported.
            if (errno == EINTR)
                continue;
            return hresultFromErrno(errno);
        }
        m_position += static_cast<UInt64>(n);
        if (processed)
            *processed = static_cast<UInt32>(n);
        return S_OK;
    }
}

HRESULT InFileStream::Seek(Int64 offset, UInt32 origin, UInt64* newPosition)
{
    return seekDescriptor(m_fd, m_position, offset, origin, newPosition);
}

HRESULT InFileStream::GetSize(UInt64* size)
{
    struct stat st;
    if (::fstat(m_fd, &st) != 0)
        return hresultFromErrno(errno);
    *size = static_cast<UInt64>(st.st_size);
    return S_OK;
}

ComPtr<OutFileStream> OutFileStream::adopt(int fd)
{
    return makeComObject<OutFileStream>(fd);
}

OutFileStream::~OutFileStream()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool OutFileStream::close()
{
    if (m_fd < 0)
        return true;
    // m_fd is cleared even when close fails, so the destructor never closes it twice and a later
    // Write fails with E_FAIL.
    const int result = ::close(m_fd);
    m_fd = -1;
    return result == 0;
}

HRESULT OutFileStream::Write(const void* data, UInt32 size, UInt32* processed)
{
    if (processed)
        *processed = 0;
    if (m_fd < 0)
        return E_FAIL;
    for (;;) {
        const ssize_t n = ::pwrite(m_fd, data, size, static_cast<off_t>(m_position));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return hresultFromErrno(errno);
        }
        m_position += static_cast<UInt64>(n);
        // Counts every byte written, including bytes rewritten after a seek back, so it can exceed
        // the file's size.
        m_written += static_cast<UInt64>(n);
        if (processed)
            *processed = static_cast<UInt32>(n);
        return S_OK;
    }
}

HRESULT OutFileStream::Seek(Int64 offset, UInt32 origin, UInt64* newPosition)
{
    return seekDescriptor(m_fd, m_position, offset, origin, newPosition);
}

HRESULT OutFileStream::SetSize(UInt64 newSize)
{
    // Bounded like seekPosition so the size fits an off_t; the position is not moved.
    if (newSize > UInt64(INT64_MAX))
        return E_INVALIDARG;
    if (::ftruncate(m_fd, static_cast<off_t>(newSize)) != 0)
        return hresultFromErrno(errno);
    return S_OK;
}

}  // namespace brambole::plugin
