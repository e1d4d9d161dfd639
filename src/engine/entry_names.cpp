#include "engine/entry_names.h"

#include "engine/iso_names.h"
#include "engine/item_path.h"
#include "engine/one_pass_items.h"
#include "engine/text_convert.h"
#include "engine/zip_engine.h"
#include "engine/zip_names.h"
#include "engine/plugin/com_ptr.h"
#include "engine/plugin/property_ids.h"
#include "engine/plugin/variant.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace brambole::engine {

namespace {

// The words of an item's characteristics ("UTF8", "up NTFS", ...).
bool characteristicsHold(std::wstring_view characts, std::wstring_view word)
{
    for (size_t start = 0; start < characts.size();) {
        size_t end = characts.find(L' ', start);
        if (end == std::wstring_view::npos)
            end = characts.size();
        if (characts.substr(start, end - start) == word)
            return true;
        start = end + 1;
    }
    return false;
}

// A zip name the handler read as Unicode: stored with the UTF-8 flag, or taken from an Info-ZIP
// Unicode Path field ("up") whose check sum matched the stored name. The handler marks a field it
// could not take (a check sum of other bytes, a version it does not know, text that is not UTF-8)
// with "Extra_ERROR" and then hands over the stored bytes.
bool zipNameIsUnicode(IInArchive* archive, UInt32 index)
{
    PropVariant characts;
    if (archive->GetProperty(index, kpidCharacts, characts.put()) != S_OK)
        return false;
    const std::wstring_view words = characts.string();
    if (characteristicsHold(words, L"UTF8"))
        return true;
    return characteristicsHold(words, L"up") && !characteristicsHold(words, L"Extra_ERROR");
}

// How a format's handler hands over names that were stored as bytes.
enum class ByteNames {
    // Zip: one unit per stored byte, unless the name is marked as Unicode.
    Zip,
    // cpio, ar, lha and cab: one unit per stored byte, and nothing marks a name as bytes or as text.
    Unmarked,
    // An ISO image without a Joliet tree: every name one unit per stored byte. A name whose bytes are
    // UTF-8 is that text, whatever code points it holds (Rock Ridge names are written in the system's
    // encoding, UTF-8 nowadays); every other name is bytes.
    ByteUnits,
    // tar and ext: the handler reads names as UTF-8 and hands every other byte over as a byte escape,
    // so a name without an escape is the UTF-8 text that was stored, whatever code points it holds.
    Utf8,
    // Formats that store names as Unicode, in UTF-16 or UTF-8 (7z, wim, NTFS, UDF, RAR 5, xar, HFS,
    // APFS, CHM, compound documents, a Joliet image): no name is bytes.
    Unicode,
    // Every other format: byte escapes or byte units that show themselves (see gatherRawNames).
    Shown,
};

ByteNames byteNamesOf(const std::string& formatName, IInStream* stream)
{
    // An image with a Joliet tree is read from it, as UTF-16; the primary tree's names (Rock Ridge
    // ones included) are handed over one unit per stored byte.
    if (equalsIgnoreAsciiCase(formatName, "Iso"))
        return isoNamesAreJoliet(stream) ? ByteNames::Unicode : ByteNames::ByteUnits;
    if (equalsIgnoreAsciiCase(formatName, "zip"))
        return ByteNames::Zip;
    for (const char* unmarked : {"Cpio", "Ar", "Lzh", "Cab"}) {
        if (equalsIgnoreAsciiCase(formatName, unmarked))
            return ByteNames::Unmarked;
    }
    for (const char* utf8 : {"tar", "Ext"}) {
        if (equalsIgnoreAsciiCase(formatName, utf8))
            return ByteNames::Utf8;
    }
    for (const char* unicode : {"7z", "wim", "NTFS", "Udf", "Rar5", "Xar", "HFS", "APFS", "Chm", "Compound"}) {
        if (equalsIgnoreAsciiCase(formatName, unicode))
            return ByteNames::Unicode;
    }
    return ByteNames::Shown;
}

bool holdsC1Control(std::wstring_view text)
{
    return std::any_of(text.begin(), text.end(), [](wchar_t c) { return c >= 0x80 && c <= 0x9F; });
}

bool holdsByteEscape(std::wstring_view text)
{
    return std::any_of(text.begin(), text.end(),
                       [](wchar_t c) { return isByteEscape(static_cast<char32_t>(static_cast<unsigned>(c))); });
}

// The text that stored bytes spell in UTF-8, when they are UTF-8 a name may hold: no C0 control, no
// byte escape. C1 controls are text here: in UTF-8 each takes two bytes (C2 80 to C2 9F) that a writer
// stored as they are ("’" once read as Latin-1 and written again as UTF-8 holds them), where a legacy
// name spells them only by chance.
std::optional<std::wstring> utf8NameText(std::string_view bytes)
{
    std::wstring text = utf8ToWide(bytes);
    // utf8ToWide takes bytes that are not UTF-8 one unit each: those do not come back.
    if (text.empty() || wideToUtf8(text) != bytes ||
        std::any_of(text.begin(), text.end(), [](wchar_t c) { return c < 0x20 || c == 0x7F; }))
        return std::nullopt;
    return text;
}

// A decoded name is taken only when it is text a name may hold: code points, no byte escapes, no C1
// controls unless it is the UTF-8 text of the stored bytes (a hook that failed quietly, reading bytes
// as Latin-1, must not put them into a file name).
bool isAcceptableDecoding(std::u32string_view name, std::string_view bytes)
{
    if (name.empty())
        return false;
    const bool clean = std::none_of(name.begin(), name.end(), [](char32_t c) {
        return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF ||
               isByteEscape(c);
    });
    if (clean)
        return true;
    const std::optional<std::wstring> text = utf8NameText(bytes);
    return text && std::equal(name.begin(), name.end(), text->begin(), text->end(),
                              [](char32_t a, wchar_t b) { return a == static_cast<char32_t>(b); });
}

struct RawName {
    UInt32 index;
    std::string bytes;
    // A zip name stored without the UTF-8 flag: the format reads it in code page 437 when nothing
    // decides better.
    bool zipCodePage = false;
};

// The names of one archive that are raw bytes, and what became of them.
struct ArchiveNames {
    IInArchive* archive = nullptr;
    ComPtr<IInStream> stream;
    std::string formatName;
    bool scanned = false;
    bool pinned = false;
    std::unordered_map<UInt32, std::wstring> raw;
    // The decoded path components by their stored bytes, for link targets, which name entries of the
    // same archive in the same encoding.
    std::unordered_map<std::string, std::string> components;
};

std::vector<std::string_view> splitPath(std::string_view path)
{
    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        const size_t slash = path.find('/', start);
        parts.push_back(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos)
            return parts;
        start = slash + 1;
    }
}

