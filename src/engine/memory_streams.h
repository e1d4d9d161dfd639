#pragma once

// Streams over memory for the plug-in: a link target stored as item data, benchmark buffers.

#include "engine/plugin/com_object.h"

#include <string>

namespace brambole::engine {

class MemoryInStream final : public plugin::ComObject<plugin::ISequentialInStream, plugin::IStreamGetSize> {
public:
    explicit MemoryInStream(std::string data) : m_data(std::move(data)) {}
    HRESULT Read(void* data, plugin::UInt32 size, plugin::UInt32* processed) override;
    HRESULT GetSize(plugin::UInt64* size) override;

private:
    std::string m_data;
    size_t m_position = 0;
};

class MemoryOutStream final : public plugin::ComObject<plugin::ISequentialOutStream> {
public:
    HRESULT Write(const void* data, plugin::UInt32 size, plugin::UInt32* processed) override;
    std::string& data() { return m_data; }

private:
    std::string m_data;
};

}  // namespace brambole::engine
