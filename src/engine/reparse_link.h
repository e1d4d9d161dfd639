#pragma once

// A link stored as Windows keeps one (7-Zip's -snl there): the item's attribute word carries the
// reparse-point bit and its data is the reparse buffer of a symbolic link or a mount point (junction).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brambole::engine {

// Whether an item with data is such a link: the reparse-point attribute over data of 1 to 4,095
// bytes, as the reference command takes it (a larger one, or an empty one, is a plain file).
bool isReparseLinkItem(uint32_t attrib, bool hasSize, uint64_t size);

// The link target a reparse buffer holds, with '/' separators, or nothing when the buffer is no
// sound symbolic link or mount point buffer. A target that Windows reads as absolute ("\??\C:\dir",
// "C:\dir", "\dir", a mount point) comes out absolute, its drive or share prefix dropped ("/dir"),
// so that it is judged as any absolute link target; a relative one keeps its text ("..\x" gives "../x").
// The names end at a zero unit, as the reference command reads them.
std::optional<std::string> reparseLinkTarget(std::string_view buffer);

}  // namespace brambole::engine
