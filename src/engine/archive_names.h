#pragma once

#include "engine/command_line.h"

#include <string>
#include <vector>

namespace brambole::engine {

// The archive paths a list, test or extract command works on, sorted: the archive name itself, or,
// for a wildcard name before "--", the files it matches (the name itself when it matches none, so
// that the command reports it missing). With -si, the one archive is standard input, which has no
// name: one empty path.
std::vector<std::string> expandArchiveNames(const CommandOptions& options);

}  // namespace brambole::engine
