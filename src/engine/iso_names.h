#pragma once

// Which names the ISO handler reads from an image (see entry_names.h).

#include "engine/plugin/plugin_interfaces.h"

namespace brambole::engine {

using namespace brambole::plugin;

// True when the image has a Joliet volume descriptor: a supplementary descriptor whose escape
// sequence names UCS-2 level 1, 2 or 3 and whose flags leave those sequences registered. The handler
// then reads every name from the Joliet tree, as UTF-16 text; without one it reads the primary tree
// (with its Rock Ridge names), one unit per stored byte. The stream's position is kept.
bool isoNamesAreJoliet(IInStream* stream);

}  // namespace brambole::engine
