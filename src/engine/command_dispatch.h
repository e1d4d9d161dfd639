#pragma once

namespace brambole::engine {

// The command dispatcher: splits and parses the argument vector, loads the plug-in, runs the command
// it names and returns the exit code (0 success, 1 warnings only, 2 errors). Failures leave as the
// exceptions of engine_error.h, which mainCommand turns into exit codes.
int Main2(int argc, char** argv);

}  // namespace brambole::engine
