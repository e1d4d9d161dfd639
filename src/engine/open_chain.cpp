#include "engine/open_chain.h"

#include "engine/zip_engine.h"

#include "engine/entry_names.h"
#include "engine/item_path.h"
#include "engine/open_problems.h"
#include "engine/text_convert.h"
#include "engine/plugin/file_streams.h"
#include "engine/plugin/property_ids.h"
#include "engine/plugin/variant.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace brambole::engine {

namespace {

// How much of the start of a stream the signature tests see (the ISO signature sits at 32769).
constexpr UInt32 kHeaderSize = 1u << 16;
// How far into a file the handlers may look for their signature.
constexpr UInt64 kMaxCheckStartPosition = 1u << 23;
// Archives inside archives are followed this deep at most.
constexpr int kMaxLevels = 8;

enum class SignatureMatch { Yes, No, Unknown };

SignatureMatch matchSignature(const FormatInfo& format, const std::string& header)
{
    if (format.isArc) {
        const UInt32 answer = format.isArc(reinterpret_cast<const Byte*>(header.data()), header.size());
        return answer == kIsArcNo ? SignatureMatch::No : SignatureMatch::Yes;
    }
    if (format.signatures.empty())
        return SignatureMatch::Unknown;
    for (const std::string& signature : format.signatures) {
        const size_t offset = format.signatureOffset;
        if (offset <= header.size() && header.size() - offset >= signature.size() &&
            std::memcmp(header.data() + offset, signature.data(), signature.size()) == 0)
            return SignatureMatch::Yes;
    }
    return SignatureMatch::No;
}

HRESULT readHeader(IInStream* stream, std::string& header)
{
    header.assign(kHeaderSize, '\0');
    HRESULT status = stream->Seek(0, kSeekSet, nullptr);
    if (status != S_OK)
        return status;
    size_t filled = 0;
    while (filled < header.size()) {
        UInt32 got = 0;
        status = stream->Read(header.data() + filled, static_cast<UInt32>(header.size() - filled), &got);
        if (status != S_OK)
            return status;
        if (got == 0)
            break;
        filled += got;
    }
    header.resize(filled);
    return stream->Seek(0, kSeekSet, nullptr);
}

std::string extensionOf(const std::wstring& name)
{
    const auto slash = name.rfind(L'/');
    const auto dot = name.rfind(L'.');
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash))
        return {};
    return asciiLower(wideToUtf8(name.substr(dot + 1)));
}

// Whether a file name says it is the first file of a volume set: "name.001" (any number of zeros
// before the 1), "name.aa" or "name_aa". Such a file opens through the Split handler first, as
// with the reference command: its first volume alone may look like a whole zip or rar.
bool namesFirstVolume(const std::wstring& name)
{
    const std::string text = asciiLower(wideToUtf8(name));
    const auto dot = text.rfind('.');
    if (dot != std::string::npos) {
        const std::string ext = text.substr(dot + 1);
        if (ext.size() >= 2 && ext.back() == '1' && ext.find_first_not_of('0') == ext.size() - 1)
            return true;
    }
    return text.size() > 3 && text.compare(text.size() - 2, 2, "aa") == 0 &&
           (text[text.size() - 3] == '.' || text[text.size() - 3] == '_');
}

// Whether an extension names a part of a split zip other than the last: "z01", "z02", ... The zip
// handler finds the whole set from any of them.
bool namesZipPart(const std::string& ext)
{
    return ext.size() >= 3 && ext[0] == 'z' && ext.find_first_not_of("0123456789", 1) == std::string::npos;
}

// Executable formats: a self-extracting file opens as one, with the archive as a tail after it.
bool isExecutableFormat(const std::string& name)
{
    for (const char* format : {"PE", "ELF", "MachO", "TE"})
        if (equalsIgnoreAsciiCase(name, format))
            return true;
    return false;
}

