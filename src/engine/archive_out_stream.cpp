/*
 * Wraps an ArchiveOutput as a plug-in output stream whose position 0 sits at the output's `base`.
 * Write hands bytes on unchanged, Seek shifts only absolute positions by the base and rejects any
 * that land before it, and SetSize counts its size from the base.
 */
#include "engine/archive_out_stream.h"

#include "engine/zip_engine.h"

#include <cerrno>

namespace brambole::engine {

using namespace brambole::plugin;

HRESULT ArchiveOutStream::Write(const void* data, UInt32 size, UInt32* processed)
{
    if (processed)
        *processed = 0;
    // An archive the application makes in its scratch space is watched as extracted data is.
    if (size && ZipIsWriteRefused(size))
        return E_ABORT;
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
    // Only an absolute offset needs the base added; a move from the current position or the end
    // starts from a position that already includes it.
    if (origin == kSeekSet) {
        if (offset < 0)
            return E_INVALIDARG;
        offset += static_cast<Int64>(m_base);
    }
    UInt64 position = 0;
    if (!m_output.seek(offset, origin, position))
        return E_INVALIDARG;
    // A relative or end-based move can still land inside the protected prefix; the output is put
    // back at the base so the next write cannot overwrite it.
    if (position < m_base) {
        m_output.seek(static_cast<Int64>(m_base), kSeekSet, position);
        return E_INVALIDARG;
    }
    if (newPosition)
        *newPosition = position - m_base;
    return S_OK;
}

HRESULT ArchiveOutStream::SetSize(UInt64 newSize)
{
    return m_output.setSize(m_base + newSize, m_error) ? S_OK : hresultFromErrno(errno);
}

}  // namespace brambole::engine