// Learns the components of a decoded name, where its parts line up with the stored ones.
void learnComponents(ArchiveNames& names, std::string_view bytes, const std::wstring& decoded)
{
    const std::string decodedText = wideToNativeName(decoded);
    const std::vector<std::string_view> stored = splitPath(bytes);
    const std::vector<std::string_view> read = splitPath(decodedText);
    if (stored.size() != read.size())
        return;
    for (size_t k = 0; k < stored.size(); ++k) {
        if (stored[k] != read[k])
            names.components.try_emplace(std::string(stored[k]), read[k]);
    }
}

// Reads every path and sorts out the raw ones. What a handler did to one name it did to all legacy
// names of the archive, so two kinds count only once the archive shows the handler's way: names read
// as UTF-8, once a name holds a byte escape (their stored bytes are that UTF-8), and, where the
// handler hands stored bytes over one unit each, names of byte units once one holds a C1 control.
// A name that a format stored as text is that text, its C1 controls included (a name read twice as
// UTF-8 and once as Latin-1 holds them).
// A raw name that nothing decoded: each path component that is UTF-8 text reads as such (the way
// the handler read it, when it did), each other one keeps its bytes as byte escapes, or, for a zip
// name, reads in code page 437, the format's own. So the names that were read right stay as they
// were, and a folder reads alike in its own entry and in the paths of the entries inside it.
std::wstring undecodedName(std::string_view bytes, bool zipCodePage)
{
    std::wstring name;
    const std::vector<std::string_view> parts = splitPath(bytes);
    for (size_t k = 0; k < parts.size(); ++k) {
        if (k > 0)
            name.push_back(L'/');
        if (const std::optional<std::wstring> text = utf8NameText(parts[k]))
            name += *text;
        else
            name += zipCodePage ? cp437ToWide(parts[k]) : bytesToEscapedWide(parts[k]);
    }
    return name;
}

