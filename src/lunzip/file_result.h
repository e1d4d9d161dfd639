#pragma once

#include "lunzip/reporter.h"

// Results of one file, as lzip reports them: 0 good, 1 a problem of the environment (options, read or
// write error, memory, cancel), 2 corrupt or invalid input. A run's result is the largest of its files'.
enum FileResult : int { kFileOk = 0, kFileEnvironment = 1, kFileCorrupt = 2 };

// The end of a file that the cancel flag stopped: says so on standard output, whatever the verbosity,
// and gives the file's result.
int userCancel();

// The end of a file whose read or write failed (`what`: "Read error", "Can't write output file"): told
// with errno's reason, or as the cancel when the cancel flag cut it short; the file's result.
int ioFailed(const Reporter& reporter, const char* what);
