#include "lunzip/data_sink.h"

#include "engine/standard_streams.h"

#include <cstdio>
#include <unistd.h>

bool StandardOutput::write(const std::uint8_t* data, std::size_t size)
{
    // Lines printed through stdio before (at verbosity or by an earlier file) must not land after data.
    std::fflush(stdout);
    return brambole::engine::writeAll(STDOUT_FILENO, data, size) == size;
}
