#pragma once

#include <cstddef>
#include <cstdint>

namespace brambole::engine {

// CRC-32 with the polynomial of zip and RAR: `crc` is the value of the bytes before (0 to begin),
// the result that of those and `size` more.
uint32_t crc32Update(uint32_t crc, const unsigned char* data, size_t size);

}  // namespace brambole::engine
