/*
 * Serves an in-memory string to the plug-in as a readable stream of known size, and gathers
 * whatever the plug-in writes into a growing string.
 */
#include "engine/memory_streams.h"

#include <algorithm>
#include <cstring>

namespace brambole::engine {

using namespace brambole::plugin;

HRESULT MemoryInStream::Read(void* data, UInt32 size, UInt32* processed)
{
    // m_position never passes the end, so at the end n is zero and S_OK with no bytes tells the
    // reader the data is used up.
    const size_t n = std::min<size_t>(size, m_data.size() - m_position);
    std::memcpy(data, m_data.data() + m_position, n);
    m_position += n;
    if (processed)
        *processed = static_cast<UInt32>(n);
    return S_OK;
}

HRESULT MemoryInStream::GetSize(UInt64* size)
{
    if (!size)
        return E_INVALIDARG;
    *size = m_data.size();
    return S_OK;
}

HRESULT MemoryOutStream::Write(const void* data, UInt32 size, UInt32* processed)
{
    m_data.append(static_cast<const char*>(data), size);
    if (processed)
        *processed = size;
    return S_OK;
}

}  // namespace brambole::engine