// Formats whose handler finds its own start after leading data (a self-extracting stub, a
// header of another program), ordered by where their signature first appears after offset 0
// within the first kMaxCheckStartPosition bytes of the stream.
HRESULT embeddedCandidates(IInStream* stream, const std::vector<FormatInfo>& formats,
                           const std::vector<int>& excluded, std::vector<int>& candidates)
{
    candidates.clear();
    // As large as the stream, at most the part the handlers may search: most files are far
    // smaller than that, and a window of the full size for each would cost its clearing every open.
    UInt64 size = 0;
    HRESULT status = stream->Seek(0, kSeekEnd, &size);
    if (status != S_OK)
        return status;
    std::string window(static_cast<size_t>(std::min<UInt64>(size, kMaxCheckStartPosition + 64)), '\0');
    status = stream->Seek(0, kSeekSet, nullptr);
    size_t filled = 0;
    while (status == S_OK && filled < window.size()) {
        UInt32 got = 0;
        status = stream->Read(window.data() + filled, static_cast<UInt32>(std::min<size_t>(window.size() - filled, 1u << 20)),
                              &got);
        if (got == 0)
            break;
        filled += got;
    }
    if (status != S_OK)
        return status;
    window.resize(filled);
    std::vector<std::pair<size_t, int>> found;
    for (size_t i = 0; i < formats.size(); ++i) {
        const FormatInfo& format = formats[i];
        if (!(format.flags & kHandlerFlagFindSignature) ||
            std::find(excluded.begin(), excluded.end(), static_cast<int>(i)) != excluded.end())
            continue;
        size_t first = std::string::npos;
        for (const std::string& signature : format.signatures) {
            if (signature.empty())
                continue;
            const size_t at = window.find(signature, format.signatureOffset + 1);
            if (at != std::string::npos)
                first = std::min(first, at - format.signatureOffset);
        }
        if (first != std::string::npos)
            found.emplace_back(first, static_cast<int>(i));
    }
    std::stable_sort(found.begin(), found.end());
    for (const auto& [offset, index] : found)
        candidates.push_back(index);
    return stream->Seek(0, kSeekSet, nullptr);
}

// The stream of the item a level names as its main sub-file (the joined data of a volume set), to open
// as the next level; null when it names none or cannot hand out a stream that seeks.
ComPtr<IInStream> mainSubfileStream(IInArchive* archive, UInt32& index)
{
    PropVariant mainSubfile;
    if (archive->GetArchiveProperty(kpidMainSubfile, mainSubfile.put()) != S_OK || mainSubfile.vt != VT_UI4)
        return {};
    index = mainSubfile.ulVal;
    UInt32 count = 0;
    if (archive->GetNumberOfItems(&count) != S_OK || index >= count)
        return {};
    ComPtr<IInArchiveGetStream> getStream;
    if (archive->QueryInterface(IInArchiveGetStream::iid, getStream.putVoid()) != S_OK || !getStream)
        return {};
    ComPtr<ISequentialInStream> sequential;
    if (getStream->GetStream(index, sequential.put()) != S_OK || !sequential)
        return {};
    return sequential.query<IInStream>();
}

}  // namespace

bool isVolumeArchive(IInArchive* archive)
{
    PropVariant isVolume;
    return archive->GetArchiveProperty(kpidIsVolume, isVolume.put()) == S_OK && isVolume.boolean() == true;
}

HRESULT applyHandlerProperties(IUnknown* handler, const std::vector<MethodProperty>& properties)
{
    if (properties.empty())
        return S_OK;
    ComPtr<ISetProperties> setter;
    if (handler->QueryInterface(ISetProperties::iid, setter.putVoid()) != S_OK || !setter)
        return E_INVALIDARG;
    std::vector<std::wstring> names;
    std::vector<PropVariant> values(properties.size());
    names.reserve(properties.size());
    for (size_t i = 0; i < properties.size(); ++i) {
        const MethodProperty& property = properties[i];
        std::string name = asciiLower(property.name);
        if (!property.hasValue) {
            // "-mtc-", "-mhe+": a trailing sign without a value is the switch's boolean, as the
            // front end hands it on; the bare name is VT_EMPTY, "switch on".
            if (!name.empty() && (name.back() == '+' || name.back() == '-')) {
                setVariantBool(values[i].put(), name.back() == '+');
                name.pop_back();
            }
            names.push_back(utf8ToWide(name));
            continue;
        }
        names.push_back(utf8ToWide(name));
        const std::string& text = property.value;
        const bool numeric = !text.empty() && text.size() <= 9 &&
                             text.find_first_not_of("0123456789") == std::string::npos;
        if (numeric) {
            setVariantUInt32(values[i].put(), static_cast<UInt32>(std::stoul(text)));
        } else {
            const HRESULT status = setVariantString(values[i].put(), utf8ToWide(text));
            if (status != S_OK)
                return status;
        }
    }
    std::vector<const wchar_t*> namePointers;
    for (const auto& name : names)
        namePointers.push_back(name.c_str());
    return setter->SetProperties(namePointers.data(), values.data(), static_cast<UInt32>(values.size()));
}

