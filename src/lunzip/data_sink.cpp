#include "lunzip/data_sink.h"

#include "engine/zip_engine.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

bool writeAll(int fd, const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR && !ZipIsNeedCancelProcess())
                continue;
            return false;
        }
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

bool StandardOutput::write(const std::uint8_t* data, std::size_t size)
{
    // Lines printed through stdio before (at verbosity or by an earlier file) must not land after data.
    std::fflush(stdout);
    return writeAll(STDOUT_FILENO, data, size);
}
