#pragma once

// Reading a handler's stream for what its properties do not say.

#include "engine/plugin/plugin_interfaces.h"

#include <cstddef>

namespace brambole::engine {

using namespace brambole::plugin;

// Reads size bytes from the stream's position; false when the stream ends or fails first.
bool readExactly(IInStream* stream, unsigned char* data, size_t size);

}  // namespace brambole::engine
