#pragma once

#include "engine/command_line.h"

#include <string>
#include <vector>

namespace brambole::engine {

// The archive paths a list, test or extract command works on, sorted: the archive name itself, or,
// for a wildcard name before "--", the files it matches (the name itself when it matches none, so
// that the command reports it missing). With -si, the one archive is standard input, which has no
// name: one empty path.
//
// With -ai or -ax the archives are what the archive name (unless -an) and the names of -ai select on
// disk, less what those of -ax select, as the front end selects them (name_pattern.h): the files a
// selected folder holds are archives too, and the command's -r does not apply. A name without a
// wildcard that is not there stays, so that the command reports it missing. None at all is a
// command-line error, "Cannot find archive".
std::vector<std::string> expandArchiveNames(const CommandOptions& options);

}  // namespace brambole::engine
