#pragma once

// A list file: the names that "@listfile" stands for after -i, -x, -ai and -ax.

#include <string>
#include <vector>

namespace brambole::engine {

// The names of the list file at `path`, one a line (UTF-8, a byte order mark skipped, "\r\n" or "\n"
// line ends, spaces around a name trimmed, empty lines skipped). Throws CommandLineError when the
// file cannot be read.
std::vector<std::string> readListFile(const std::string& path);

}  // namespace brambole::engine
