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

HRESULT StdOutStream::Write(const void* data, UInt32 size, UInt32* processed)
{
    if (processed)
        *processed = 0;
    const char* bytes = static_cast<const char*>(data);
    UInt32 done = 0;
    while (done < size) {
        const ssize_t put = ::write(STDOUT_FILENO, bytes + done, size - done);
        if (put < 0) {
            if (errno == EINTR && !ZipIsNeedCancelProcess())
                continue;
            const int err = errno;
            if (processed)
                *processed = done;
            return err == EINTR ? E_ABORT : hresultFromErrno(err);
        }
        done += static_cast<UInt32>(put);
        if (m_written)
            *m_written += static_cast<uint64_t>(put);
    }
    if (processed)
        *processed = done;
    return S_OK;
}

}  // namespace brambole::engine
