#pragma once

// The plug-in's view of an ArchiveOutput: one seekable, resizable output stream, whether the
// archive is one file or a set of volumes. Positions count from `base`: what lies before it (the
// module of a self-extracting archive) is out of the writer's reach, and the 7z writer's seek back
// to its start header lands after it.

#include "engine/archive_output.h"
#include "engine/plugin/com_object.h"

#include <string>

namespace brambole::engine {

class ArchiveOutStream final : public plugin::ComObject<plugin::IOutStream> {
public:
    explicit ArchiveOutStream(ArchiveOutput& output, plugin::UInt64 base = 0) : m_output(output), m_base(base) {}

    HRESULT Write(const void* data, plugin::UInt32 size, plugin::UInt32* processed) override;
    HRESULT Seek(plugin::Int64 offset, plugin::UInt32 origin, plugin::UInt64* newPosition) override;
    HRESULT SetSize(plugin::UInt64 newSize) override;

    // The last write failure, for the command's error text.
    const std::string& error() const { return m_error; }

private:
    ArchiveOutput& m_output;
    plugin::UInt64 m_base;
    std::string m_error;
};

}  // namespace brambole::engine
