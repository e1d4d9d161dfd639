/*
 * Fills an ItemProperties from a handler. It reads the path through readItemPath and converts it
 * to the name on disk, then reads the flags, size, attribute and mode words, the three times and
 * the link targets. Each property stays at its default when the handler returns no value of the
 * expected kind. fileTimeToTimespec turns the 100 ns ticks of a FILETIME into a timespec, and the
 * ItemProperties methods derive the Unix mode and symlink status from the words read.
 */
#include "engine/item_properties.h"

#include "engine/entry_names.h"
#include "engine/item_path.h"
#include "engine/plugin/property_ids.h"
#include "engine/plugin/variant.h"
#include "engine/text_convert.h"

#include <sys/stat.h>

namespace brambole::engine {

using namespace brambole::plugin;

namespace {

// The FILETIME tick count at the Unix epoch, in 100 ns ticks.
constexpr Int64 kUnixEpochTicks = 116444736000000000LL;

// A link's target names entries of the archive: its legacy bytes are decoded as theirs are.
std::string linkTarget(IInArchive* archive, UInt32 index, PROPID id)
{
    PropVariant value;
    // A failed call or a non-string value gives an empty target, which isSymlink treats as no
    // link.
    if (archive->GetProperty(index, id, value.put()) != S_OK || !value.isString())
        return std::string();
    return linkTargetOnDisk(archive, value.string());
}

}  // namespace

timespec fileTimeToTimespec(const PROPVARIANT& value)
{
    const UInt64 ticks = (UInt64(value.filetime.dwHighDateTime) << 32) | value.filetime.dwLowDateTime;
    // The subtraction is done in 128 bits, so a tick count beyond Int64's range does not wrap.
    const __int128 sinceEpoch = static_cast<__int128>(ticks) - kUnixEpochTicks;
    __int128 seconds = sinceEpoch / 10000000;
    __int128 rest = sinceEpoch % 10000000;
    // Floors toward earlier times so tv_nsec stays in 0..999999999. One tick before the epoch
    // gives seconds -1 and rest 9999999, so tv_nsec is 999999900.
    if (rest < 0) {
        --seconds;
        rest += 10000000;
    }
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(seconds);
    // wReserved2 carries the extra nanoseconds below one tick; values of 100 or more are ignored.
    ts.tv_nsec = static_cast<long>(rest * 100 + (value.wReserved2 < 100 ? value.wReserved2 : 0));
    return ts;
}

bool ItemProperties::hasUnixMode() const
{
    return hasPosixMode || (hasAttrib && (attrib & kAttribUnixExtension));
}

uint32_t ItemProperties::unixMode() const
{
    if (hasPosixMode)
        return posixMode;
    // The mode is the high half of Attrib, so 0x81A48000 gives 0x81A4.
    return hasUnixMode() ? attrib >> 16 : 0;
}

bool ItemProperties::isSymlink() const
{
    if (!symlink.empty())
        return true;
    const uint32_t mode = unixMode();
    // A mode of 0 (Attrib with the Unix flag but no mode stored) is not taken as a link.
    return mode != 0 && S_ISLNK(mode);
}

ItemProperties readItemProperties(IInArchive* archive, UInt32 index, const std::wstring& defaultPath)
{
    ItemProperties item;
    std::wstring path;
    // A failed read and an empty path both count as unnamed.
    const bool named = readItemPath(archive, index, path) == S_OK && !path.empty();
    PropVariant value;
    if (archive->GetProperty(index, kpidIsDir, value.put()) == S_OK)
        item.isDir = value.boolean().value_or(false);
    if (archive->GetProperty(index, kpidEncrypted, value.put()) == S_OK)
        item.encrypted = value.boolean().value_or(false);
    if (archive->GetProperty(index, kpidIsAnti, value.put()) == S_OK)
        item.isAnti = value.boolean().value_or(false);
    if (archive->GetProperty(index, kpidSize, value.put()) == S_OK) {
        if (auto size = value.unsignedValue()) {
            item.hasSize = true;
            item.size = *size;
        }
    }
    if (archive->GetProperty(index, kpidAttrib, value.put()) == S_OK) {
        if (auto attrib = value.unsignedValue()) {
            item.hasAttrib = true;
            item.attrib = static_cast<uint32_t>(*attrib);
        }
    }
    if (archive->GetProperty(index, kpidPosixAttrib, value.put()) == S_OK) {
        if (auto mode = value.unsignedValue()) {
            item.hasPosixMode = true;
            item.posixMode = static_cast<uint32_t>(*mode);
        }
    }
    const auto readTime = [&](PROPID id, bool& has, timespec& time) {
        if (archive->GetProperty(index, id, value.put()) == S_OK && value.vt == VT_FILETIME) {
            has = true;
            time = fileTimeToTimespec(value);
        }
    };
    readTime(kpidMTime, item.hasMTime, item.mtime);
    readTime(kpidCTime, item.hasCTime, item.ctime);
    readTime(kpidATime, item.hasATime, item.atime);
    // A folder without a name (a tar's "/") is the root of the archive, not an item of its own; the
    // default name is for the one stream of formats that store no name.
    if (!named && !item.isDir)
        path = defaultPath;
    // The name the file gets on disk: stored bytes that nothing decoded are written as they are.
    item.path = wideToNativeName(path);
    item.symlink = linkTarget(archive, index, kpidSymLink);
    item.hardLink = linkTarget(archive, index, kpidHardLink);
    return item;
}

}  // namespace brambole::engine
