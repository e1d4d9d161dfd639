#pragma once

// The items of a handler that reads its archive from a stream once (-si): it reports an unknown
// count after opening, and names each item only when its extraction comes to it.

#include "engine/plugin/plugin_interfaces.h"

#include <functional>

namespace brambole::engine {

inline constexpr plugin::UInt32 kUnknownItemCount = 0xFFFFFFFFu;

// Walks every item by a test run of the handler, calling `visit` with each index while the handler
// stands at that item (its properties can be read then); the data itself is skipped. A failure
// status of `visit` stops the walk and is returned; an exception it throws is carried past the
// plug-in and thrown again here.
HRESULT forEachItemInOnePass(plugin::IInArchive* archive, const std::function<HRESULT(plugin::UInt32)>& visit);

}  // namespace brambole::engine
