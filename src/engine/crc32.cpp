/*
 * Computes the reflected CRC-32 with polynomial 0xEDB88320, eight bytes per step, from slicing
 * tables built once on the first call.
 */
#include "engine/crc32.h"

#include <array>

namespace brambole::engine {

// Eight bytes a step: the RAR items' check runs over every byte read.
uint32_t crc32Update(uint32_t crc, const unsigned char* data, size_t size)
{
    using Tables = std::array<std::array<uint32_t, 256>, 8>;
    static const Tables tables = [] {
        Tables t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][i] = c;
        }
        // t[k][i] is the CRC of byte i followed by k zero bytes, so eight lookups fold eight bytes
        // at once.
        for (uint32_t i = 0; i < 256; ++i)
            for (size_t k = 1; k < 8; ++k)
                t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
        return t;
    }();
    // The running value is kept inverted and inverted back at the end, so passing 0 begins a new
    // CRC.
    crc = ~crc;
    for (; size >= 8; size -= 8, data += 8) {
        // Only the first four bytes, read little-endian, mix with the CRC; the last four index
        // their tables directly.
        const uint32_t low = crc ^ (uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 |
                                    uint32_t(data[3]) << 24);
        crc = tables[7][low & 0xFF] ^ tables[6][(low >> 8) & 0xFF] ^ tables[5][(low >> 16) & 0xFF] ^
              tables[4][low >> 24] ^ tables[3][data[4]] ^ tables[2][data[5]] ^ tables[1][data[6]] ^
              tables[0][data[7]];
    }
    for (; size > 0; --size, ++data)
        crc = tables[0][(crc ^ *data) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

}  // namespace brambole::engine
