#pragma once

// The times an extracted entry gets from its item, in the form futimens and utimensat take them.

#include <sys/stat.h>

#include <array>
#include <ctime>

namespace brambole::engine {

// Access and modification time, in that order; a time the archive does not hold is left as writing
// the entry made it (the time of the extraction).
inline std::array<timespec, 2> storedTimes(bool hasATime, const timespec& atime, bool hasMTime, const timespec& mtime)
{
    constexpr timespec kLeave{0, UTIME_OMIT};
    return {hasATime ? atime : kLeave, hasMTime ? mtime : kLeave};
}

}  // namespace brambole::engine
