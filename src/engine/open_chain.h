#pragma once

// Opening an archive file with all its levels: the file itself, then, while the opened level names a
// main sub-file and can hand out its stream, the archive inside it. A volume set opens from its
// first file (name.001) through the Split handler as the outer level, with the joined archive
// inside. A .tar.gz stays one level (gzip names no main sub-file), as with the reference command.

#include "engine/open_callback.h"
#include "engine/plugin_registry.h"
#include "engine/command_line.h"
#include "engine/standard_streams.h"

#include <optional>
#include <string>
#include <vector>

namespace brambole::engine {

struct OpenOptions {
    const PluginRegistry* registry = nullptr;
    // -t: the archive's levels, outermost first, each a format or -1 for any; exactly as many levels
    // are opened. Empty: the levels go on while one names a main sub-file.
    std::vector<int> types;
    std::vector<int> excludedFormats;  // never tried
    std::vector<MethodProperty> properties;  // handed to each handler before it opens (ISetProperties)
};

struct ArchiveLevel {
    ComPtr<IInArchive> archive;
    ComPtr<IInStream> stream;
    int formatIndex = -1;
    std::string formatName;
    std::wstring path;           // the file path (outermost) or the inner item's path
    UInt32 errorFlags = 0;
    UInt32 warningFlags = 0;
    std::string errorMessage;
    std::string warningMessage;
    // Where the archive starts in the opened stream, as its handler found it, and whether the
    // format's signature test accepted the stream's first bytes (a handler may find its archive past
    // a damaged start, and still call its offset 0).
    UInt64 offset = 0;
    bool signatureAtStart = true;
    // Bytes of the opened stream after the end of the archive as its handler measured it (0: none,
    // or the handler does not know its size). Such a tail is also among the warning flags.
    UInt64 tailSize = 0;
};

class ArchiveLink {
public:
    ArchiveLink() = default;
    ArchiveLink(const ArchiveLink&) = delete;
    ArchiveLink& operator=(const ArchiveLink&) = delete;
    ~ArchiveLink() { close(); }

    // S_OK when at least the outer level opened (every level the -t types name, when they are given);
    // S_FALSE when no format opened the file, or a level the types name; E_NOTIMPL when a level hands
    // out no archive for the next type; E_ABORT when cancelled; another failure status when the file
    // cannot be read. The callback's password and volume records tell the caller more.
    HRESULT open(const std::string& path, const OpenOptions& options, OpenCallback& callback);
    // "-si": the archive is read once from standard input by the handler of the -t type, which must
    // read a stream in one pass (tar, xz, gzip, bzip2, ...); E_NOTIMPL without a type or for a
    // handler that needs to seek (7z, zip), as with the reference command. One level only; the
    // items are then found while they are extracted (isSequential()).
    HRESULT openStandardInput(const OpenOptions& options);
    void close();

    const std::vector<ArchiveLevel>& levels() const { return m_levels; }
    IInArchive* innermost() const { return m_levels.empty() ? nullptr : m_levels.back().archive.get(); }
    const ArchiveLevel& innermostLevel() const { return m_levels.back(); }

    // The format that the file's extension promised but that could not open it, when another one
    // did ("Can not open the file as [zip] archive"); -1 otherwise.
    int nonOpenFormat() const { return m_nonOpenFormat; }
    // The same for an archive found after leading data (a self-extracting file named .exe that opens
    // as a 7z at its offset). Extraction, testing and listing tell it as the reference does, as a
    // warning; the listing does not count it as the failure that nonOpenFormat() is to it.
    int nonOpenFormatBeforeOffset() const { return m_nonOpenFormatBeforeOffset; }
    // After a failed open: the format that took the file for its own and still did not open it (its
    // handler asked for the password, or reported errors other than "Is not archive"), or the format a
    // -t type named for it, or the format the name of a volume set's joined data names (vol.7z), with
    // what the handler said of it, and the inner item's path when it was
    // an inner level (empty for the file itself); formatIndex -1 when none did.
    const ArchiveLevel& failedOpen() const { return m_failedOpen; }
    // The file is named for the format that opened it, but that archive does not start at the file's
    // start (other data before it, a self-extracting program under the archive's name, a damaged
    // start): an archive other tools refuse. Told as a warning of the opening (kOpenWithOffsetText).
    bool openedWithOffset() const { return m_openedWithOffset; }
    bool isVolumeSet() const { return m_isVolumeSet; }
    // Every file of the opened volume set, the first included.
    const std::vector<std::string>& volumePaths() const { return m_volumePaths; }
    UInt64 volumesSize() const { return m_volumesSize; }
    // Read from standard input: the handler may not know its items before it extracts them.
    bool isSequential() const { return static_cast<bool>(m_standardInput); }
    // The size of the archive read from standard input: as its handler measured it, else the bytes read.
    uint64_t standardInputSize() const;

    // The file name of the outer archive as wide text.
    const std::wstring& archiveFileName() const { return m_fileName; }

private:
    HRESULT openLevel(const ComPtr<IInStream>& stream, const std::wstring& name, int forcedType, bool outer,
                      const OpenOptions& options, OpenCallback& callback, ArchiveLevel& level);

    std::vector<ArchiveLevel> m_levels;
    int m_nonOpenFormat = -1;
    int m_nonOpenFormatBeforeOffset = -1;
    ArchiveLevel m_failedOpen;
    bool m_openedWithOffset = false;
    bool m_isVolumeSet = false;
    std::vector<std::string> m_volumePaths;
    UInt64 m_volumesSize = 0;
    std::wstring m_fileName;
    ComPtr<StdInStream> m_standardInput;
};

inline constexpr char kOpenWithOffsetText[] = "The archive is open with offset";

// Whether the handler says its archive is one volume of a set of its own (a RAR volume).
bool isVolumeArchive(IInArchive* archive);

// Hands the -m properties to a handler (before Open, or before UpdateItems). S_OK when it has no
// ISetProperties and there are none to give.
HRESULT applyHandlerProperties(IUnknown* handler, const std::vector<MethodProperty>& properties);

}  // namespace brambole::engine
