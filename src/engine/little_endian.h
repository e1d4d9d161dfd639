#pragma once

// Little-endian fields of the structures the engine reads itself (zip headers, Windows reparse buffers).
// The caller has checked that the field lies within its bytes.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace brambole::engine {

inline uint16_t le16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

inline uint32_t le32(const unsigned char* p)
{
    return uint32_t(le16(p)) | uint32_t(le16(p + 2)) << 16;
}

inline uint16_t le16(std::string_view data, size_t at)
{
    return le16(reinterpret_cast<const unsigned char*>(data.data()) + at);
}

inline uint32_t le32(std::string_view data, size_t at)
{
    return le32(reinterpret_cast<const unsigned char*>(data.data()) + at);
}

}  // namespace brambole::engine
