#include "engine/command_table.h"

#include "engine/engine_commands.h"

namespace brambole::engine {

namespace {

// One row per command; a new command family adds its rows here.
const CommandEntry kCommands[] = {
    {"l", runListCommand, true},
    {"i", runInfoCommand, true},
    {"a", runUpdateCommand, true},
    {"u", runUpdateCommand, true},
    {"d", runUpdateCommand, true},
    {"rn", runUpdateCommand, true},
    {"e", runExtractCommand, true},
    {"x", runExtractCommand, true},
    {"t", runExtractCommand, true},
    {"h", runHashCommand, true},
    {"b", runBenchmarkCommand, true},
};

}  // namespace

const CommandEntry* findCommand(std::string_view name)
{
    for (const CommandEntry& entry : kCommands)
        if (name == entry.name)
            return &entry;
    return nullptr;
}

}  // namespace brambole::engine
