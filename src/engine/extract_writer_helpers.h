#pragma once

// What the files of the extraction writer share (extract_writer.cpp, extract_links.cpp,
// extract_waiting_links.cpp, extract_existing_entries.cpp, extract_anti_items.cpp); nothing outside
// them includes this.

#include "engine/extract_writer.h"
#include "engine/overwrite_question.h"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace brambole::engine {

// A symbolic link's target, as the item's data or as a property, is shorter than this (the system's
// own limit, terminator included); anything longer is not a link target.
constexpr size_t kMaxLinkData = PATH_MAX;

inline std::string joinComps(const std::vector<std::string>& comps, size_t count)
{
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        if (i)
            out += '/';
        out += comps[i];
    }
    return out;
}

inline std::string errnoText(int err)
{
    return std::strerror(err);
}

// The item as the overwrite question shows it.
inline OverwriteEntry incomingEntry(const ExtractItem& item)
{
    OverwriteEntry entry;
    entry.path = item.path;
    entry.hasSize = item.hasSize;
    entry.size = item.size;
    entry.hasMTime = item.hasMTime && !item.mtimeOfArchive;
    entry.mtime = item.mtime;
    return entry;
}

}  // namespace brambole::engine
