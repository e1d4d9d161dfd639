#pragma once

// The "l" command: every item of every named archive goes to the list hook.

#include "engine/command_table.h"
#include "engine/name_filter.h"
#include "engine/zip_engine.h"

#include <string>
#include <vector>

namespace brambole::engine {

// The engine's listing routine: opens each archive of `paths` in turn (with the -t types, -stx
// exclusions, -m properties, -p password and -si mode of the context) and hands every item that the
// filter lets through to `hook`, synchronously, in the archive's order; the result record counts the
// items. A path that is missing, no file or no archive is told on the error stream, counted in
// `numErrors`, and the next path is listed. Returns a failure status at once: E_ABORT when the
// cancel flag is set, or a status of reading an archive's items; the status of the one failed open
// when nothing else went wrong.
HRESULT ListArchives_callback(const CommandContext& context, const std::vector<std::string>& paths,
                              const NameFilter& filter, UInt64& numErrors, UInt64& numWarnings,
                              ZipListArchiveCallback hook);

// The texts the list hook gets for an item's time and attributes.
// "YYYY-MM-DD HH:MM:SS" in local time; empty for a zero or unconvertible time.
std::string formatListTime(const FILETIME& time);
// "DRHSA" with "." for each bit not set.
std::string formatListAttributes(UInt32 attributes, bool isDir);

}  // namespace brambole::engine
