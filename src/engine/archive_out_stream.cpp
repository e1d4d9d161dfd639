#include "engine/archive_out_stream.h"

#include <cerrno>

namespace brambole::engine {

using namespace brambole::plugin;

HRESULT ArchiveOutStream::Write(const void* data, UInt32 size, UInt32* processed)
{
    if (processed)
        *processed = 0;
    if (!m_output.write(data, size, m_error))
        return hresultFromErrno(errno);
    if (processed)
        *processed = size;
    return S_OK;
}

HRESULT ArchiveOutStream::Seek(Int64 offset, UInt32 origin, UInt64* newPosition)
{
    if (origin > kSeekEnd)
        return STG_E_INVALIDFUNCTION;
    UInt64 position = 0;
    if (!m_output.seek(offset, origin, position))
        return E_INVALIDARG;
    if (newPosition)
        *newPosition = position;
    return S_OK;
}

HRESULT ArchiveOutStream::SetSize(UInt64 newSize)
{
    return m_output.setSize(newSize, m_error) ? S_OK : hresultFromErrno(errno);
}

}  // namespace brambole::engine
