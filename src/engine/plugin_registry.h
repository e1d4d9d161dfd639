#pragma once

// The registry of formats, codecs and hashers that the plug-in library supplies, built once per
// command. The engine holds no format of its own.
//
// Libraries come only from the folder fixed at build time (BRAMBOLE_PLUGIN_DIR), never from the
// current directory or the environment. The registry keeps the two-library order of the classic
// front end (main library, then an extension library), but this platform's plug-in package holds
// every format in one library, so the second name is absent.

#include "engine/plugin/com_ptr.h"
#include "engine/plugin/plugin_library.h"

#include <string>
#include <string_view>
#include <vector>

namespace brambole::engine {

using namespace brambole::plugin;  // the plug-in's names read as they do in its interface

struct FormatInfo {
    std::string name;                     // "7z", "zip", "Split", ...
    GUID classId{};
    std::vector<std::string> extensions;  // lower case as the handler reports them
    std::vector<std::string> addExtensions;  // per extension, "*" for none
    bool canUpdate = false;
    UInt32 flags = 0;
    std::vector<std::string> signatures;  // raw bytes; several for multi-signature formats
    UInt32 signatureOffset = 0;
    IsArcFunc isArc = nullptr;
    int libraryIndex = 0;
    UInt32 indexInLibrary = 0;

    bool hasExtension(std::string_view ext) const;  // compared without regard to ASCII case
};

struct CodecInfo {
    UInt64 id = 0;
    std::string name;
    bool hasEncoder = false;
    bool hasDecoder = false;
    GUID encoder{};
    GUID decoder{};
    UInt32 methodIndex = 0;
    int libraryIndex = 0;
};

struct HasherInfo {
    UInt64 id = 0;
    std::string name;
    UInt32 digestSize = 0;
    UInt32 index = 0;
    int libraryIndex = 0;
};

struct LibraryRecord {
    const PluginLibrary* library = nullptr;
    ComPtr<IHashers> hashers;
};

class PluginRegistry {
public:
    // File names of the libraries in loading order; the second is absent on this platform.
    static constexpr const char* kMainLibraryName = "7z.so";
    static constexpr const char* kExtendLibraryName = nullptr;

    // The folder fixed at build time, ending in "/".
    static std::string pluginFolder();

    // Loads the libraries of the folder. A library the loader refuses is reported on the output
    // stream ("Can't load '<path>' (<reason>)") and contributes nothing; the next is still tried.
    // Returns a failure status only for a malformed library property.
    HRESULT load(const std::string& folder = pluginFolder());

    // Case-sensitivity request of the command line, handed to every library that is loaded next.
    void setCaseSensitive(bool change, bool value)
    {
        m_caseSensitiveChange = change;
        m_caseSensitive = value;
    }

    const std::vector<LibraryRecord>& libraries() const { return m_libraries; }
    const std::vector<FormatInfo>& formats() const { return m_formats; }
    const std::vector<CodecInfo>& codecs() const { return m_codecs; }
    const std::vector<HasherInfo>& hashers() const { return m_hashers; }
    // Empty unless the main library could not be loaded; then its bare file name.
    const std::string& mainLibraryError() const { return m_mainLibraryError; }

    // Index of the format with that name (ASCII case ignored), or -1.
    int findFormat(std::string_view name) const;
    int findCodec(std::string_view name) const;
    int findHasher(std::string_view name) const;

    HRESULT createInArchive(int formatIndex, ComPtr<IInArchive>& archive) const;
    HRESULT createOutArchive(int formatIndex, ComPtr<IOutArchive>& archive) const;
    HRESULT createDecoder(int codecIndex, ComPtr<ICompressCoder>& coder) const;
    HRESULT createEncoder(int codecIndex, ComPtr<ICompressCoder>& coder) const;
    HRESULT createHasher(int hasherIndex, ComPtr<IHasher>& hasher) const;

private:
    HRESULT loadLibrary(const std::string& path, bool isMain);
    HRESULT loadCodecs(int libraryIndex);
    HRESULT loadFormats(int libraryIndex);

    std::vector<LibraryRecord> m_libraries;
    std::vector<FormatInfo> m_formats;
    std::vector<CodecInfo> m_codecs;
    std::vector<HasherInfo> m_hashers;
    std::string m_mainLibraryError;
    bool m_caseSensitiveChange = false;
    bool m_caseSensitive = true;
};

}  // namespace brambole::engine
