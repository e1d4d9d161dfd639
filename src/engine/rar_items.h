#pragma once

// RAR items through libarchive. Debian's build of the plug-in lists RAR and RAR5 archives but has
// no RAR decoder: it reports "Unsupported Method" for every compressed item. Those items are read
// a second time by libarchive and handed to the same extract callback, item by item, as if the
// plug-in had decoded them, so the writer, the counters, progress and cancel do not change.

#include "engine/extract_callback.h"
#include "engine/open_chain.h"
#include "engine/plugin_registry.h"

#include <string>
#include <vector>

namespace brambole::engine {

// Whether the opened archive is a RAR (4 or 5) that libarchive can read from its files: RAR at the
// top, or inside a split set only.
bool rarItemsReadable(const ArchiveLink& link);

// Whether the plug-in decodes the RAR item: libarchive decrypts no RAR item, so an encrypted one
// that this says no to cannot be extracted here, with or without a password.
bool rarItemDecodedHere(plugin::IInArchive* archive, plugin::UInt32 index, const PluginRegistry& registry);

// Whether the plug-in's open errors are only of headers it did not understand (a field or block it
// does not know), which libarchive may read past.
bool rarHeadersInDoubt(plugin::UInt32 errorFlags);
// Whether libarchive reads the archive's headers to their end and finds no more items than the
// plug-in listed (`listed`): then the plug-in's listing left nothing out.
bool rarReadsNoMoreItems(const std::vector<std::string>& files, plugin::UInt32 listed);

// Tests set BRAMBOLE_RAR_THROUGH_LIBARCHIVE=1 to send every RAR item with data this way: the
// archives they can write hold stored items, which the plug-in decodes itself.
bool rarItemsAlwaysThroughLibarchive();

// Reads the archive's files (its volumes in order, from the one named; the volumes of a RAR set
// before it are added) with libarchive and runs the callback for each item of `items` (indices of
// the plug-in's listing, matched by path), then settles the items it did not find with the
// plug-in's own result, or with the failure that stopped libarchive. An item is good only when its
// size is the listed one and its data matches the listed CRC-32 or BLAKE2sp (through the
// registry's hasher); an item that lists neither cannot be checked and fails. An item libarchive
// fails is told with libarchive's reason. Returns the first status that stops the run (E_ABORT on
// cancel, a write error), else S_OK; item results go to the callback.
HRESULT extractRarItems(const std::vector<std::string>& files, plugin::IInArchive* archive,
                        const std::vector<plugin::UInt32>& items, CExtractCallbackConsole& callback, bool testMode,
                        const PluginRegistry& registry);

}  // namespace brambole::engine
