#pragma once

// UTF-8 and the plug-in's wide (UTF-32) text. Linux names are bytes: nothing here normalises.

#include <string>
#include <string_view>

namespace brambole::engine {

// Decodes one UTF-8 sequence at text[i]; returns its length, or 0 when it is not valid
// (overlong forms, surrogates and values above U+10FFFF included).
size_t decodeUtf8(std::string_view text, size_t i, char32_t& out);

// UTF-8 to wide text; a text that is not valid UTF-8 is taken byte by byte (one unit per byte).
std::wstring utf8ToWide(std::string_view text);

// Whether every byte of the text belongs to a valid UTF-8 sequence (no overlong form, no surrogate,
// nothing above U+10FFFF, no sequence cut short).
bool isValidUtf8(std::string_view text);

// UTF-8 to the wide text the format handlers take: as utf8ToWide, but a character above U+FFFF becomes
// its UTF-16 surrogate pair, one unit each, as the reference command hands it over. The 7z handler
// stores names and derives keys from passwords 16 bits a unit, so a whole code point would lose its
// upper bits (a name changed, an archive that other 7z programs cannot decrypt); the handlers that
// write UTF-8 or local bytes join the pairs.
std::wstring utf8ToHandlerText(std::string_view text);

// A stored name byte that no encoding explains travels in wide text as the unit U+EF00 + byte (bytes
// 0x80 to 0xFF): the handlers of byte-named formats (tar, cpio, ...) hand over such bytes this way,
// and the engine keeps undecoded legacy names so.
inline constexpr char32_t kByteEscapeBase = 0xEF00;
inline bool isByteEscape(char32_t unit)
{
    return unit >= kByteEscapeBase + 0x80 && unit <= kByteEscapeBase + 0xFF;
}

// Wide text to UTF-8 for showing and matching: UTF-16 surrogate pairs held one unit each are joined;
// byte escapes are written visibly as "\xNN" (upper-case hex), so that the bytes can be read back;
// other units that are no Unicode scalar value become U+FFFD.
std::string wideToUtf8(std::wstring_view text);
void appendUtf8(std::string& out, char32_t codePoint);

// Wide text to a file name for the file system: as wideToUtf8, except that byte escapes become the
// stored bytes themselves, which is the name the reference command writes.
std::string wideToNativeName(std::wstring_view text);

// Joins UTF-16 surrogate pairs that a handler hands over one unit each into their code points.
void joinSurrogatePairs(std::wstring& text);

// A name's bytes as wide text that keeps them all: ASCII as itself, every byte of 0x80 or above as a
// byte escape. wideToNativeName gives the bytes back.
std::wstring bytesToEscapedWide(std::string_view bytes);

// ASCII lower case, for format names and switches.
std::string asciiLower(std::string_view text);
bool equalsIgnoreAsciiCase(std::string_view a, std::string_view b);

}  // namespace brambole::engine
