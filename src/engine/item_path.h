#pragma once

// Reading an item's path, with the entry-name hooks for names stored in an undeclared local encoding
// (see entry_names.h).
//
// The zip handler converts names without the UTF-8 flag with the calling thread's locale at the
// moment the path is read. Paths are therefore read with the thread's locale pinned to "C", so every
// stored byte arrives as one unit of the same value.

#include "engine/plugin/plugin_interfaces.h"

#include <string>
#include <vector>

namespace brambole::engine {

using namespace brambole::plugin;

// The raw-name test: stores each unit as a byte in buffer (capacity bytes, one kept for the
// terminator) while it scans. True with length set when every unit is a byte value (0 to 255, so
// 0xFF, Windows-1251 "я", counts), at least one is 128 or above, and the name fits; false for text
// with a unit above 255, for ASCII-only text and for names that do not fit.
bool isNeedCheckCharset(const wchar_t* text, size_t textLength, char* buffer, size_t capacity, int& length);

// Reads the handler's path property of item index, surrogate pairs joined, without any decoding.
HRESULT readHandlerPath(IInArchive* archive, UInt32 index, std::wstring& path);

// Reads the path of item index (property kpidPath), decoded through the entry-name hooks where the
// name is raw bytes (entry_names.h). An empty path stays empty: the caller supplies the default
// item path. E_FAIL for a path property of an unexpected kind.
HRESULT readItemPath(IInArchive* archive, UInt32 index, std::wstring& path);

// The path of an item that has none (a single-stream format): the archive's file name without its
// extension, plus the format's added extension for that extension (".tgz" gives ".tar").
std::wstring defaultItemPath(const std::wstring& archiveFileName, const std::vector<std::string>& extensions,
                             const std::vector<std::string>& addExtensions);

// Runs f with the calling thread's locale set to "C" (restored afterwards).
class ScopedCLocale {
public:
    ScopedCLocale();
    ~ScopedCLocale();
    ScopedCLocale(const ScopedCLocale&) = delete;
    ScopedCLocale& operator=(const ScopedCLocale&) = delete;

private:
    void* m_previous;
};

}  // namespace brambole::engine
