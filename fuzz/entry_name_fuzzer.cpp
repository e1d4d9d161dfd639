// The application's entry-name decoder on raw bytes, as the engine hands them over: the bytes and a
// terminating zero, an output area of the engine's size, and once more a small one that many
// readings do not fit. A decoded name is a nonempty run of Unicode scalar values ended by a 0 unit
// inside the area.

#include "services/entry_name_decoder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void requireName(const std::vector<char32_t>& output, int32_t capacity)
{
    int32_t length = 0;
    while (length < capacity && output[static_cast<size_t>(length)] != 0) {
        const char32_t c = output[static_cast<size_t>(length)];
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            std::fprintf(stderr, "\nfuzz: decoded name holds U+%X, no scalar value\n", static_cast<unsigned>(c));
            std::abort();
        }
        ++length;
    }
    if (length == 0 || length == capacity) {
        std::fprintf(stderr, "\nfuzz: decoded name is empty or has no 0 unit inside the area\n");
        std::abort();
    }
}

void decode(const std::string& bytes, int32_t capacity)
{
    std::vector<char32_t> output(static_cast<size_t>(capacity), 0);
    if (globalDecodeEntryName(bytes.c_str(), static_cast<int32_t>(bytes.size()), output.data(), capacity))
        requireName(output, capacity);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    decode(bytes, static_cast<int32_t>(kEntryNameOutputUnits));
    decode(bytes, static_cast<int32_t>(1 + size % 16));
    return 0;
}
