#pragma once

// Character encodings of text files and of legacy archive entry names.
//
// An encoding travels as a `StringEncoding`: the numeric values of the desktop's string-encoding
// constants, which the text viewer and the settings of other tools already use. 0 means "unknown".
// Detection answers with such a value; `globalDecodeText` turns bytes plus a value into text.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>

using StringEncoding = std::uint32_t;

namespace StringEncodings {
// The classic constants; every other encoding is its base value with the top bit set.
inline constexpr StringEncoding unknown = 0;
inline constexpr StringEncoding ascii = 1;
inline constexpr StringEncoding eucJP = 3;
inline constexpr StringEncoding utf8 = 4;
inline constexpr StringEncoding isoLatin1 = 5;
inline constexpr StringEncoding isoLatin2 = 9;
inline constexpr StringEncoding utf16 = 10;
inline constexpr StringEncoding windowsCP1251 = 11;
inline constexpr StringEncoding windowsCP1252 = 12;
inline constexpr StringEncoding windowsCP1253 = 13;
inline constexpr StringEncoding windowsCP1250 = 15;
inline constexpr StringEncoding iso2022JP = 21;
// What a charset name that no table knows converts to (the IANA conversion's "invalid").
inline constexpr StringEncoding invalid = 0xFFFFFFFFu;

// A base encoding value (the 32-bit family/variant code) as a `StringEncoding`.
StringEncoding fromBaseEncoding(std::uint32_t baseEncoding);

inline constexpr std::uint32_t kBaseGB18030 = 0x0632;
inline constexpr std::uint32_t kBaseBig5 = 0x0A03;
inline constexpr std::uint32_t kBaseShiftJIS = 0x0A01;
inline constexpr std::uint32_t kBaseEUCKR = 0x0940;
inline constexpr std::uint32_t kBaseKOI8R = 0x0A02;
inline constexpr std::uint32_t kBaseDOSRussian = 0x041B;
inline constexpr std::uint32_t kBaseDOSKorean = 0x0422;
inline constexpr std::uint32_t kBaseBig5HKSCS = 0x0A06;
inline constexpr std::uint32_t kBaseDOSChineseTrad = 0x0423;
inline constexpr std::uint32_t kBaseEUCJP = 0x0920;
// The DOS code pages of Western Windows systems, which zip archivers use for names without the UTF-8
// flag: 437 (United States) and 850 (Western Europe). No detector names them.
inline constexpr std::uint32_t kBaseDOSLatinUS = 0x0400;
inline constexpr std::uint32_t kBaseDOSLatin1 = 0x0410;
inline constexpr std::uint32_t kBaseWindowsCyrillic = 0x0502;
inline constexpr std::uint32_t kBaseWindowsLatin1 = 0x0500;
}  // namespace StringEncodings

// The encoding of a detector's charset name: compared with the fixed charset table without regard to
// letter case and otherwise exactly (no trimming, no aliases; "-" and "_" differ). 0 for an empty or
// unlisted name.
StringEncoding globalGetCharsetEncoding(const QString& strCharset);

// The encoding of an IANA charset name as `file --mime` reports it ("us-ascii", "utf-8",
// "iso-8859-1", ...); `StringEncodings::invalid` when the name is unknown or empty.
StringEncoding globalGetIanaCharsetEncoding(const QString& strIanaName);

// The encoding of a text file, detected with uchardet over at most the first 256 KiB; 0 when it cannot
// be read or the detector gives no known answer. Never blocks on a FIFO and never loops on a folder.
StringEncoding globalDetectTextCharsetEncodingUseUcharset(const QString& strTextFilePath);

// The encoding of a byte buffer (an entry name), detected with uchardet; GB2312 and GBK answers count
// as GB 18030. 0 for a null pointer, a length of 0 or less, or no known answer.
StringEncoding globalDetectTextCharsetEncodingUseCompact(const char* pContent, std::int32_t iContentLen);

// Decodes bytes in an encoding: through iconv first, through QStringDecoder when iconv does not know
// the encoding or rejects the bytes, then composed to NFC. No value when the encoding is unknown or the
// bytes are not valid in it (nothing is replaced or dropped silently).
std::optional<QString> globalDecodeText(QByteArrayView bytes, StringEncoding encoding);

// Encodes texts in one encoding through iconv, strictly: a character that has no form in the encoding
// fails the whole text (nothing is replaced or dropped). Each text starts from the encoding's initial
// state. One converter per encoder; use it on one thread at a time.
class TextEncoder {
public:
    explicit TextEncoder(StringEncoding encoding);
    ~TextEncoder();
    TextEncoder(const TextEncoder&) = delete;
    TextEncoder& operator=(const TextEncoder&) = delete;

    // False for an encoding that the program or iconv does not know; every text then fails.
    bool isValid() const;
    std::optional<QByteArray> encode(QStringView text);

private:
    void* m_cd;
};

// A fixed array of 8-bit character codes, such as a C structure's name field, as text: one character
// per code taken as an unsigned byte (code 0xE9 is "é"), up to the first zero or the array's end.
QString TupleOfInt8sToString(std::span<const char> tuple);

// 8-bit character codes as text, one character per code taken as an unsigned byte, zeros included:
// the whole list is read, not a C string up to its end.
QString asciiCArrayToString(std::span<const std::int8_t> cString);