void ArchiveLink::close()
{
    // Inner levels first: they read through the outer ones' streams.
    while (!m_levels.empty()) {
        if (m_levels.back().archive) {
            forgetArchiveNames(m_levels.back().archive.get());
            m_levels.back().archive->Close();
        }
        m_levels.pop_back();
    }
    m_nonOpenFormat = -1;
    m_nonOpenFormatBeforeOffset = -1;
    m_failedOpen = ArchiveLevel();
    m_openedWithOffset = false;
    m_isVolumeSet = false;
    m_volumePaths.clear();
    m_volumesSize = 0;
    m_standardInput.reset();
}

HRESULT ArchiveLink::openLevel(const ComPtr<IInStream>& stream, const std::wstring& name, int forcedType, bool outer,
                               const OpenOptions& options, OpenCallback& callback, ArchiveLevel& level)
{
    const PluginRegistry& registry = *options.registry;
    const auto& formats = registry.formats();
    std::string header;
    HRESULT status = readHeader(stream.get(), header);
    if (status != S_OK)
        return status;
    UInt64 streamSize = 0;
    status = stream->Seek(0, kSeekEnd, &streamSize);
    if (status != S_OK)
        return status;
    const std::string ext = extensionOf(name);

    // Candidates in the order they are tried: formats that the extension names and whose signature
    // matches, then every signature match, then extension matches that have no signature test, then
    // formats that cannot be told by their start at all.
    std::vector<int> buckets[4];
    std::vector<int> refusedStart;  // searching formats whose signature test refuses the stream's start
    bool extensionNamesAFormat = false;
    const int zipPartFormat = outer && namesZipPart(ext) ? registry.findFormat("zip") : -1;
    for (size_t i = 0; i < formats.size(); ++i) {
        const FormatInfo& format = formats[i];
        const int index = static_cast<int>(i);
        bool excluded = false;
        for (int x : options.excludedFormats)
            excluded = excluded || x == index;
        if (excluded || (forcedType >= 0 && forcedType != index))
            continue;
        const bool extensionMatch = !ext.empty() && (format.hasExtension(ext) || index == zipPartFormat);
        extensionNamesAFormat = extensionNamesAFormat || extensionMatch;
        if (forcedType >= 0) {
            buckets[0].push_back(index);
            continue;
        }
        if ((format.flags & kHandlerFlagByExtOnlyOpen) && !extensionMatch)
            continue;
        switch (matchSignature(format, header)) {
        case SignatureMatch::Yes: buckets[extensionMatch ? 0 : 1].push_back(index); break;
        case SignatureMatch::Unknown: buckets[extensionMatch ? 2 : 3].push_back(index); break;
        case SignatureMatch::No:
            // Only a handler that searches for its signature opens what does not start with it by
            // finding its archive further on; others take such a start as it is (a tar of zero blocks
            // is an empty tar).
            if (format.flags & kHandlerFlagFindSignature)
                refusedStart.push_back(index);
            if (extensionMatch)
                buckets[2].push_back(index);  // it decides itself; a damaged start may still open
            break;
        }
    }

    // A name that says first volume goes to the Split handler before any other.
    std::vector<int> order;
    const int split = registry.findFormat("Split");
    const bool volumeName = outer && forcedType < 0 && split >= 0 && namesFirstVolume(name) &&
                            std::find(options.excludedFormats.begin(), options.excludedFormats.end(), split) ==
                                options.excludedFormats.end();
    if (volumeName)
        order.push_back(split);
    for (const auto& bucket : buckets)
        for (int index : bucket)
            if (!(volumeName && index == split))
                order.push_back(index);

    HRESULT firstFailure = S_FALSE;
    // S_OK and `level` filled when the format opened the stream; S_FALSE when it did not.
    const auto tryOpen = [&](int index) -> HRESULT {
        ComPtr<IInArchive> archive;
        HRESULT result = registry.createInArchive(index, archive);
        if (result != S_OK || !archive)
            return S_FALSE;
        result = applyHandlerProperties(archive.get(), options.properties);
        if (result != S_OK)
            return result;
        result = stream->Seek(0, kSeekSet, nullptr);
        if (result != S_OK)
            return result;
        const UInt64 maxCheck = kMaxCheckStartPosition;
        result = archive->Open(stream.get(), &maxCheck, &callback);
        // A volume of the set is there and could not be opened: whatever the handler made of the set
        // without it (a shorter set, an archive cut short), and whatever other formats would make of
        // the first volume alone, the set cannot be read, and that is why.
        if (const HRESULT volume = callback.unreadableVolume(); volume != S_OK && result != E_ABORT) {
            archive->Close();
            m_failedOpen = ArchiveLevel();
            return volume;
        }
        if (result == S_OK) {
            level.archive = std::move(archive);
            level.stream = stream;
            level.formatIndex = index;
            level.formatName = formats[index].name;
            registerArchiveNames(level.archive.get(), stream.get(), level.formatName);
            level.path = name;
            level.signatureAtStart =
                std::find(refusedStart.begin(), refusedStart.end(), index) == refusedStart.end();
            readOpenProblems(level, streamSize);
            return S_OK;
        }
        // A format the -t types name is the one the stream had to be: its failure is the answer,
        // whatever it says.
        if (result == S_FALSE && m_failedOpen.formatIndex < 0) {
            ArchiveLevel failed;
            failed.archive = archive;
            readOpenProblems(failed, std::nullopt);
            if (forcedType >= 0 || callback.passwordWasAsked() ||
                (failed.errorFlags && !(failed.errorFlags & kErrorIsNotArc))) {
                failed.archive.reset();
                failed.formatIndex = index;
                failed.formatName = formats[index].name;
                if (!outer)
                    failed.path = name;
                m_failedOpen = std::move(failed);
            }
        }
        archive->Close();
        if (result == E_ABORT)
            return E_ABORT;
        if (result != S_FALSE && firstFailure == S_FALSE)
            firstFailure = result;
        return S_FALSE;
    };

    // The format the file's extension names, when the one that opened it is another; -1 otherwise.
    const auto namedFormatNotOpened = [&](int opened) {
        if (!outer || !extensionNamesAFormat || formats[opened].hasExtension(ext))
            return -1;
        for (int bucket : {0, 2})
            for (int candidate : buckets[bucket])
                if (formats[candidate].hasExtension(ext))
                    return candidate;
        return -1;
    };
    for (int index : order) {
        status = tryOpen(index);
        if (status == S_OK) {
            if (const int named = namedFormatNotOpened(index); named >= 0)
                m_nonOpenFormat = named;
            break;
        }
        if (status != S_FALSE)
            return status;
        // A handler that asked for the password is the archive's own: the others need not try.
        if (callback.passwordWasAsked())
            return firstFailure;
    }
    if (!outer || forcedType >= 0)
        return level.archive ? S_OK : firstFailure;

    // Archives after leading data, as the reference command opens them: a self-extracting file
    // (its stub opens as an executable with the archive as a tail), or an archive behind a header
    // of another program. Only when no format took the file, or an executable format did.
    if (level.archive) {
        if (!isExecutableFormat(level.formatName))
            return S_OK;
        PropVariant physical;
        if (level.archive->GetArchiveProperty(kpidPhySize, physical.put()) != S_OK ||
            physical.unsignedValue().value_or(streamSize) >= streamSize)
            return S_OK;
    }
    std::vector<int> embedded;
    status = embeddedCandidates(stream.get(), formats, options.excludedFormats, embedded);
    if (status != S_OK)
        return level.archive ? S_OK : status;
    for (int index : embedded) {
        ArchiveLevel tail;
        std::swap(tail, level);
        status = tryOpen(index);
        if (status == S_OK) {
            m_nonOpenFormat = -1;
            m_nonOpenFormatBeforeOffset = namedFormatNotOpened(index);
            if (tail.archive) {
                forgetArchiveNames(tail.archive.get());
                tail.archive->Close();
            }
            return S_OK;
        }
        std::swap(tail, level);
        if (status != S_FALSE)
            return status;
        if (callback.passwordWasAsked()) {
            // The archive after the stub is the file's content and needs a password that is missing
            // or wrong: that is the answer, as for the archive on its own, not the executable stub.
            if (level.archive) {
                forgetArchiveNames(level.archive.get());
                level.archive->Close();
                level = ArchiveLevel{};
            }
            return firstFailure;
        }
    }
    return level.archive ? S_OK : firstFailure;
}

