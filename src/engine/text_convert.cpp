/*
 * Converts text between UTF-8 bytes and wide units. decodeUtf8 is the one validator that
 * utf8ToWide and isValidUtf8 both use. utf8ToHandlerText splits code points above U+FFFF into
 * surrogate pairs. toUtf8, shared by wideToUtf8 and wideToNativeName, joins those pairs back,
 * writes byte escapes in one of two forms, and leaves the encoding itself to appendUtf8. Nothing
 * here keeps state.
 */
#include "engine/text_convert.h"

namespace brambole::engine {

// text[i] is read unchecked, so i must be below text.size(). Six bits of each continuation byte
// are shifted into value: for C3 A9, the lead gives length 2 and value 0x03, then (0x03 << 6) |
// 0x29 = 0xE9, which is at least the minimum 0x80, so it returns 2.
size_t decodeUtf8(std::string_view text, size_t i, char32_t& out)
{
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80) {
        out = b0;
        return 1;
    }
    size_t length;
    char32_t value;
    char32_t minimum;
    if ((b0 & 0xE0) == 0xC0) {
        length = 2; value = b0 & 0x1F; minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3; value = b0 & 0x0F; minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4; value = b0 & 0x07; minimum = 0x10000;
    } else {
        // A continuation byte (10xxxxxx) or a byte of 0xF8 and above cannot start a sequence.
        return 0;
    }
    if (i + length > text.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (b & 0x3F);
    }
    // The minimum rejects overlong forms: C0 80 decodes to 0, which is below 0x80.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    out = value;
    return length;
}

std::wstring utf8ToWide(std::string_view text)
{
    std::wstring result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t c;
        const size_t n = decodeUtf8(text, i, c);
        // One bad sequence anywhere drops everything decoded so far. Each byte then becomes the
        // unit of its own value, so a lone 0xE9 gives U+00E9, not a byte escape.
        if (n == 0) {
            // Not UTF-8: the whole text is taken byte by byte.
            result.assign(text.begin(), text.end());
            // assign copies char values, which are negative above 0x7F where char is signed; this
            // loop stores each byte's unsigned value instead.
            for (size_t k = 0; k < text.size(); ++k)
                result[k] = static_cast<unsigned char>(text[k]);
            return result;
        }
        result.push_back(static_cast<wchar_t>(c));
        i += n;
    }
    return result;
}

bool isValidUtf8(std::string_view text)
{
    for (size_t i = 0; i < text.size();) {
        char32_t c;
        const size_t n = decodeUtf8(text, i, c);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

std::wstring utf8ToHandlerText(std::string_view text)
{
    const std::wstring wide = utf8ToWide(text);
    std::wstring result;
    result.reserve(wide.size());
    for (const wchar_t unit : wide) {
        // The cast through unsigned gives the same value whether wchar_t is signed or not.
        const auto c = static_cast<char32_t>(static_cast<unsigned>(unit));
        if (c > 0xFFFF && c <= 0x10FFFF) {
            // For U+1F600: c - 0x10000 = 0xF600, and 0xF600 >> 10 = 0x3D gives 0xD83D; 0xF600 &
            // 0x3FF = 0x200 gives 0xDE00.
            result.push_back(static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10)));
            result.push_back(static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            result.push_back(unit);
        }
    }
    return result;
}

void appendUtf8(std::string& out, char32_t c)
{
    // Any value outside the scalar range is written as U+FFFD, so every call appends a well-formed
    // sequence.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = 0xFFFD;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

namespace {

bool isHighSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool isLowSurrogate(char32_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

enum class EscapeForm { Visible, Bytes };

std::string toUtf8(std::wstring_view text, EscapeForm form)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string result;
    result.reserve(text.size() + text.size() / 2);
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<char32_t>(static_cast<unsigned>(text[i]));
        if (c < 0x80) {
            result.push_back(static_cast<char>(c));
            continue;
        }
        // Escapes lie in 0xEF80 to 0xEFFF, clear of the surrogate range, so they are handled
        // before any pair is joined.
        if (isByteEscape(c)) {
            const auto byte = static_cast<unsigned char>(c - kByteEscapeBase);
            if (form == EscapeForm::Bytes) {
                result.push_back(static_cast<char>(byte));
            } else {
                result += "\\x";
                result.push_back(kHex[byte >> 4]);
                result.push_back(kHex[byte & 0xF]);
            }
            continue;
        }
        // A high surrogate with no low one after it, or a lone low surrogate, reaches appendUtf8
        // unchanged and becomes U+FFFD.
        if (isHighSurrogate(c) && i + 1 < text.size()) {
            const auto low = static_cast<char32_t>(static_cast<unsigned>(text[i + 1]));
            if (isLowSurrogate(low)) {
                // D83D DE00 joins to 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        appendUtf8(result, c);
    }
    return result;
}

}  // namespace

std::string wideToUtf8(std::wstring_view text)
{
    return toUtf8(text, EscapeForm::Visible);
}

std::string wideToNativeName(std::wstring_view text)
{
    return toUtf8(text, EscapeForm::Bytes);
}

void joinSurrogatePairs(std::wstring& text)
{
    // out never passes i, so a write never overwrites a unit not yet read. Unpaired surrogates are
    // kept as they are.
    size_t out = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<char32_t>(static_cast<unsigned>(text[i]));
        if (isHighSurrogate(c) && i + 1 < text.size()) {
            const auto low = static_cast<char32_t>(static_cast<unsigned>(text[i + 1]));
            if (isLowSurrogate(low)) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        text[out++] = static_cast<wchar_t>(c);
    }
    text.resize(out);
}

std::wstring bytesToEscapedWide(std::string_view bytes)
{
    std::wstring result;
    result.reserve(bytes.size());
    for (char b : bytes) {
        const auto byte = static_cast<unsigned char>(b);
        // Byte 0xE9 becomes U+EFE9, while ASCII passes unchanged; wideToNativeName turns the
        // escape back into 0xE9.
        result.push_back(static_cast<wchar_t>(byte < 0x80 ? byte : kByteEscapeBase + byte));
    }
    return result;
}

std::string asciiLower(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return result;
}

// Only A to Z are folded; bytes above 0x7F must match exactly.
bool equalsIgnoreAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

}  // namespace brambole::engine
