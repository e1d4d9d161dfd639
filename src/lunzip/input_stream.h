#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>
#include <vector>

// An input read once from its start, in order: a regular file, standard input or a pipe alike. It keeps
// the bytes it has read since the last release(), so that a reader may go back to any offset after the
// released one; the decoder needs this at member boundaries, where the library has already taken bytes
// of the next member. What is kept stays small when the reader releases what it has used.
class InputStream
{
public:
    explicit InputStream(int fd) : m_fd(fd) {}

    // Copies up to `size` bytes from `offset` (not before the released offset) into `buffer`; fewer only
    // at the end of the input. -1 with errno set on a read error. A read interrupted by a signal is
    // taken up again unless the engine's cancel flag is set: then -1 with errno EINTR.
    ssize_t readAt(std::uint8_t* buffer, std::size_t size, std::uint64_t offset);
    // The same, but content with what one read brings: a pipe's writer may be waiting for the output
    // of what it has written so far. 0 only at the end of the input.
    ssize_t readSomeAt(std::uint8_t* buffer, std::size_t size, std::uint64_t offset);

    // The bytes before `offset` are not asked for again.
    void release(std::uint64_t offset);

private:
    ssize_t copyAt(std::uint8_t* buffer, std::size_t size, std::uint64_t offset, bool whole);

    int m_fd;
    std::vector<std::uint8_t> m_kept;  // the input's bytes from m_keptStart on
    std::uint64_t m_keptStart = 0;
    bool m_ended = false;
};