// The one format that the name of a volume set's joined data names by its extension (vol.7z: 7z),
// or -1 when none or several do (a .img may be any of several disk images), as the reference
// command decides it.
static int joinedFormatThatFailed(const OpenOptions& options, const std::wstring& name)
{
    const std::string ext = extensionOf(name);
    if (ext.empty())
        return -1;
    const auto& formats = options.registry->formats();
    int named = -1;
    for (size_t i = 0; i < formats.size(); ++i) {
        if (equalsIgnoreAsciiCase(formats[i].name, "Split") || !formats[i].hasExtension(ext))
            continue;
        if (named >= 0)
            return -1;
        named = static_cast<int>(i);
    }
    return named;
}

HRESULT ArchiveLink::open(const std::string& path, const OpenOptions& options, OpenCallback& callback)
{
    close();
    int err = 0;
    auto file = InFileStream::openRegular(path, err);
    if (!file)
        return hresultFromErrno(err);
    const auto slash = path.rfind('/');
    m_fileName = utf8ToWide(slash == std::string::npos ? path : path.substr(slash + 1));
    callback.setArchivePath(path);
    callback.clearVolumes();

    ArchiveLevel outer;
    const int outerType = options.types.empty() ? -1 : options.types[0];
    HRESULT status = openLevel(ComPtr<IInStream>(file.get()), m_fileName, outerType, true, options, callback, outer);
    if (status != S_OK)
        return status;
    // A volume of a set its handler joins itself (a split zip's last part, a middle one) starts in
    // the middle of the set's data: no signature is to be had there, and that says nothing of data
    // before the archive.
    const bool ownVolume = !outer.signatureAtStart && isVolumeArchive(outer.archive.get());
    m_openedWithOffset = (outer.offset > 0 || (!outer.signatureAtStart && !ownVolume)) &&
                         options.registry->formats()[outer.formatIndex].hasExtension(extensionOf(m_fileName));
    m_levels.push_back(std::move(outer));

    m_isVolumeSet = equalsIgnoreAsciiCase(m_levels[0].formatName, "Split") || !callback.volumePaths().empty();
    m_volumePaths.push_back(path);
    UInt64 size = 0;
    file->GetSize(&size);
    m_volumesSize = size;
    for (const auto& volume : callback.volumePaths())
        m_volumePaths.push_back(volume);
    m_volumesSize += callback.volumesSize();

    // The -t types name every level, as many as there are types: a level that hands out no archive
    // stream to open the next one as its type says is a failure. Without them, the levels go on while
    // one names a main sub-file.
    const bool chained = !options.types.empty();
    const size_t levelCount = chained ? options.types.size() : static_cast<size_t>(kMaxLevels);
    while (m_levels.size() < levelCount) {
        IInArchive* archive = m_levels.back().archive.get();
        UInt32 index = 0;
        const ComPtr<IInStream> inner = mainSubfileStream(archive, index);
        if (!inner) {
            if (!chained)
                break;
            close();
            return E_NOTIMPL;
        }
        std::wstring name;
        if (readItemPath(archive, index, name) != S_OK || name.empty()) {
            const FormatInfo& format = options.registry->formats()[m_levels.back().formatIndex];
            name = defaultItemPath(m_levels.back().path, format.extensions, format.addExtensions);
        }
        callback.setInnerName(name);
        const size_t depth = m_levels.size();
        const int type = depth < options.types.size() ? options.types[depth] : -1;
        ArchiveLevel level;
        // What the inner level's formats say when none opens it; what the outer level's said stays
        // when the outer level stands on its own.
        ArchiveLevel outerFailure = std::exchange(m_failedOpen, ArchiveLevel());
        status = openLevel(inner, name, type, false, options, callback, level);
        if (status == E_ABORT)
            return E_ABORT;
        if (status != S_OK && chained) {
            ArchiveLevel failed = std::move(m_failedOpen);
            close();
            m_failedOpen = std::move(failed);
            return status;
        }
        if (status != S_OK) {
            // A volume set whose joined data should be an archive of a named format (vol.7z) but
            // does not open as one is missing a volume or has a damaged one: that is a failure, not
            // a file to hand out as it stands. It is told as that format's failure, with what its
            // handler said (a missing or cut volume: "Unexpected end of archive").
            const int named = joinedFormatThatFailed(options, name);
            if (depth == 1 && named >= 0 && equalsIgnoreAsciiCase(m_levels[0].formatName, "Split")) {
                ArchiveLevel failed = std::move(m_failedOpen);
                close();
                if (failed.formatIndex != named) {
                    failed = ArchiveLevel();
                    failed.formatIndex = named;
                    failed.formatName = options.registry->formats()[static_cast<size_t>(named)].name;
                }
                failed.path = name;
                m_failedOpen = std::move(failed);
                return S_FALSE;
            }
            m_failedOpen = std::move(outerFailure);
            break;  // the outer level stands on its own
        }
        m_failedOpen = std::move(outerFailure);
        m_levels.push_back(std::move(level));
    }
    return S_OK;
}

}  // namespace brambole::engine
