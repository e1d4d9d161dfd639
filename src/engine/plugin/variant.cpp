/*
 * Makes and frees BSTRs and fills PROPVARIANTs. Until the library's own functions are registered,
 * every BSTR is built with malloc in the library's block layout; from registration on, every
 * allocation and free goes through the stored library functions. Each setter clears the slot
 * before writing a new type, so a string held there earlier is freed and not leaked.
 */
#include "engine/plugin/variant.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace brambole::plugin {

namespace {

// Null until registration. Because it is atomic, readers on any thread see either null or the
// address of a fully copied function set.
std::atomic<const BstrFunctions*> g_functions{nullptr};

// The same layout as the library's allocator: [UInt32 byte length][data][4 zero bytes].
BSTR allocSameLayout(const void* data, UInt32 byteLength)
{
    // The 8 extra bytes are the length prefix and the zero tail. The size_t cast keeps a
    // byteLength near 4 GiB from wrapping. For example, 3 UTF-32 characters give 12 data bytes, a
    // 20-byte block, and a pointer at offset 4.
    auto* block = static_cast<Byte*>(std::malloc(std::size_t(byteLength) + 8));
    if (!block)
        return nullptr;
    std::memcpy(block, &byteLength, 4);
    if (data && byteLength)
        std::memcpy(block + 4, data, byteLength);
    std::memset(block + 4 + byteLength, 0, 4);
    return reinterpret_cast<BSTR>(block + 4);
}

}  // namespace

void useLibraryBstrFunctions(const BstrFunctions& functions)
{
    static BstrFunctions stored;
    // The first registration wins and later ones are ignored, so the stored pointer never changes
    // once set.
    if (g_functions.load())
        return;
    stored = functions;
    g_functions.store(&stored);
}

BSTR allocBstr(std::wstring_view text)
{
    // 0x3FFFFFF0 characters × 4 bytes is 0xFFFFFFC0, which still fits the UInt32 byte length;
    // longer text yields null, as if memory had run out.
    if (text.size() > 0x3FFFFFF0u)
        return nullptr;
    // The library's function takes a count of characters, while the fallback takes bytes.
    if (const auto* f = g_functions.load())
        return f->allocLen(text.data(), static_cast<UInt32>(text.size()));
    return allocSameLayout(text.data(), static_cast<UInt32>(text.size() * sizeof(wchar_t)));
}

BSTR allocBstrBytes(const void* data, UInt32 byteLength)
{
    if (const auto* f = g_functions.load())
        return f->allocByteLen(static_cast<const char*>(data), byteLength);
    return allocSameLayout(data, byteLength);
}

void freeBstr(BSTR text)
{
    if (!text)
        return;
    if (const auto* f = g_functions.load())
        f->free(text);
    else
        std::free(reinterpret_cast<Byte*>(text) - 4);
}

UInt32 bstrByteLength(BSTR text)
{
    if (!text)
        return 0;
    UInt32 length;
    // The prefix counts bytes, not characters, so callers divide by sizeof(wchar_t).
    std::memcpy(&length, reinterpret_cast<const Byte*>(text) - 4, 4);
    return length;
}

void clearVariant(PROPVARIANT* value)
{
    if (value->vt == VT_BSTR)
        freeBstr(value->bstrVal);
    *value = PROPVARIANT{};
}

std::string PropVariant::bytes() const
{
    if (!isString())
        return {};
    return std::string(reinterpret_cast<const char*>(bstrVal), bstrByteLength(bstrVal));
}

std::optional<bool> PropVariant::boolean() const
{
    // Any nonzero value reads as true, not only VARIANT_TRUE (-1).
    if (vt == VT_BOOL)
        return boolVal != VARIANT_FALSE;
    return std::nullopt;
}

std::optional<UInt64> PropVariant::unsignedValue() const
{
    // Signed types such as VT_I4 and VT_I8 yield nullopt.
    switch (vt) {
    case VT_UI1: return bVal;
    case VT_UI2: return uiVal;
    case VT_UI4: return ulVal;
    case VT_UI8: return uhVal;
    default: return std::nullopt;
    }
}

HRESULT setVariantString(PROPVARIANT* value, std::wstring_view text)
{
    BSTR b = allocBstr(text);
    // If allocation fails, the slot keeps its old value untouched.
    if (!b)
        return E_OUTOFMEMORY;
    clearVariant(value);
    value->vt = VT_BSTR;
    value->bstrVal = b;
    return S_OK;
}

void setVariantBool(PROPVARIANT* value, bool flag)
{
    clearVariant(value);
    value->vt = VT_BOOL;
    value->boolVal = flag ? VARIANT_TRUE : VARIANT_FALSE;
}

void setVariantUInt32(PROPVARIANT* value, UInt32 number)
{
    clearVariant(value);
    value->vt = VT_UI4;
    value->ulVal = number;
}

void setVariantUInt64(PROPVARIANT* value, UInt64 number)
{
    clearVariant(value);
    value->vt = VT_UI8;
    value->uhVal = number;
}

namespace {
constexpr Int64 kUnixEpochTicks = 116444736000000000LL;  // 1970-01-01 in 100 ns ticks since 1601
}

void setVariantUnixTime(PROPVARIANT* value, Int64 seconds, UInt32 nanoseconds)
{
    clearVariant(value);
    // For example, seconds 1 and nanoseconds 250 give epoch + 10000000 + 2 ticks, with wReserved2
    // set to 50.
    const Int64 ticks = kUnixEpochTicks + seconds * 10000000LL + nanoseconds / 100;
    value->vt = VT_FILETIME;
    value->filetime.dwLowDateTime = static_cast<UInt32>(static_cast<UInt64>(ticks));
    value->filetime.dwHighDateTime = static_cast<UInt32>(static_cast<UInt64>(ticks) >> 32);
    value->wReserved1 = 16 + 9;  // precision: 1 ns
    value->wReserved2 = static_cast<UInt16>(nanoseconds % 100);
}

Int64 fileTimeToUnixSeconds(const FILETIME& time)
{
    const UInt64 ticks = (UInt64(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    // Any 64-bit tick count fits in seconds; floor division so times before 1970 round to the past.
    const __int128 sinceEpoch = static_cast<__int128>(ticks) - kUnixEpochTicks;
    __int128 seconds = sinceEpoch / 10000000;
    // C++ division truncates toward zero, so this adjusts negative values down. For example, epoch
    // − 1 ticks gives quotient 0 and remainder −1, which becomes −1 second.
    if (sinceEpoch % 10000000 < 0)
        --seconds;
    return static_cast<Int64>(seconds);
}

}  // namespace brambole::plugin
