#include "engine/standard_streams.h"

#include "engine/zip_engine.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace brambole::engine {

using namespace brambole::plugin;

// A signal that cancels the command (Ctrl-C in the tool) breaks off a read or a write that waits on
// a pipe; any other interruption is resumed.
HRESULT StdInStream::Read(void* data, UInt32 size, UInt32* processed)
{
    if (processed)
        *processed = 0;
    if (size == 0)
        return S_OK;
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, data, size);
        if (got >= 0) {
            m_read += static_cast<uint64_t>(got);
            if (processed)
                *processed = static_cast<UInt32>(got);
            return S_OK;
        }
        if (errno != EINTR)
            return hresultFromErrno(errno);
        if (ZipIsNeedCancelProcess())
            return E_ABORT;
    }
}

StdOutStream::StdOutStream(uint64_t* written) : m_written(written)
{
    // Whatever the process put into its buffered standard output goes first.
    std::fflush(stdout);
}

std::size_t writeAll(int fd, const void* data, std::size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put = ::write(fd, bytes + done, size - done);
        if (put < 0) {
            if (errno == EINTR && !ZipIsNeedCancelProcess())
                continue;
            break;
        }
        done += static_cast<std::size_t>(put);
    }
    return done;
}

HRESULT StdOutStream::Write(const void* data, UInt32 size, UInt32* processed)
{
    const std::size_t done = writeAll(STDOUT_FILENO, data, size);
    const int err = errno;
    if (m_written)
        *m_written += done;
    if (processed)
        *processed = static_cast<UInt32>(done);
    if (done < size)
        return err == EINTR ? E_ABORT : hresultFromErrno(err);
    return S_OK;
}

}  // namespace brambole::engine