// A zip name that a Unicode Path field of its local header gives is settled there and then, in the
// record's names, and is not among the names returned for decoding.
std::vector<RawName> gatherRawNames(ArchiveNames& names, ByteNames kind)
{
    IInArchive* const archive = names.archive;
    std::vector<RawName> raw;
    std::vector<RawName> readAsUtf8;
    std::vector<RawName> byteUnits;
    bool escapes = false;
    bool c1Controls = false;
    UInt32 count = 0;
    // A handler reading a stream once (-si) names its items only as it comes to them: there is no
    // whole archive to decide on, and its names stand as the handler reads them.
    if (kind == ByteNames::Unicode || archive->GetNumberOfItems(&count) != S_OK || count == kUnknownItemCount)
        return raw;
    std::wstring path;
    std::string bytes;
    for (UInt32 i = 0; i < count; ++i) {
        if (readHandlerPath(archive, i, path) != S_OK || isAscii(path))
            continue;
        bytes.assign(path.size() + 1, '\0');
        int length = 0;
        const bool unitsAreBytes = isNeedCheckCharset(path.data(), path.size(), bytes.data(), bytes.size(), length);
        bytes.resize(unitsAreBytes ? static_cast<size_t>(length) : 0);
        if (kind == ByteNames::ByteUnits) {
            const std::wstring text = utf8ToWide(bytes);
            if (!unitsAreBytes)
                continue;
            if (wideToUtf8(text) == bytes)
                names.raw[i] = text;
            else
                raw.push_back({i, bytes});
        } else if (kind == ByteNames::Zip && unitsAreBytes && !zipNameIsUnicode(archive, i)) {
            if (std::optional<std::wstring> field = zipLocalUnicodePath(archive, names.stream.get(), i, bytes))
                names.raw[i] = std::move(*field);
            else
                raw.push_back({i, bytes, true});
        } else if (kind == ByteNames::Zip || kind == ByteNames::Unmarked) {
            if (unitsAreBytes && kind == ByteNames::Unmarked)
                raw.push_back({i, bytes});
            else if (holdsByteEscape(path))
                raw.push_back({i, wideToNativeName(path)});
        } else if (holdsByteEscape(path)) {
            escapes = true;
            raw.push_back({i, wideToNativeName(path)});
        } else {
            if (unitsAreBytes && kind == ByteNames::Shown) {
                // Handlers that hand stored bytes over one unit each (read under the "C" locale) give
                // a name stored as UTF-8 as those bytes; text whose own
                // characters spell valid UTF-8 is not a name anyone writes.
                const std::optional<std::wstring> text = utf8NameText(bytes);
                if (text && !holdsC1Control(*text)) {
                    names.raw[i] = *text;
                    continue;
                }
            }
            readAsUtf8.push_back({i, wideToNativeName(path)});
            if (unitsAreBytes && kind == ByteNames::Shown) {
                c1Controls = c1Controls || holdsC1Control(path);
                byteUnits.push_back({i, bytes});
            }
        }
    }
    const auto take = [&raw](std::vector<RawName>& names) {
        raw.insert(raw.end(), std::make_move_iterator(names.begin()), std::make_move_iterator(names.end()));
    };
    if (escapes)
        take(readAsUtf8);
    else if (c1Controls)
        take(byteUnits);
    std::sort(raw.begin(), raw.end(), [](const RawName& a, const RawName& b) { return a.index < b.index; });
    return raw;
}

std::vector<std::u32string> decodeWithArchiveHook(ZipAutoConvertArchiveCallback hook, const std::vector<RawName>& names)
{
    std::string buffer;
    for (const RawName& name : names) {
        buffer += name.bytes;
        buffer.push_back('\0');
    }
    std::vector<std::u32string> decoded(names.size());
    if (buffer.size() > static_cast<size_t>(INT32_MAX / 2) || names.size() > static_cast<size_t>(INT32_MAX))
        return decoded;
    // Every code point of a legacy encoding takes at least one byte; twice the bytes leaves room for
    // anything composing may add.
    std::vector<char32_t> output(buffer.size() * 2 + 1, 0);
    if (!hook(buffer.data(), static_cast<int32_t>(buffer.size()), static_cast<int32_t>(names.size()), output.data(),
              static_cast<int32_t>(output.size())))
        return decoded;
    output.back() = 0;
    size_t at = 0;
    for (size_t k = 0; k < names.size() && at < output.size(); ++k) {
        const size_t end = std::find(output.begin() + static_cast<std::ptrdiff_t>(at), output.end(), U'\0') - output.begin();
        decoded[k].assign(output.data() + at, end - at);
        at = end + 1;
    }
    return decoded;
}

std::vector<std::u32string> decodeOneByOne(ZipAutoConvertStringCallback hook, const std::vector<RawName>& names)
{
    std::vector<std::u32string> decoded(names.size());
    for (size_t k = 0; k < names.size(); ++k) {
        const std::string& bytes = names[k].bytes;
        if (bytes.size() + 1 > static_cast<size_t>(kZipNameBufferSize))
            continue;  // a name too long for the hook's buffer keeps its bytes
        std::array<char, kZipNameBufferSize> input{};
        std::copy(bytes.begin(), bytes.end(), input.begin());
        std::array<char32_t, kZipNameBufferSize> output{};
        if (!hook(input.data(), static_cast<int32_t>(bytes.size()), output.data(), static_cast<int32_t>(output.size())))
            continue;
        output.back() = 0;
        decoded[k].assign(output.data());
    }
    return decoded;
}

