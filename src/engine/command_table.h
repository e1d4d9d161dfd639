#pragma once

// The commands the dispatcher can run. Each command family lives in its own file and adds one row
// to the table in command_table.cpp; the parser already knows every command name, so a command
// without a row ends as "Incorrect command line".

#include "engine/command_line.h"
#include "engine/open_chain.h"
#include "engine/plugin_registry.h"

#include <string_view>

namespace brambole::engine {

// What a command gets: its parsed options, the loaded registry, and the archive formats that -t and
// -stx resolved to (indexes into the registry; -1 in openTypes stands for "any").
struct CommandContext {
    CommandOptions& options;
    PluginRegistry& registry;
    std::vector<int> openTypes;
    std::vector<int> excludedFormats;

    // How commands that read archives open them: the -t types, -stx exclusions and -m properties.
    OpenOptions readOptions() const
    {
        OpenOptions open;
        open.registry = &registry;
        open.types = openTypes;
        open.excludedFormats = excludedFormats;
        open.properties = options.properties;
        return open;
    }
};

// Runs a command; returns the exit code (0 success, 1 warnings only, 2 errors) or throws one of the
// errors of engine_error.h (SystemError with E_ABORT when cancelled).
using CommandRunner = int (*)(CommandContext& context);

struct CommandEntry {
    const char* name;   // as typed, lower case
    CommandRunner run;
    bool needsPlugin;   // false only for commands that work without any format
};

// The row for a command name, or null.
const CommandEntry* findCommand(std::string_view name);

// Runners, one per command family (list_command.cpp, info_command.cpp, ...).
int runListCommand(CommandContext& context);
int runInfoCommand(CommandContext& context);

}  // namespace brambole::engine
