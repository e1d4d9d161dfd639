#pragma once

// The process's standard input and output as streams of the plug-in, for "-si" and "-so". Neither
// can seek: standard input is read once from its start to its end (a pipe has no other way), and
// standard output is written in order, so only the handlers that read or write a stream in one
// pass accept them (tar, xz, gzip, bzip2 and zip writing; tar, xz, gzip and bzip2 reading).

#include "engine/plugin/com_object.h"

#include <cstddef>
#include <cstdint>

namespace brambole::engine {

// Writes all of `data` to `fd`, taking up a write that a signal interrupted unless the engine's cancel
// flag is set. The bytes written: fewer than `size` with errno set when a write failed (EINTR when
// the cut was a cancel).
std::size_t writeAll(int fd, const void* data, std::size_t size);

class StdInStream final : public plugin::ComObject<plugin::ISequentialInStream> {
public:
    HRESULT Read(void* data, plugin::UInt32 size, plugin::UInt32* processed) override;
    // Bytes taken from standard input so far.
    uint64_t bytesRead() const { return m_read; }

private:
    uint64_t m_read = 0;
};

class StdOutStream final : public plugin::ComObject<plugin::ISequentialOutStream> {
public:
    // `written`, when given, grows by every byte written.
    explicit StdOutStream(uint64_t* written = nullptr);
    HRESULT Write(const void* data, plugin::UInt32 size, plugin::UInt32* processed) override;

private:
    uint64_t* m_written;
};

}  // namespace brambole::engine
