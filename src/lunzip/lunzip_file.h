#pragma once

#include "lunzip/options.h"
#include "lunzip/reporter.h"

#include <string>

// The name by which standard input is told.
inline constexpr const char* kStdinName = "(stdin)";

// One run of the tool: its command line, its messages, and whether standard input was read already
// (it is read at most once per run).
struct LunzipRun
{
    LunzipOptions options;
    Reporter reporter;
    bool stdinUsed = false;
};

// Compresses, decodes or tests one input: a named file, or standard input for "-" and "". Named files
// are written beside the input (compress: the input's path with ".lzip" appended) or into the "-o"
// folder (decode); standard input and "-c" write to standard output. Returns the file's result
// (file_result.h).
int processLunzipFile(LunzipRun& run, const std::string& name);
