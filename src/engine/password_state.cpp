#include "engine/password_state.h"

#include "engine/console.h"
#include "engine/plugin/variant.h"
#include "engine/text_convert.h"
#include "engine/zip_engine.h"

#include <algorithm>
#include <cstring>

namespace brambole::engine {

using namespace brambole::plugin;

namespace {

HRESULT copyOut(const std::wstring& password, BSTR* out)
{
    *out = allocBstr(password);
    return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

void recordPasswordFailure()
{
    g_sZipResult.iResult.store(ZIP_RESULT_PASSWORD, std::memory_order_relaxed);
}

PasswordState::PasswordState(bool defined, std::wstring password, bool askHook)
    : m_defined(defined), m_password(std::move(password)), m_askHook(askHook)
{
}

void wipeSecret(std::string& text)
{
    explicit_bzero(text.data(), text.size());
}

void wipeSecret(std::wstring& text)
{
    explicit_bzero(text.data(), text.size() * sizeof(wchar_t));
}

PasswordState::~PasswordState()
{
    wipeSecret(m_password);
}

void PasswordState::askHookOnce()
{
    // The buffer is wiped before it goes out of scope: it held a password.
    char buffer[kZipPasswordBufferSize] = {};
    g_StdStream << "\nEnter password (will not be echoed):";
    g_StdStream.flush();
    if (ZipGetPasswordCallback hook = g_pZipGetPasswordCallback.load())
        hook(buffer, kZipPasswordBufferSize);
    buffer[kZipPasswordBufferSize - 1] = '\0';
    m_password = utf8ToHandlerText(std::string_view(buffer, std::strlen(buffer)));
    explicit_bzero(buffer, sizeof buffer);
    m_defined = true;
}

HRESULT PasswordState::forNewArchive(Int32* defined, BSTR* out)
{
    if (!out || !defined)
        return E_INVALIDARG;
    *out = nullptr;
    std::lock_guard lock(m_mutex);
    if (!m_defined && m_askHook)
        askHookOnce();
    *defined = m_defined ? 1 : 0;
    return copyOut(m_defined ? m_password : std::wstring(), out);
}

HRESULT PasswordState::forUpdate(BSTR* out)
{
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    std::lock_guard lock(m_mutex);
    if (!m_defined)
        askHookOnce();
    return copyOut(m_password, out);
}

}  // namespace brambole::engine
