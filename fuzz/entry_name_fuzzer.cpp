// The application's entry-name decoders on raw bytes, as the engine hands them over. One name: the
// bytes and a terminating zero, an output area of the engine's size, and once more a small one that
// many readings do not fit; a decoded name is a nonempty run of Unicode scalar values ended by a 0
// unit inside the area. The names of an archive: the bytes split at their zero bytes, each name
// followed by a zero, an output area of the engine's size for them and once more a small one; the
// decoder writes only scalar values inside the area. What the zip format says of a name without the
// UTF-8 flag: the bytes up to the first zero as a stored name and the rest as its extra fields, whose
// Unicode Path field gives a name only of text a name may hold; and the name read in code page 437,
// one printable character per byte.

#include "services/charset_detect.h"
#include "services/entry_name_decoder.h"

#include "engine/text_convert.h"
#include "engine/zip_names.h"

#include <algorithm>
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

void requireScalars(const std::vector<char32_t>& output)
{
    for (const char32_t c : output) {
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            std::fprintf(stderr, "\nfuzz: decoded names hold U+%X, no scalar value\n", static_cast<unsigned>(c));
            std::abort();
        }
    }
}

void decodeArchive(std::string names, size_t smallCapacity)
{
    if (names.empty() || names.back() != '\0')
        names.push_back('\0');
    const auto count = static_cast<int32_t>(std::count(names.begin(), names.end(), '\0'));
    // The engine's area: twice the bytes and one unit. The canary past the small area must stay.
    for (const size_t capacity : {names.size() * 2 + 1, smallCapacity}) {
        std::vector<char32_t> output(capacity + 1, 0);
        output[capacity] = 0x7FFFFFFF;
        globalDecodeArchiveEntryNames(names.data(), static_cast<int32_t>(names.size()), count, output.data(),
                                      static_cast<int32_t>(capacity));
        if (output[capacity] != 0x7FFFFFFF) {
            std::fprintf(stderr, "\nfuzz: the archive decoder wrote past its area\n");
            std::abort();
        }
        output.pop_back();
        requireScalars(output);
    }
}

bool isNameCharacter(wchar_t unit)
{
    const auto c = static_cast<char32_t>(unit);
    return c >= 0x20 && !(c >= 0x7F && c <= 0x9F) && !(c >= 0xD800 && c <= 0xDFFF) && c <= 0x10FFFF &&
           !brambole::engine::isByteEscape(c);
}

void readZipName(const std::string& bytes)
{
    const size_t zero = bytes.find('\0');
    const std::string_view stored = std::string_view(bytes).substr(0, zero);
    if (zero != std::string::npos) {
        const std::string_view extra = std::string_view(bytes).substr(zero + 1);
        if (const auto field = brambole::engine::zipUnicodePathField(extra, stored)) {
            if (field->empty() || !std::all_of(field->begin(), field->end(), isNameCharacter)) {
                std::fprintf(stderr, "\nfuzz: a Unicode Path field gave a name no name may be\n");
                std::abort();
            }
        }
    }
    const std::wstring cp437 = brambole::engine::cp437ToWide(stored);
    for (size_t k = 0; k < stored.size(); ++k) {
        if (static_cast<unsigned char>(stored[k]) >= 0x80 && !isNameCharacter(cp437[k])) {
            std::fprintf(stderr, "\nfuzz: code page 437 read a byte as no printable character\n");
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A line for every name detected would drown the fuzzer's own output and slow every run.
    setCharsetDetectLog(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    decode(bytes, static_cast<int32_t>(kEntryNameOutputUnits));
    decode(bytes, static_cast<int32_t>(1 + size % 16));
    decodeArchive(bytes, 1 + size % 16);
    readZipName(bytes);
    return 0;
}
