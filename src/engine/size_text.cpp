/*
 * Formats byte sizes and item tallies. ItemCounts gathers folders, files and file bytes, and
 * countsText prints them through sizeText.
 */
#include "engine/size_text.h"

namespace brambole::engine {

std::string sizeText(uint64_t size)
{
    std::string text = std::to_string(size) + " bytes";
    if (size == 0)
        return text;
    unsigned shift = 10;
    const char* unit = "KiB";
    if (size >= (uint64_t(10) << 30)) {
        shift = 30;
        unit = "GiB";
    } else if (size >= (uint64_t(10) << 20)) {
        shift = 20;
        unit = "MiB";
    }
    // Rounds up: 1536 bytes is 1 KiB with 512 left over, so 2 KiB, and 5 bytes gives 1 KiB.
    const uint64_t rounded = (size >> shift) + ((size & ((uint64_t(1) << shift) - 1)) != 0 ? 1 : 0);
    return text + " (" + std::to_string(rounded) + " " + unit + ")";
}

void ItemCounts::add(bool isFolder, uint64_t size)
{
    if (isFolder) {
        ++folders;
    } else {
        ++files;
        // Folders add to the count only, never to the bytes.
        bytes += size;
    }
}

std::string countsText(const ItemCounts& counts)
{
    std::string text;
    if (counts.folders != 0)
        text = std::to_string(counts.folders) + (counts.folders == 1 ? " folder, " : " folders, ");
    text += std::to_string(counts.files) + (counts.files == 1 ? " file, " : " files, ");
    return text + sizeText(counts.bytes);
}

}  // namespace brambole::engine
