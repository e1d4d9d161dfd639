#include "engine/password_state.h"

#include "engine/console.h"
#include "engine/plugin/variant.h"
#include "engine/text_convert.h"
#include "engine/zip_engine.h"

#include <algorithm>
#include <cstring>
#include <string>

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

std::string typedPasswordRefusal(std::string_view typed)
{
    return typed.find('\0') == std::string_view::npos ? std::string() : "A password cannot hold a zero byte";
}

// The password is taken whole or not at all: a hook's answer that cannot be taken as it was given
// refuses the question, and the writer fails, rather than encrypt with a password nobody typed.
HRESULT PasswordState::askHookOnce()
{
    if (m_asked)
        return m_askStatus;
    m_asked = true;
    g_StdStream << "\nEnter password (will not be echoed):";
    g_StdStream.flush();
    if (ZipReadPasswordCallback read = g_pZipReadPasswordCallback.load()) {
        std::string typed;
        const WipeOnExit wipeTyped(typed);
        // Nothing to read: broken off, as when the user quits the question.
        if (!read(typed))
            return m_askStatus = E_ABORT;
        m_refusal = typedPasswordRefusal(typed);
        if (!m_refusal.empty())
            return m_askStatus = E_INVALIDARG;
        m_password = utf8ToHandlerText(typed);
    } else {
        // The buffer is wiped before it goes out of scope: it held a password.
        char buffer[kZipPasswordBufferSize] = {};
        if (ZipGetPasswordCallback hook = g_pZipGetPasswordCallback.load())
            hook(buffer, kZipPasswordBufferSize);
        const bool fits = buffer[kZipPasswordBufferSize - 1] == '\0';
        if (fits)
            m_password = utf8ToHandlerText(std::string_view(buffer, std::strlen(buffer)));
        explicit_bzero(buffer, sizeof buffer);
        if (!fits) {
            m_refusal = "The password is longer than " + std::to_string(kZipPasswordBufferSize - 1) + " bytes";
            return m_askStatus = E_INVALIDARG;
        }
    }
    m_defined = true;
    return S_OK;
}

HRESULT PasswordState::forNewArchive(Int32* defined, BSTR* out)
{
    if (!out || !defined)
        return E_INVALIDARG;
    *out = nullptr;
    std::lock_guard lock(m_mutex);
    if (!m_defined && m_askHook)
        if (HRESULT status = askHookOnce(); status != S_OK)
            return status;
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
        if (HRESULT status = askHookOnce(); status != S_OK)
            return status;
    return copyOut(m_password, out);
}

std::string PasswordState::refusal()
{
    std::lock_guard lock(m_mutex);
    return m_refusal;
}

}  // namespace brambole::engine
