#pragma once

#include "engine/command_line.h"

#include <string>
#include <vector>

namespace brambole::engine {

// The archive paths a list, test or extract command works on, sorted: the archive name itself, or,
// for a wildcard name before "--", the files it selects. With -si, the one archive is standard input,
// which has no name: one empty path.
//
// A wildcard archive name, and with -ai or -ax the archive name (unless -an) and the names of -ai,
// select on disk, less what those of -ax select, as the front end selects them (name_pattern.h, with
// the case rule of -ssc): the files a selected folder holds are archives too, and the command's -r
// does not apply. A name without a wildcard that is not there stays, so that the command reports it
// missing. None at all is a command-line error, "Cannot find archive".
std::vector<std::string> expandArchiveNames(const CommandOptions& options);

}  // namespace brambole::engine
