#pragma once

// Scalar types, status codes, GUIDs and PROPVARIANT of the 7-Zip plug-in interface as the
// x86-64 Linux build of the plug-in library uses them: HRESULT is 32 bits, wchar_t is UTF-32, and
// the library's own code calls them through the plain SysV calling convention.

#include <cstddef>
#include <cstdint>

namespace brambole::plugin {

using UInt32 = std::uint32_t;
using Int32 = std::int32_t;
using UInt64 = std::uint64_t;
using Int64 = std::int64_t;
using UInt16 = std::uint16_t;
using Byte = std::uint8_t;
using PROPID = UInt32;
using VARTYPE = UInt16;
using BSTR = wchar_t*;
using VARIANT_BOOL = std::int16_t;

static_assert(sizeof(wchar_t) == 4, "the plug-in's strings are UTF-32");

struct GUID {
    UInt32 Data1;
    UInt16 Data2;
    UInt16 Data3;
    Byte Data4[8];
};
static_assert(sizeof(GUID) == 16);

constexpr bool operator==(const GUID& a, const GUID& b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}

struct FILETIME {
    UInt32 dwLowDateTime;
    UInt32 dwHighDateTime;
};

enum VarType : VARTYPE {
    VT_EMPTY = 0,
    VT_I4 = 3,
    VT_BSTR = 8,
    VT_BOOL = 11,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_FILETIME = 64,
};

inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// 16 bytes, the value at offset 8. For VT_FILETIME the plug-in keeps the time precision in
// wReserved1 and extra nanoseconds (0..99 past the 100 ns tick) in wReserved2.
struct PROPVARIANT {
    VARTYPE vt;
    UInt16 wReserved1;
    UInt16 wReserved2;
    UInt16 wReserved3;
    union {
        Byte bVal;
        UInt16 uiVal;
        Int32 lVal;
        UInt32 ulVal;
        Int64 hVal;
        UInt64 uhVal;
        VARIANT_BOOL boolVal;
        FILETIME filetime;
        BSTR bstrVal;
    };
};
static_assert(sizeof(PROPVARIANT) == 16);
static_assert(offsetof(PROPVARIANT, uhVal) == 8);

}  // namespace brambole::plugin

// Status codes keep their conventional spellings, outside the namespace, like the plug-in's.
using HRESULT = std::int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT STG_E_INVALIDFUNCTION = static_cast<HRESULT>(0x80030001u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);

// A status built from an errno value, the way the plug-in reports system errors.
inline constexpr HRESULT hresultFromErrno(int err)
{
    return err == 0 ? E_FAIL : static_cast<HRESULT>(0x80070000u | (static_cast<unsigned>(err) & 0xFFFFu));
}
