#pragma once

namespace brambole::engine {

// Exit codes of a command, before ZipExecuteCommand turns them into result codes.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitWarning = 1;     // warnings only (files that could not be opened while adding)
inline constexpr int kExitError = 2;       // errors occurred
inline constexpr int kExitCommandLine = 7; // the command line could not be parsed
inline constexpr int kExitMemory = 8;
inline constexpr int kExitBreak = 255;     // cancelled

// Runs one command and returns its exit code; nothing leaves as an exception.
int mainCommand(int argc, char** argv);

}  // namespace brambole::engine
