/*
 * Recovers a zip item's Unicode name from the Unicode Path extra field of its local header, and
 * decodes code page 437 names. zipLocalUnicodePath gets the item's offset from the handler, reads
 * the local header there, and restores the stream position. Only when the local name equals the
 * stored name does it pass the extra field to zipUnicodePathField. That function accepts a
 * version-1 field whose CRC-32 matches the name bytes, and only if its text is valid UTF-8 without
 * control characters or byte escapes. cp437ToWide maps bytes one by one through a fixed table.
 */
#include "engine/zip_names.h"

#include "engine/crc32.h"
#include "engine/little_endian.h"
#include "engine/stream_reads.h"
#include "engine/text_convert.h"
#include "engine/plugin/property_ids.h"
#include "engine/plugin/variant.h"

#include <array>
#include <cstdint>

namespace brambole::engine {

namespace {

constexpr uint32_t kLocalHeaderSignature = 0x04034B50;
// Fixed part of a local header: the name length sits at offset 26 and the extra length at 28, each
// little-endian 16-bit.
constexpr size_t kLocalHeaderSize = 30;
constexpr uint16_t kUnicodePathField = 0x7075;

// The local header's name and extra field of the item that starts at offset.
bool readLocalHeader(IInStream* stream, UInt64 offset, std::string& name, std::string& extra)
{
    if (stream->Seek(static_cast<Int64>(offset), kSeekSet, nullptr) != S_OK)
        return false;
    std::array<unsigned char, kLocalHeaderSize> header{};
    // A short read or a wrong signature fails the whole read.
    if (!readExactly(stream, header.data(), header.size()) || le32(header.data()) != kLocalHeaderSignature)
        return false;
    name.resize(le16(header.data() + 26));
    extra.resize(le16(header.data() + 28));
    return readExactly(stream, reinterpret_cast<unsigned char*>(name.data()), name.size()) &&
           readExactly(stream, reinterpret_cast<unsigned char*>(extra.data()), extra.size());
}

// The text of the Unicode Path field in extra whose check sum is that of name.
std::optional<std::string> unicodePathText(std::string_view extra, std::string_view name)
{
    const auto* data = reinterpret_cast<const unsigned char*>(extra.data());
    const uint32_t nameCrc = crc32Update(0, reinterpret_cast<const unsigned char*>(name.data()), name.size());
    // The extra field is a run of records, each a 2-byte id, a 2-byte size and that many data
    // bytes. A Unicode Path record holds a version byte, a 4-byte CRC, then size - 5 text bytes:
    // size 10 gives 5 bytes of text starting at at + 9.
    for (size_t at = 0; at + 4 <= extra.size();) {
        const uint16_t id = le16(data + at);
        const size_t size = le16(data + at + 2);
        // A record claiming more bytes than remain ends the search with no result instead of
        // skipping ahead.
        if (at + 4 + size > extra.size())
            return std::nullopt;
        // Version 1 is the only one defined; the check sum ties the text to these stored bytes.
        if (id == kUnicodePathField && size > 5 && data[at + 4] == 1 && le32(data + at + 5) == nameCrc)
            return std::string(extra.substr(at + 9, size - 5));
        at += 4 + size;
    }
    return std::nullopt;
}

bool isNameText(std::wstring_view text)
{
    for (const wchar_t unit : text) {
        const auto c = static_cast<char32_t>(unit);
        // Rejects C0 controls, DEL and C1 controls (0x7F–0x9F), and code points that isByteEscape
        // marks.
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || isByteEscape(c))
            return false;
    }
    // An empty text names nothing.
    return !text.empty();
}

}  // namespace

std::optional<std::wstring> zipLocalUnicodePath(IInArchive* archive, IInStream* stream, UInt32 index,
                                                std::string_view storedName)
{
    if (!stream)
        return std::nullopt;
    PropVariant offset;
    if (archive->GetProperty(index, kpidOffset, offset.put()) != S_OK)
        return std::nullopt;
    const std::optional<UInt64> at = offset.unsignedValue();
    if (!at)
        return std::nullopt;
    UInt64 kept = 0;
    // The current position is saved and put back after the read, whether or not the read
    // succeeded, so the handler's own stream position is left unchanged.
    if (stream->Seek(0, kSeekCur, &kept) != S_OK)
        return std::nullopt;
    std::string name;
    std::string extra;
    const bool read = readLocalHeader(stream, *at, name, extra);
    stream->Seek(static_cast<Int64>(kept), kSeekSet, nullptr);
    // The CRC is checked against the local name, so it must match the stored name byte for byte
    // for the field to belong to this item.
    if (!read || name != storedName)
        return std::nullopt;
    return zipUnicodePathField(extra, name);
}

std::optional<std::wstring> zipUnicodePathField(std::string_view extra, std::string_view storedName)
{
    const std::optional<std::string> text = unicodePathText(extra, storedName);
    if (!text)
        return std::nullopt;
    const std::wstring wide = utf8ToWide(*text);
    // utf8ToWide takes text that is not UTF-8 byte by byte: such a field names nothing.
    if (wideToUtf8(wide) != *text || !isNameText(wide))
        return std::nullopt;
    return wide;
}

std::wstring cp437ToWide(std::string_view bytes)
{
    static constexpr std::u16string_view upperHalf =
        u"ÇüéâäàåçêëèïîìÄÅ"
        u"ÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
        u"áíóúñÑªº¿⌐¬½¼¡«»"
        u"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
        u"└┴┬├─┼╞╟╚╔╩╦╠═╬╧"
        u"╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
        u"αßΓπΣσµτΦΘΩδ∞φε∩"
        u"≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";
    // Guarantees one entry for each byte from 0x80 to 0xFF.
    static_assert(upperHalf.size() == 128);
    std::wstring text;
    text.reserve(bytes.size());
    for (const char b : bytes) {
        const auto byte = static_cast<unsigned char>(b);
        // Bytes below 0x80 pass unchanged; byte 0x80 takes the first table entry and 0xFF the
        // last, so the output always has one unit per input byte.
        text.push_back(static_cast<wchar_t>(byte < 0x80 ? byte : upperHalf[byte - 0x80]));
    }
    return text;
}

}  // namespace brambole::engine
