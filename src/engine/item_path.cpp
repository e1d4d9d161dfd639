/*
 * Reads item paths from a handler with the thread's locale pinned to "C". For a name holding
 * non-ASCII units, it swaps in the name the entry-name hooks decoded, when there is one.
 * isNeedCheckCharset tests whether a name is raw byte values. defaultItemPath names the single
 * stream of formats that store no path.
 */
#include "engine/item_path.h"

#include "engine/entry_names.h"
#include "engine/text_convert.h"
#include "engine/zip_engine.h"
#include "engine/plugin/property_ids.h"
#include "engine/plugin/variant.h"

#include <locale.h>

#include <optional>


namespace brambole::engine {

namespace {

locale_t cLocale()
{
    // Created once per process and kept for its whole run; if newlocale fails it is null, and
    // ScopedCLocale then leaves the thread's locale alone.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

}  // namespace

ScopedCLocale::ScopedCLocale() : m_previous(nullptr)
{
    if (const locale_t c = cLocale())
        m_previous = uselocale(c);
}

ScopedCLocale::~ScopedCLocale()
{
    if (m_previous)
        uselocale(static_cast<locale_t>(m_previous));
}

bool isNeedCheckCharset(const wchar_t* text, size_t textLength, char* buffer, size_t capacity, int& length)
{
    length = 0;
    if (!text || !buffer || capacity == 0)
        return false;
    bool high = false;
    for (size_t i = 0; i < textLength; ++i) {
        const auto unit = static_cast<Int32>(text[i]);
        if (unit < 0 || unit > 0xFF)
            return false;
        if (unit >= 128)
            high = true;
        // Bytes are copied only while a slot remains for the terminator, but the loop still scans
        // to the end, so a unit above 255 anywhere rejects the name. With capacity 4, a three-unit
        // name fits (three bytes and '\0'), while a four-unit one returns false.
        if (i + 1 < capacity)
            buffer[i] = static_cast<char>(unit);
    }
    if (!high || textLength + 1 > capacity)
        return false;  // plain ASCII needs nothing; a name too long for the hook stays as read
    buffer[textLength] = '\0';
    length = static_cast<int>(textLength);
    return true;
}

HRESULT readHandlerPath(IInArchive* archive, UInt32 index, std::wstring& path)
{
    path.clear();
    PropVariant value;
    {
        ScopedCLocale locale;
        const HRESULT status = archive->GetProperty(index, kpidPath, value.put());
        if (status != S_OK)
            return status;
    }
    if (value.isEmpty())
        return S_OK;
    if (value.vt != VT_BSTR)
        return E_FAIL;
    path.assign(value.string());
    joinSurrogatePairs(path);
    return S_OK;
}

HRESULT readItemPath(IInArchive* archive, UInt32 index, std::wstring& path)
{
    const HRESULT status = readHandlerPath(archive, index, path);
    // An ASCII name is never raw: a command that reads only such names never has the archive's names
    // gathered and decoded, which would read every path of a large archive a second time.
    if (status != S_OK || path.empty() || isAscii(path))
        return status;
    if (std::optional<std::wstring> raw = rawItemName(archive, index))
        path = std::move(*raw);
    return S_OK;
}

std::wstring defaultItemPath(const std::wstring& archiveFileName, const std::vector<std::string>& extensions,
                             const std::vector<std::string>& addExtensions)
{
    const auto dot = archiveFileName.rfind(L'.');
    // No dot, or only a leading one as in ".profile", gives the whole name plus "~". An unmatched
    // extension or an added "*" gives the stem, so "x.gz" with "*" yields "x".
    if (dot == std::wstring::npos || dot == 0)
        return archiveFileName + L"~";
    const std::wstring stem = archiveFileName.substr(0, dot);
    const std::string ext = wideToUtf8(archiveFileName.substr(dot + 1));
    for (size_t i = 0; i < extensions.size(); ++i) {
        if (!equalsIgnoreAsciiCase(extensions[i], ext))
            continue;
        if (i < addExtensions.size() && addExtensions[i] != "*")
            return stem + utf8ToWide(addExtensions[i]);
        return stem;
    }
    return stem;
}

}  // namespace brambole::engine
