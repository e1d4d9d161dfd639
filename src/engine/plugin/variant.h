#pragma once

// BSTR and PROPVARIANT handling across the plug-in boundary.
//
// A BSTR is a malloc block plus 4: a UInt32 byte length, the UTF-32 characters, a 4-byte zero; the
// pointer is only 4-byte aligned. Every BSTR the plug-in hands out is ours to free, and every BSTR we
// hand in (passwords, paths, names) is freed by the plug-in with free(p - 4). So they are made and
// freed with the library's own functions once it is loaded, and with the same layout before that.

#include "engine/plugin/plugin_interfaces.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace brambole::plugin {

struct BstrFunctions {
    SysAllocStringLenFunc allocLen = nullptr;
    SysAllocStringByteLenFunc allocByteLen = nullptr;
    SysFreeStringFunc free = nullptr;
    SysStringByteLenFunc byteLen = nullptr;
    VariantClearFunc variantClear = nullptr;
};

// Called by the library loader once the library's own functions are known.
void useLibraryBstrFunctions(const BstrFunctions& functions);

// Null when memory is exhausted.
BSTR allocBstr(std::wstring_view text);
BSTR allocBstrBytes(const void* data, UInt32 byteLength);
void freeBstr(BSTR text);
UInt32 bstrByteLength(BSTR text);
// Frees a BSTR value and leaves VT_EMPTY.
void clearVariant(PROPVARIANT* value);

// Owns one BSTR.
class Bstr {
public:
    Bstr() = default;
    explicit Bstr(std::wstring_view text) : m_text(allocBstr(text)) {}
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    Bstr(Bstr&& other) noexcept : m_text(std::exchange(other.m_text, nullptr)) {}
    ~Bstr() { freeBstr(m_text); }

    BSTR* put()
    {
        freeBstr(std::exchange(m_text, nullptr));
        return &m_text;
    }
    BSTR get() const { return m_text; }
    BSTR detach() { return std::exchange(m_text, nullptr); }
    std::wstring_view view() const
    {
        return m_text ? std::wstring_view(m_text, bstrByteLength(m_text) / sizeof(wchar_t)) : std::wstring_view();
    }

private:
    BSTR m_text = nullptr;
};

// Owns the value of one PROPVARIANT and clears it on destruction.
class PropVariant : public PROPVARIANT {
public:
    PropVariant() : PROPVARIANT{} {}
    PropVariant(const PropVariant&) = delete;
    PropVariant& operator=(const PropVariant&) = delete;
    ~PropVariant() { clearVariant(this); }

    // Clears the value and returns the slot for a GetProperty call.
    PROPVARIANT* put()
    {
        clearVariant(this);
        return this;
    }

    bool isEmpty() const { return vt == VT_EMPTY; }
    bool isString() const { return vt == VT_BSTR && bstrVal; }
    std::wstring_view string() const
    {
        return isString() ? std::wstring_view(bstrVal, bstrByteLength(bstrVal) / sizeof(wchar_t)) : std::wstring_view();
    }
    // Raw bytes of a binary BSTR (class ids, signatures).
    std::string bytes() const;
    std::optional<bool> boolean() const;
    // Unsigned integer of any unsigned width (VT_UI4 is read as 32 bits: the upper half is garbage).
    std::optional<UInt64> unsignedValue() const;
};

// Fill a PROPVARIANT that the plug-in passed to a callback (it arrives VT_EMPTY; the plug-in clears it).
HRESULT setVariantString(PROPVARIANT* value, std::wstring_view text);
void setVariantBool(PROPVARIANT* value, bool flag);
void setVariantUInt32(PROPVARIANT* value, UInt32 number);
void setVariantUInt64(PROPVARIANT* value, UInt64 number);
// Unix time in nanoseconds as a FILETIME with 1 ns precision.
void setVariantUnixTime(PROPVARIANT* value, Int64 seconds, UInt32 nanoseconds);

// FILETIME ticks (100 ns since 1601) to Unix seconds.
Int64 fileTimeToUnixSeconds(const FILETIME& time);

}  // namespace brambole::plugin
