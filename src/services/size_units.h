#pragma once

#include <cstdint>

// Binary size units used in size texts and limits.
inline constexpr std::int32_t KB_SIZE = 1024;
inline constexpr std::int32_t MB_SIZE = KB_SIZE * 1024;
inline constexpr std::int32_t GB_SIZE = MB_SIZE * 1024;
