// libFuzzer's mutations, then the header checksums of an input that is a plain tar made right again.
//
// The tar reader stops at the first header whose checksum is wrong, so nearly every change to a
// header (a name, a link target, a type) would end the archive there; with the checksum mended the
// change reaches the code that acts on it. The archive harnesses link this file.

#include "fuzz_input.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

constexpr size_t kBlock = 512;
constexpr size_t kSizeField = 124;
constexpr size_t kChecksumField = 148;

bool endsWith(const std::string& text, const char* suffix)
{
    const std::string s(suffix);
    return text.size() >= s.size() && text.compare(text.size() - s.size(), s.size(), s) == 0;
}

// The octal size of a header; 0 for a field that holds none (base-256 sizes are left alone: they
// only matter for huge members).
uint64_t headerSize(const uint8_t* header)
{
    uint64_t size = 0;
    size_t i = 0;
    while (i < 12 && header[kSizeField + i] == ' ')
        ++i;
    for (; i < 12 && header[kSizeField + i] >= '0' && header[kSizeField + i] <= '7'; ++i)
        size = size * 8 + (header[kSizeField + i] - '0');
    return size;
}

void mendChecksums(uint8_t* tar, size_t size)
{
    size_t offset = 0;
    while (offset + kBlock <= size) {
        uint8_t* header = tar + offset;
        unsigned sum = 0;
        bool empty = true;
        for (size_t i = 0; i < kBlock; ++i) {
            const bool inField = i >= kChecksumField && i < kChecksumField + 8;
            sum += inField ? ' ' : header[i];
            empty = empty && header[i] == 0;
        }
        if (!empty) {
            char field[9];
            std::snprintf(field, sizeof field, "%06o", sum & 0777777);
            for (size_t i = 0; i < 6; ++i)
                header[kChecksumField + i] = static_cast<uint8_t>(field[i]);
            header[kChecksumField + 6] = 0;
            header[kChecksumField + 7] = ' ';
        }
        const uint64_t data = empty ? 0 : headerSize(header);
        if (data > size)
            break;
        offset += kBlock + (data + kBlock - 1) / kBlock * kBlock;
    }
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int)
{
    size = LLVMFuzzerMutate(data, size, maxSize);
    const std::vector<brambole::fuzz::InputFile> files = brambole::fuzz::splitInput(data, size);
    if (files.size() == 1 && endsWith(files.front().name, ".tar")) {
        const auto* start = reinterpret_cast<const uint8_t*>(files.front().bytes.data());
        mendChecksums(data + (start - data), files.front().bytes.size());
    }
    return size;
}
