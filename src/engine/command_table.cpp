#include "engine/command_table.h"

namespace brambole::engine {

namespace {

// One row per command; a new command family adds its rows here.
const CommandEntry kCommands[] = {
    {"l", runListCommand, true},
    {"i", runInfoCommand, true},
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
