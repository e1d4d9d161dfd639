#pragma once

// Sizes and counts as the front end prints them.

#include <cstdint>
#include <string>

namespace brambole::engine {

// "5 bytes (1 KiB)": the exact size and, unless it is 0, its rounded-up KiB, MiB from 10 MiB on,
// GiB from 10 GiB on.
std::string sizeText(uint64_t size);

// What a set of items holds: "1 folder, 2 files, 12 bytes (1 KiB)"; the folders only when there are
// some, "0 files, 0 bytes" for nothing.
struct ItemCounts {
    uint64_t folders = 0;
    uint64_t files = 0;
    uint64_t bytes = 0;

    void add(bool isFolder, uint64_t size);
    bool empty() const { return folders == 0 && files == 0; }
};
std::string countsText(const ItemCounts& counts);

}  // namespace brambole::engine