void scan(ArchiveNames& names)
{
    names.scanned = true;
    const std::vector<RawName> raw = gatherRawNames(names, byteNamesOf(names.formatName, names.stream.get()));
    if (raw.empty())
        return;
    std::vector<std::u32string> decoded(raw.size());
    if (const auto archiveHook = g_pZipAutoConvertArchiveCallback.load(std::memory_order_relaxed))
        decoded = decodeWithArchiveHook(archiveHook, raw);
    else if (const auto nameHook = g_pZipAutoConvertStringCallback.load(std::memory_order_relaxed))
        decoded = decodeOneByOne(nameHook, raw);
    for (size_t k = 0; k < raw.size(); ++k) {
        std::wstring& path = names.raw[raw[k].index];
        if (isAcceptableDecoding(decoded[k], raw[k].bytes)) {
            path.assign(decoded[k].begin(), decoded[k].end());
            learnComponents(names, raw[k].bytes, path);
        } else {
            path = undecodedName(raw[k].bytes, raw[k].zipCodePage);
            if (raw[k].zipCodePage)
                learnComponents(names, raw[k].bytes, path);
        }
    }
}

std::mutex g_mutex;
std::vector<std::unique_ptr<ArchiveNames>> g_archives;

// The record of an archive, made when there is none yet. Called with the lock held.
ArchiveNames& recordOf(IInArchive* archive)
{
    for (const auto& names : g_archives) {
        if (names->archive == archive)
            return *names;
    }
    g_archives.push_back(std::make_unique<ArchiveNames>());
    g_archives.back()->archive = archive;
    return *g_archives.back();
}

}  // namespace

void registerArchiveNames(IInArchive* archive, IInStream* stream, const std::string& formatName)
{
    std::lock_guard lock(g_mutex);
    // A new archive object may sit where a released one was: it starts afresh.
    ArchiveNames& names = recordOf(archive);
    names = ArchiveNames{};
    names.archive = archive;
    names.stream = ComPtr<IInStream>(stream);
    names.formatName = formatName;
}

namespace {

// The names of a large archive take a while to free: that is done after the lock, which a command
// reading names on another thread may be waiting for.
template <typename Which>
void forgetArchivesWhere(Which which)
{
    std::vector<std::unique_ptr<ArchiveNames>> gone;
    std::lock_guard lock(g_mutex);
    const auto kept = std::stable_partition(g_archives.begin(), g_archives.end(),
                                            [&which](const auto& names) { return !which(*names); });
    std::move(kept, g_archives.end(), std::back_inserter(gone));
    g_archives.erase(kept, g_archives.end());
}

}  // namespace

void forgetArchiveNames(IInArchive* archive)
{
    forgetArchivesWhere([archive](const ArchiveNames& names) { return names.archive == archive; });
}

void forgetAllArchiveNames()
{
    forgetArchivesWhere([](const ArchiveNames& names) { return !names.pinned; });
}

void pinArchiveNames(IInArchive* archive, bool pinned)
{
    std::lock_guard lock(g_mutex);
    for (const auto& names : g_archives)
        if (names->archive == archive)
            names->pinned = pinned;
}

bool isAscii(std::wstring_view text)
{
    return std::all_of(text.begin(), text.end(), [](wchar_t c) { return static_cast<Int32>(c) >= 0 && c < 0x80; });
}

std::optional<std::wstring> rawItemName(IInArchive* archive, UInt32 index)
{
    std::lock_guard lock(g_mutex);
    ArchiveNames& names = recordOf(archive);
    if (!names.scanned)
        scan(names);
    const auto it = names.raw.find(index);
    if (it == names.raw.end())
        return std::nullopt;
    return it->second;
}

std::string linkTargetOnDisk(IInArchive* archive, std::wstring_view target)
{
    std::string bytes = wideToNativeName(target);
    std::lock_guard lock(g_mutex);
    ArchiveNames& names = recordOf(archive);
    if (!names.scanned)
        scan(names);
    if (names.components.empty())
        return bytes;
    std::string result;
    const std::vector<std::string_view> parts = splitPath(bytes);
    for (size_t k = 0; k < parts.size(); ++k) {
        if (k > 0)
            result.push_back('/');
        const auto it = names.components.find(std::string(parts[k]));
        result += it == names.components.end() ? parts[k] : std::string_view(it->second);
    }
    return result;
}

}  // namespace brambole::engine
