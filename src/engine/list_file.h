#pragma once

// A list file: the names that "@listfile" stands for after -i, -x, -ai and -ax.

#include <cstdint>
#include <string>
#include <vector>

namespace brambole::engine {

// The names of the list file at `path`, one a line (UTF-8, or UTF-16 of either byte order when
// `codePage` says so (-scs); a byte order mark skipped, "\r\n" or "\n" line ends, spaces around a
// name trimmed, empty lines skipped). The other code pages are the system's, UTF-8 here. Throws
// CommandLineError when the file cannot be read.
std::vector<std::string> readListFile(const std::string& path, uint32_t codePage = 65001);

}  // namespace brambole::engine
