#pragma once

// A list file: the names that "@listfile" stands for after -i, -x, -ai and -ax.

#include <cstdint>
#include <string>
#include <vector>

namespace brambole::engine {

// The largest list file read, as the reference's front end bounds it (2^30 - 2 bytes).
inline constexpr uint64_t kMaxListFileSize = (uint64_t{1} << 30) - 2;

// The names of the list file at `path`, read as the reference's front end reads it. The file is read
// whole by the size it reports: a pipe, which cannot tell one, is refused, and a device that reports
// none (/dev/zero) is an empty list; a list larger than kMaxListFileSize, or a folder, is refused.
// Its text is UTF-8 (the default, and -scsUTF-8) or UTF-16 of either byte order when `codePage` says
// so (-scs); the other code pages are the system's, UTF-8 here, taken as they are. Byte order marks at
// its start are skipped; "\n" and "\r" end a line; spaces and tabs around a name are trimmed, then one
// pair of double quotes around it; empty names are skipped. A list holding a NUL character, text that
// is not valid UTF-8 where UTF-8 is expected, or UTF-16 that is cut short or holds a lone surrogate is
// refused whole ("Incorrect item in listfile."), so that no command acts on part of a list.
// Throws CommandLineError.
std::vector<std::string> readListFile(const std::string& path, uint32_t codePage = 65001);

}  // namespace brambole::engine
