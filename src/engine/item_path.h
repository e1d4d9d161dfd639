#pragma once

// Reading an item's path, with the entry-name hook for names stored in an undeclared local
// encoding.
//
// The zip handler converts names without the UTF-8 flag with the calling thread's locale at the
// moment the path is read. Paths are therefore read with the thread's locale pinned to "C", so every
// stored byte arrives as one unit of the same value; such a raw 8-bit name (all units below 255, at
// least one of 128 or more) goes to the application's hook, unless the handler marks the name as
// UTF-8. Names of real Unicode text, of ASCII only, or holding a unit of 255 or more never reach it.

#include "engine/plugin/plugin_interfaces.h"

#include <string>
#include <vector>

namespace brambole::engine {

using namespace brambole::plugin;

// The raw-name test: stores each unit as a byte in buffer (capacity bytes, one kept for the
// terminator) while it scans. True with length set when the text is a raw 8-bit name that fits;
// false for text with a unit of 255 or more, for ASCII-only text and for names that do not fit
// (those stay undecoded).
bool isNeedCheckCharset(const wchar_t* text, size_t textLength, char* buffer, size_t capacity, int& length);

// Reads the path of item index (property kpidPath), decoded through the entry-name hook where it
// applies. An empty path stays empty: the caller supplies the default item path. E_FAIL for a path
// property of an unexpected kind.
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
