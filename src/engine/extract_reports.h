#pragma once

// What the extract and test commands tell of the archives they read: the type fields of the result
// record, the open errors and warnings, the driver's own progress and the closing summary.

#include "engine/console.h"
#include "engine/command_line.h"
#include "engine/hash_bundle.h"
#include "engine/open_chain.h"

#include <cstdint>
#include <string>

namespace brambole::engine {

// The counts the summary is made of, over every archive of the command.
struct Totals {
    uint64_t archives = 0;
    uint64_t okArchives = 0;
    uint64_t cantOpen = 0;
    uint64_t withErrors = 0;
    uint64_t withWarnings = 0;
    uint64_t warnings = 0;  // of the archives as they were opened
    uint64_t openErrors = 0;
    uint64_t itemErrors = 0;
    uint64_t folders = 0;
    uint64_t files = 0;
    uint64_t size = 0;
    uint64_t packed = 0;
};

// The type fields of the result record, from the levels that opened, and the line that tells them
// (with the whole name, which the record may cut).
void recordArchiveType(const ArchiveLink& link);
// The handler's error flags and its own message ("Missing volume : a.part3.rar").
void reportOpenErrors(const std::string& path, UInt32 flags, const std::string& message);
// The warnings of the levels as they were opened, told on `out` and noted for the engine's callers;
// their number. The items are still read as far as they go.
uint64_t reportOpenWarnings(const ArchiveLink& link, ConsoleStream& out);
// Open warnings end the command with a warning code: with the messages silenced for -so, what the
// code is about goes to the error stream.
ConsoleStream& warningStream(const CommandOptions& options);
// The summary on the output stream, the sums of the digests asked for last; its warning lines on
// `warningOut`.
void printSummary(const Totals& t, bool ok, ConsoleStream& warningOut, const HashBundle* hashes);
// The driver's own progress, when several archives share the counters or one did not open: the
// archive files' sizes as total, the archive bytes done as completed; then the break check.
HRESULT reportArchiveProgress(uint64_t total, const uint64_t* completed);

}  // namespace brambole::engine
