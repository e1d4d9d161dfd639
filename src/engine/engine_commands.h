#pragma once

// The commands that do the archive work: rows of the command table. Each returns the exit code
// (0 success, 1 warnings only, 2 errors) or throws one of the failures of engine_error.h.

#include "engine/command_table.h"

namespace brambole::engine {

// "e", "x", "t": extract without or with paths, or test, every archive named.
int runExtractCommand(CommandContext& context);
// "a", "u", "d", "rn": create or change an archive.
int runUpdateCommand(CommandContext& context);
// "h": hash files with the plug-in's hashers.
int runHashCommand(CommandContext& context);
// "b": the LZMA benchmark.
int runBenchmarkCommand(CommandContext& context);

}  // namespace brambole::engine
