#pragma once

#include <cstdint>
#include <string_view>

// Numbers given to "-m" and "-s", read as lzip reads them: an integer in C notation (decimal, "0x" hex,
// leading-zero octal) optionally followed by one multiplier, k M G T P E Z Y for powers of 1000 or
// Ki Mi Gi Ti Pi Ei Zi Yi for powers of 1024 (so "64Ki" is 65536), which may take a "B" ("64KiB",
// "1MB"). Nothing else may follow the multiplier.
enum class NumberError { none, badOrMissing, badMultiplier, outOfLimits };

// The message each error is told with.
const char* numberErrorText(NumberError error);

// Reads `text` into `value`, which must lie in [minimum, maximum].
NumberError parseNumberArgument(std::string_view text, std::int64_t minimum, std::int64_t maximum,
                                std::int64_t& value);

// The dictionary size of "-s": 12 to 27 stand for that power of two, any other number is a size in bytes
// from 4 KiB to 128 MiB.
NumberError parseDictionarySize(std::string_view text, int& bytes);
