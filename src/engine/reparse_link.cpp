#include "engine/reparse_link.h"

#include "engine/little_endian.h"
#include "engine/text_convert.h"

namespace brambole::engine {
namespace {

constexpr uint32_t kAttribReparsePoint = 0x400;
constexpr uint64_t kMaxReparseData = 4096;
constexpr uint32_t kTagSymbolicLink = 0xA000000C;
constexpr uint32_t kTagMountPoint = 0xA0000003;
constexpr uint32_t kSymbolicLinkRelative = 1;
constexpr size_t kHeaderSize = 8;
constexpr size_t kNamesHeaderSize = 8;

// `units` UTF-16LE units from `at`, up to the first zero unit.
std::wstring utf16Name(std::string_view data, size_t at, size_t units)
{
    std::wstring name;
    for (size_t i = 0; i < units; ++i) {
        const wchar_t unit = static_cast<wchar_t>(le16(data, at + 2 * i));
        if (unit == 0)
            break;
        name += unit;
    }
    joinSurrogatePairs(name);
    return name;
}

bool startsWith(std::wstring_view text, std::wstring_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

bool isDrivePath(std::wstring_view path)
{
    return path.size() >= 2 && path[1] == L':' &&
           ((path[0] >= L'a' && path[0] <= L'z') || (path[0] >= L'A' && path[0] <= L'Z'));
}

}  // namespace

bool isReparseLinkItem(uint32_t attrib, bool hasSize, uint64_t size)
{
    return (attrib & kAttribReparsePoint) && hasSize && size > 0 && size < kMaxReparseData;
}

std::optional<std::string> reparseLinkTarget(std::string_view buffer)
{
    if (buffer.size() < kHeaderSize)
        return std::nullopt;
    const uint32_t tag = le32(buffer, 0);
    if (tag != kTagSymbolicLink && tag != kTagMountPoint)
        return std::nullopt;
    // The length the header gives is all that follows it; the padding word is zero.
    if (le16(buffer, 4) != buffer.size() - kHeaderSize || le16(buffer, 6) != 0)
        return std::nullopt;
    std::string_view body = buffer.substr(kHeaderSize);
    if (body.size() < kNamesHeaderSize)
        return std::nullopt;
    const size_t nameOffset = le16(body, 0);
    const size_t nameLength = le16(body, 2);
    const size_t shownOffset = le16(body, 4);
    const size_t shownLength = le16(body, 6);
    body.remove_prefix(kNamesHeaderSize);
    uint32_t flags = 0;
    if (tag == kTagSymbolicLink) {
        if (body.size() < 4)
            return std::nullopt;
        flags = le32(body, 0);
        body.remove_prefix(4);
    }
    const auto fits = [&](size_t offset, size_t length) {
        return offset % 2 == 0 && offset <= body.size() && body.size() - offset >= length;
    };
    if (!fits(nameOffset, nameLength) || !fits(shownOffset, shownLength))
        return std::nullopt;
    std::wstring path = utf16Name(body, nameOffset, nameLength / 2);
    if (path.empty())
        return std::nullopt;
    // Relative is the flags word being exactly that flag, as the reference command reads it: any other
    // bit set makes the target absolute.
    const bool relative = tag == kTagSymbolicLink && flags == kSymbolicLinkRelative;
    if (!relative) {
        // "\??\C:\dir", "\??\UNC\server\share": the prefix of the system's own name space, then the
        // drive or the share, none of which names anything here.
        if (startsWith(path, L"\\??\\")) {
            path.erase(0, 4);
            if (startsWith(path, L"UNC\\"))
                path.erase(0, 3);
        }
        if (isDrivePath(path))
            path.erase(0, 2);
        if (!startsWith(path, L"\\"))
            path.insert(0, L"\\");
    }
    for (wchar_t& unit : path)
        if (unit == L'\\')
            unit = L'/';
    return wideToUtf8(path);
}

}  // namespace brambole::engine
