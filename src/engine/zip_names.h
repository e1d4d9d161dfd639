#pragma once

// What the zip format itself says about a name stored without the UTF-8 flag, for the names the
// zip handler hands over as bytes (see entry_names.h).

#include "engine/plugin/plugin_interfaces.h"

#include <optional>
#include <string>
#include <string_view>

namespace brambole::engine {

using namespace brambole::plugin;

// The name that the Info-ZIP Unicode Path extra field (0x7075) of item index's local header gives,
// when the field is there and belongs to the name: the local header stores the same bytes as
// `storedName`, the field's check sum is the CRC-32 of those bytes, and its text is UTF-8 that a
// name may hold. The handler reads the field only from the central directory; archivers that write
// it into the local header alone are common. The stream's position is kept.
std::optional<std::wstring> zipLocalUnicodePath(IInArchive* archive, IInStream* stream, UInt32 index,
                                                std::string_view storedName);

// The name that the Unicode Path field among the extra fields `extra` gives to `storedName`: a field of
// version 1 whose check sum is the CRC-32 of those bytes and whose text is UTF-8 that a name may hold
// (no control character, no byte escape).
std::optional<std::wstring> zipUnicodePathField(std::string_view extra, std::string_view storedName);

// The bytes read in code page 437, which the zip format names for names without the UTF-8 flag.
// Every byte has a printable reading there, so a zip name never needs byte escapes.
std::wstring cp437ToWide(std::string_view bytes);

}  // namespace brambole::engine
