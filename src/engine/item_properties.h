#pragma once

// The properties of an archive item that extraction and updating need, read from a handler.

#include "engine/plugin/com_ptr.h"

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <string>

namespace brambole::engine {

struct ItemProperties {
    std::string path;  // the name on disk: UTF-8, or the stored bytes of a name nothing decoded; '/' separators
    // As the handler says: a 7z item with data may store a folder's attribute or mode word, as an ISO
    // file may its Rock Ridge mode, and stays a file with its data (the words give permissions only).
    bool isDir = false;
    bool encrypted = false;
    bool isAnti = false;  // a 7z update's record of a deleted entry
    bool hasSize = false;
    uint64_t size = 0;
    bool hasAttrib = false;
    uint32_t attrib = 0;  // Windows bits; 0x8000 says the high half is a Unix mode
    bool hasPosixMode = false;
    uint32_t posixMode = 0;
    bool hasMTime = false;
    timespec mtime{};
    bool hasCTime = false;  // stored with -mtc
    timespec ctime{};
    bool hasATime = false;  // stored with -mta
    timespec atime{};
    std::string symlink;   // tar: the link target
    std::string hardLink;  // tar: the item linked to

    // A Unix mode is stored: PosixAttrib, or Attrib with its Unix flag (its mode may be 0).
    bool hasUnixMode() const;
    // Unix mode from PosixAttrib or the high half of Attrib; 0 when none.
    uint32_t unixMode() const;
    bool isSymlink() const;
};

// Reads the item's properties; the path goes through the entry-name decoding of listings, and an
// item without a path (single-stream formats) gets defaultPath, unless it is a folder (the
// archive's root, "/" in a tar: the destination itself).
ItemProperties readItemProperties(plugin::IInArchive* archive, plugin::UInt32 index,
                                  const std::wstring& defaultPath = std::wstring());

// A plug-in FILETIME (with its extra nanoseconds) as a Unix time.
timespec fileTimeToTimespec(const plugin::PROPVARIANT& value);

}  // namespace brambole::engine
