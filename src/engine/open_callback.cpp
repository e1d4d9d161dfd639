#include "engine/open_callback.h"

#include "engine/console.h"
#include "engine/text_convert.h"
#include "engine/zip_engine.h"
#include "engine/plugin/volume_streams.h"
#include "engine/plugin/property_ids.h"
#include "engine/plugin/variant.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace brambole::engine {

namespace {
std::atomic<bool> g_hookGavePassword{false};
std::atomic<bool> g_hookAnswerRefused{false};
}

bool passwordGivenByHook()
{
    return g_hookGavePassword.load(std::memory_order_relaxed);
}

void forgetHookPassword()
{
    g_hookGavePassword.store(false, std::memory_order_relaxed);
    g_hookAnswerRefused.store(false, std::memory_order_relaxed);
}

HRESULT CheckBreak2()
{
    return ZipIsNeedCancelProcess() ? E_ABORT : S_OK;
}

HRESULT answerPasswordRequest(bool passwordDefined, const std::wstring& password, bool& asked, BSTR* out,
                              PasswordUse use)
{
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    if (CheckBreak2() != S_OK)
        return E_ABORT;
    asked = true;
    if (!passwordDefined) {
        if (ZipReadPasswordCallback ask = g_pZipAskMissingPasswordCallback.load()) {
            std::string typed;
            const WipeOnExit wipeTyped(typed);
            if (ask(typed) && !typed.empty()) {
                // Taken whole or not at all: a text that cannot be taken as typed leaves the password
                // missing, and says why once.
                if (const std::string refusal = typedPasswordRefusal(typed); !refusal.empty()) {
                    if (!g_hookAnswerRefused.exchange(true, std::memory_order_relaxed) && !g_ErrStream.silenced()) {
                        g_StdStream.flush();
                        g_ErrStream << "\nERROR: " << refusal << '\n';
                        g_ErrStream.flush();
                    }
                } else {
                    std::wstring password = utf8ToHandlerText(typed);
                    const WipeOnExit wipePassword(password);
                    g_hookGavePassword.store(true, std::memory_order_relaxed);
                    return answerPasswordRequest(true, password, asked, out, use);
                }
            }
        }
        g_sZipResult.iResult.store(ZIP_RESULT_PASSWORD, std::memory_order_relaxed);
        return E_FAIL;
    }
    if (use == PasswordUse::Opening && g_sZipResult.iResult.load(std::memory_order_relaxed) == ZIP_RESULT_PASSWORD)
        return E_FAIL;  // a password that failed once in this command is not offered again
    *out = allocBstr(password);
    return *out ? S_OK : E_OUTOFMEMORY;
}

void OpenCallback::setArchivePath(const std::string& path)
{
    const auto slash = path.rfind('/');
    m_folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string fileName = slash == std::string::npos ? path : path.substr(slash + 1);
    m_name = utf8ToWide(fileName);
    m_nameIsBytes = wideToUtf8(m_name) != fileName;
    m_inner = false;
}

void OpenCallback::setInnerName(const std::wstring& name)
{
    m_name = name;
    m_inner = true;
}

void OpenCallback::clearVolumes()
{
    m_volumePaths.clear();
    m_missingVolumePaths.clear();
    m_volumesSize = 0;
    m_unreadableVolume = S_OK;
}

HRESULT OpenCallback::SetTotal(const UInt64*, const UInt64*)
{
    return CheckBreak2();
}

HRESULT OpenCallback::SetCompleted(const UInt64*, const UInt64* bytes)
{
    if (bytes && !m_severalArchives)
        g_sZipResult.dwCompletedSize.store(*bytes, std::memory_order_relaxed);
    return CheckBreak2();
}

HRESULT OpenCallback::GetProperty(PROPID propID, PROPVARIANT* value)
{
    if (propID == kpidName)
        return setVariantString(value, m_name);
    return S_OK;
}

HRESULT OpenCallback::GetStream(const wchar_t* name, IInStream** stream)
{
    if (!stream)
        return E_INVALIDARG;
    *stream = nullptr;
    const HRESULT broken = CheckBreak2();
    if (broken != S_OK)
        return broken;
    if (m_inner || !name)
        return S_FALSE;
    // Volume names come from the handler and, through it, from the archive: only plain names of
    // files beside the first volume are opened.
    const std::wstring_view wide(name);
    if (wide.empty() || wide == L"." || wide == L".." || wide.find(L'/') != std::wstring_view::npos)
        return S_FALSE;
    // A first volume whose name is not UTF-8 was taken byte by byte; its neighbours are named the same way.
    std::string fileName;
    for (wchar_t c : wide) {
        if (m_nameIsBytes && static_cast<unsigned>(c) < 0x100)
            fileName.push_back(static_cast<char>(c));
        else
            appendUtf8(fileName, static_cast<char32_t>(c));
    }
    const std::string path = m_folder + fileName;
    int err = 0;
    auto file = VolumeInStream::open(path, err);
    if (!file) {
        // Only a volume that is not there (or a folder in its place) is missing: one that is there and
        // cannot be opened (no permission, a FIFO, an I/O error) fails the opening with its own reason,
        // which is told.
        if (err == ENOENT || err == ENOTDIR || err == ENAMETOOLONG || err == EISDIR) {
            m_missingVolumePaths.push_back(path);
            return S_FALSE;
        }
        noteVolumeFailure(path, err);
        if (m_unreadableVolume == S_OK)
            m_unreadableVolume = hresultFromErrno(err);
        return hresultFromErrno(err);
    }
    UInt64 size = 0;
    file->GetSize(&size);
    m_volumePaths.push_back(path);
    m_volumesSize += size;
    *stream = file.detach();
    return S_OK;
}

HRESULT OpenCallback::CryptoGetTextPassword(BSTR* password)
{
    return answerPasswordRequest(m_passwordDefined, m_password, m_passwordAsked, password);
}

}  // namespace brambole::engine
