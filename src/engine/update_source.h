#pragma once

// The existing archive that "a", "u", "d" and "rn" change: opened once, its items read once, and
// its handler asked for the writer that copies the items kept.

#include "engine/command_table.h"
#include "engine/item_properties.h"
#include "engine/plugin/com_ptr.h"

#include <memory>
#include <string>
#include <vector>

namespace brambole::engine {

class UpdateSource {
public:
    virtual ~UpdateSource() = default;
    virtual int formatIndex() const = 0;
    virtual plugin::UInt32 itemCount() const = 0;
    virtual const ItemProperties& item(plugin::UInt32 index) const = 0;
    // The handler's writer (the same object as the reader); empty when the format cannot update.
    virtual plugin::ComPtr<plugin::IOutArchive> outArchive() const = 0;
    // Closes the archive file before the new one takes its name.
    virtual void close() = 0;
};

// Opens the archive at path for updating. A file that is no archive, or one that needs a password
// the command does not have, ends the command (the password result is recorded as for opening).
std::unique_ptr<UpdateSource> openUpdateSource(CommandContext& context, const std::string& path);

}  // namespace brambole::engine
