#pragma once

// The plug-in's view of an ArchiveOutput: one seekable, resizable output stream, whether the
// archive is one file or a set of volumes.

#include "engine/archive_output.h"
#include "engine/plugin/com_object.h"

#include <string>

namespace brambole::engine {

class ArchiveOutStream final : public plugin::ComObject<plugin::IOutStream> {
public:
    explicit ArchiveOutStream(ArchiveOutput& output) : m_output(output) {}

    HRESULT Write(const void* data, plugin::UInt32 size, plugin::UInt32* processed) override;
    HRESULT Seek(plugin::Int64 offset, plugin::UInt32 origin, plugin::UInt64* newPosition) override;
    HRESULT SetSize(plugin::UInt64 newSize) override;

    // The last write failure, for the command's error text.
    const std::string& error() const { return m_error; }

private:
    ArchiveOutput& m_output;
    std::string m_error;
};

}  // namespace brambole::engine
