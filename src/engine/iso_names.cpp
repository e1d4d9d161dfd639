/*
 * Scans the ISO volume descriptors from sector 16 (byte 32768) for a Joliet supplementary
 * descriptor, then puts the stream back where it was.
 */
#include "engine/iso_names.h"

#include "engine/stream_reads.h"

#include <array>

namespace brambole::engine {

namespace {

constexpr UInt64 kSectorSize = 2048;
constexpr UInt64 kFirstDescriptorSector = 16;
// Images hold a handful of descriptors; the walk stops well before a damaged image runs it far.
constexpr int kMostDescriptors = 64;
constexpr unsigned char kSupplementaryDescriptor = 2;
constexpr unsigned char kTerminatorDescriptor = 255;

bool isJolietDescriptor(const std::array<unsigned char, kSectorSize>& sector)
{
    if (sector[0] != kSupplementaryDescriptor || (sector[7] & 1) != 0)
        return false;
    const unsigned char level = sector[90];
    return sector[88] == '%' && sector[89] == '/' && (level == '@' || level == 'C' || level == 'E');
}

bool findJolietDescriptor(IInStream* stream)
{
    if (stream->Seek(static_cast<Int64>(kFirstDescriptorSector * kSectorSize), kSeekSet, nullptr) != S_OK)
        return false;
    std::array<unsigned char, kSectorSize> sector{};
    for (int k = 0; k < kMostDescriptors; ++k) {
        if (!readExactly(stream, sector.data(), sector.size()))
            return false;
        // Each descriptor carries the standard identifier "CD001" at bytes 1 to 5. A sector
        // without it is taken as the end of the descriptors, and the scan reports false.
        if (sector[1] != 'C' || sector[2] != 'D' || sector[3] != '0' || sector[4] != '0' || sector[5] != '1')
            return false;
        if (isJolietDescriptor(sector))
            return true;
        if (sector[0] == kTerminatorDescriptor)
            return false;
    }
    return false;
}

}  // namespace

bool isoNamesAreJoliet(IInStream* stream)
{
    UInt64 kept = 0;
    // The position is read first so it can be restored after the scan, whatever the scan finds; a
    // null stream or a failed seek gives false.
    if (!stream || stream->Seek(0, kSeekCur, &kept) != S_OK)
        return false;
    const bool joliet = findJolietDescriptor(stream);
    stream->Seek(static_cast<Int64>(kept), kSeekSet, nullptr);
    return joliet;
}

}  // namespace brambole::engine
