#pragma once

// The "l" command: every item of every named archive goes to the list hook.

#include "engine/command_table.h"
#include "engine/zip_engine.h"

#include <string>

namespace brambole::engine {

// The texts the list hook gets for an item's time and attributes.
// "YYYY-MM-DD HH:MM:SS" in local time; empty for a zero or unconvertible time.
std::string formatListTime(const FILETIME& time);
// "DRHSA" with "." for each bit not set.
std::string formatListAttributes(UInt32 attributes, bool isDir);

}  // namespace brambole::engine
