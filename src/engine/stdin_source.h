#pragma once

// "-si" for the compress commands: standard input as the one source of the new archive.

#include "engine/source_scanner.h"

#include <string>

namespace brambole::engine {

// The source read from standard input and stored as `name`. A regular file redirected to standard
// input keeps its mode and time, and its size from where the reading starts; a pipe or a terminal
// gives a plain file (mode 0644, not the pipe's own type) with the time of now, whose size is known
// only at its end.
SourceItem standardInputSource(const std::string& name);

// The name of the data of "-si" when none is given, as the reference command names it: the
// archive's file name without its extension ("backup.tar.7z" gives "backup.tar").
std::string defaultStandardInputName(const std::string& archivePath);

}  // namespace brambole::engine
