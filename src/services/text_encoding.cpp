/*
 * Maps charset names from detectors and IANA sources to StringEncoding values, decodes bytes in a
 * StringEncoding to text, and encodes text back to bytes. Every encoding is keyed by a base value:
 * fromBaseEncoding turns a row's base into a StringEncoding, and codecOf searches kCodecs with it
 * to find the iconv and QStringDecoder names. Decoding tries iconv through a per-thread converter
 * cache first and QStringDecoder second, then normalises to NFC. Encoding runs from UTF-8 through
 * one iconv converter per TextEncoder and refuses input it cannot convert exactly.
 */
#include "services/text_encoding.h"

#include "services/charset_detect.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <string>
#include <vector>

namespace {

// One encoding the program knows: its base value, the name iconv opens it by, the name QStringDecoder
// (ICU) opens it by. Where Windows code pages extend a standard (Shift_JIS, EUC-KR), the Windows form
// is opened, since that is what legacy archives hold; it decodes the standard's bytes the same way.
struct Codec {
    // The value passed to StringEncodings::fromBaseEncoding when codecOf looks for this row.
    std::uint32_t base;
    const char* iconvName;
    const char* qtName;
};

constexpr std::uint32_t kUTF8 = 0x08000100;

constexpr std::array kCodecs = {
    Codec{0x0A03, "BIG5", "Big5"},
    Codec{0x0A06, "BIG5-HKSCS", "Big5-HKSCS"},
    Codec{0x0423, "CP950", "windows-950"},
    Codec{0x0632, "GB18030", "GB18030"},
    Codec{kUTF8, "UTF-8", "UTF-8"},
    Codec{0x0100, "UTF-16", "UTF-16"},
    Codec{0x10000100, "UTF-16BE", "UTF-16BE"},
    Codec{0x14000100, "UTF-16LE", "UTF-16LE"},
    Codec{0x0C000100, "UTF-32", "UTF-32"},
    Codec{0x18000100, "UTF-32BE", "UTF-32BE"},
    Codec{0x1C000100, "UTF-32LE", "UTF-32LE"},
    Codec{0x0920, "EUC-JP", "EUC-JP"},
    Codec{0x0931, "EUC-TW", "EUC-TW"},
    Codec{0x0930, "EUC-CN", "GB2312"},
    Codec{0x0940, "CP949", "EUC-KR"},
    Codec{0x0201, "ISO-8859-1", "ISO-8859-1"},
    Codec{0x0202, "ISO-8859-2", "ISO-8859-2"},
    Codec{0x0203, "ISO-8859-3", "ISO-8859-3"},
    Codec{0x0204, "ISO-8859-4", "ISO-8859-4"},
    Codec{0x0205, "ISO-8859-5", "ISO-8859-5"},
    Codec{0x0206, "ISO-8859-6", "ISO-8859-6"},
    Codec{0x0207, "ISO-8859-7", "ISO-8859-7"},
    Codec{0x0208, "ISO-8859-8", "ISO-8859-8"},
    Codec{0x0209, "ISO-8859-9", "ISO-8859-9"},
    Codec{0x020A, "ISO-8859-10", "ISO-8859-10"},
    Codec{0x020D, "ISO-8859-13", "ISO-8859-13"},
    Codec{0x020F, "ISO-8859-15", "ISO-8859-15"},
    Codec{0x0210, "ISO-8859-16", "ISO-8859-16"},
    Codec{0x0820, "ISO-2022-JP", "ISO-2022-JP"},
    Codec{0x0840, "ISO-2022-KR", "ISO-2022-KR"},
    Codec{0x0830, "ISO-2022-CN", "ISO-2022-CN"},
    Codec{0x0501, "CP1250", "windows-1250"},
    Codec{0x0502, "CP1251", "windows-1251"},
    Codec{0x0500, "CP1252", "windows-1252"},
    Codec{0x0503, "CP1253", "windows-1253"},
    Codec{0x0505, "CP1255", "windows-1255"},
    Codec{0x0506, "CP1256", "windows-1256"},
    Codec{0x0507, "CP1257", "windows-1257"},
    Codec{0x0508, "CP1258", "windows-1258"},
    Codec{0x0412, "CP852", "IBM852"},
    Codec{0x0413, "CP855", "IBM855"},
    Codec{0x041B, "CP866", "IBM866"},
    Codec{0x0007, "MAC-CYRILLIC", "x-mac-cyrillic"},
    Codec{0x001D, "MAC-CENTRALEUROPE", "x-mac-centraleurroman"},
    Codec{0x0600, "ASCII", "US-ASCII"},
    Codec{0x0A01, "CP932", "Shift_JIS"},
    Codec{0x0A02, "KOI8-R", "KOI8-R"},
    Codec{0x020B, "TIS-620", "TIS-620"},
    Codec{0x0A07, "VISCII", "VISCII"},
    Codec{0x0A05, "HZ", "HZ-GB-2312"},
    Codec{0x0422, "CP949", "windows-949"},
    Codec{0x0631, "GBK", "GBK"},
    Codec{0x0400, "CP437", "IBM437"},
    Codec{0x0410, "CP850", "IBM850"},
};

// A name a detector or IANA source gives, with the base it stands for; lookUp compares names
// without regard to case.
struct CharsetRow {
    const char* name;
    std::uint32_t base;
};

// The detectors' names, tested in this order. The last row is uchardet's own name for Korean text
// (the unified Hangul code page, a superset of EUC-KR); without it every Korean answer of the
// detector would count as unknown.
constexpr std::array kCharsetTable = {
    CharsetRow{"big5", 0x0A03},          CharsetRow{"BIG5_HKSCS", 0x0A06},
    CharsetRow{"big5-cp950", 0x0423},    CharsetRow{"gb18030", 0x0632},
    CharsetRow{"utf-8", kUTF8},          CharsetRow{"utf-16", 0x0100},
    CharsetRow{"utf-16be", 0x10000100},  CharsetRow{"utf-16le", 0x14000100},
    CharsetRow{"utf-32", 0x0C000100},    CharsetRow{"utf-32be", 0x18000100},
    CharsetRow{"utf-32le", 0x1C000100},  CharsetRow{"euc-jp", 0x0920},
    CharsetRow{"euc-tw", 0x0931},        CharsetRow{"euc-cn", 0x0930},
    CharsetRow{"euc-kr", 0x0940},        CharsetRow{"iso-8859-1", 0x0201},
    CharsetRow{"iso-8859-2", 0x0202},    CharsetRow{"iso-8859-3", 0x0203},
    CharsetRow{"iso-8859-4", 0x0204},    CharsetRow{"iso-8859-5", 0x0205},
    CharsetRow{"iso-8859-6", 0x0206},    CharsetRow{"iso-8859-7", 0x0207},
    CharsetRow{"iso-8859-8", 0x0208},    CharsetRow{"iso-8859-9", 0x0209},
    CharsetRow{"iso-8859-10", 0x020A},   CharsetRow{"iso-8859-13", 0x020D},
    CharsetRow{"iso-8859-15", 0x020F},   CharsetRow{"iso-8859-16", 0x0210},
    CharsetRow{"iso-2022-jp", 0x0820},   CharsetRow{"iso-2022-kr", 0x0840},
    CharsetRow{"iso_2022_cn", 0x0830},   CharsetRow{"windows-1250", 0x0501},
    CharsetRow{"windows-1251", 0x0502},  CharsetRow{"windows-1252", 0x0500},
    CharsetRow{"windows-1253", 0x0503},  CharsetRow{"windows-1255", 0x0505},
    CharsetRow{"windows-1256", 0x0506},  CharsetRow{"windows-1257", 0x0507},
    CharsetRow{"windows-1258", 0x0508},  CharsetRow{"ibm852", 0x0412},
    CharsetRow{"ibm855", 0x0413},        CharsetRow{"ibm866", 0x041B},
    CharsetRow{"mac-cyrillic", 0x0007},  CharsetRow{"mac-centraleurope", 0x001D},
    CharsetRow{"ascii", 0x0600},         CharsetRow{"shift_jis", 0x0A01},
    CharsetRow{"koi8-r", 0x0A02},        CharsetRow{"tis-620", 0x020B},
    CharsetRow{"viscii", 0x0A07},        CharsetRow{"hz_gb_2312", 0x0A05},
    CharsetRow{"uhc", 0x0422},
};

// Names `file --mime` and other IANA sources use beyond the detector table above.
constexpr std::array kIanaAliases = {
    CharsetRow{"us-ascii", 0x0600},   CharsetRow{"latin1", 0x0201},    CharsetRow{"iso-latin-1", 0x0201},
    CharsetRow{"gb2312", 0x0930},     CharsetRow{"gbk", 0x0631},       CharsetRow{"cp936", 0x0631},
    CharsetRow{"big5-hkscs", 0x0A06}, CharsetRow{"cp949", 0x0422},     CharsetRow{"ks_c_5601-1987", 0x0422},
    CharsetRow{"cp866", 0x041B},      CharsetRow{"cp1251", 0x0502},    CharsetRow{"cp1252", 0x0500},
    CharsetRow{"sjis", 0x0A01},       CharsetRow{"x-sjis", 0x0A01},    CharsetRow{"iso-2022-cn", 0x0830},
    CharsetRow{"hz-gb-2312", 0x0A05}, CharsetRow{"utf8", kUTF8},
};

// A linear search over kCodecs; nullptr for an encoding that no row maps to, which makes
// globalDecodeText fail and leaves a TextEncoder invalid.
const Codec* codecOf(StringEncoding encoding)
{
    for (const Codec& codec : kCodecs) {
        if (StringEncodings::fromBaseEncoding(codec.base) == encoding)
            return &codec;
    }
    return nullptr;
}

// Returns the encoding of the first row whose name matches ignoring case, e.g. "UTF-8" matches
// "utf-8"; unknown when none matches.
template <std::size_t N>
StringEncoding lookUp(const std::array<CharsetRow, N>& table, const QString& name)
{
    for (const CharsetRow& row : table) {
        if (name.compare(QLatin1StringView(row.name), Qt::CaseInsensitive) == 0)
            return StringEncodings::fromBaseEncoding(row.base);
    }
    return StringEncodings::unknown;
}

// Opening a converter loads its module and closing the last one unloads it again, which would make
// a series of decodings in changing encodings (one name tried in a dozen code pages) load and unload
// modules all the time. So each thread keeps the converters it opened, and resets one before each use.
class IconvCache {
public:
    IconvCache() = default;
    IconvCache(const IconvCache&) = delete;
    IconvCache& operator=(const IconvCache&) = delete;
    // Closes only converters that iconv_open really gave; failed opens are cached as kInvalid too,
    // so a name iconv lacks is not retried.
    ~IconvCache()
    {
        for (const Entry& entry : m_entries) {
            if (entry.cd != kInvalid)
                iconv_close(entry.cd);
        }
    }

    // The converter from `from` to UTF-8 in its initial state; `kInvalid` when iconv does not know it.
    iconv_t get(const char* from)
    {
        // Compared by content with strcmp; the from pointers come from kCodecs' string literals,
        // which live for the whole program.
        auto it = std::find_if(m_entries.begin(), m_entries.end(),
                               [from](const Entry& entry) { return std::strcmp(entry.from, from) == 0; });
        if (it == m_entries.end())
            it = m_entries.insert(m_entries.end(), Entry{from, iconv_open("UTF-8", from)});
        if (it->cd != kInvalid)
            iconv(it->cd, nullptr, nullptr, nullptr, nullptr);
        return it->cd;
    }

    // iconv_open reports failure as (iconv_t)-1.
    static inline const iconv_t kInvalid = reinterpret_cast<iconv_t>(-1);

private:
    struct Entry {
        const char* from;  // one of the codec table's names
        iconv_t cd;
    };
    std::vector<Entry> m_entries;
};

// Strict: an invalid or incomplete sequence fails the whole conversion.
std::optional<QString> decodeWithIconv(QByteArrayView bytes, const char* from)
{
    // One cache per thread, so no locking is needed and each converter is used by one thread at a
    // time; it is closed when the thread ends.
    thread_local IconvCache converters;
    const iconv_t cd = converters.get(from);
    if (cd == IconvCache::kInvalid)
        return std::nullopt;
    // Copied because iconv takes its input through a non-const char pointer.
    std::vector<char> input(bytes.begin(), bytes.end());
    std::string output;
    char* in = input.data();
    std::size_t inLeft = input.size();
    char buffer[4096];
    while (inLeft > 0) {
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t rc = iconv(cd, &in, &inLeft, &out, &outLeft);
        output.append(buffer, static_cast<std::size_t>(out - buffer));
        // E2BIG only means the 4096-byte buffer filled, so the loop goes on with what is left;
        // EILSEQ, or EINVAL for a sequence cut off at the end, makes the decode return nullopt.
        if (rc == static_cast<std::size_t>(-1) && errno != E2BIG)
            return std::nullopt;
    }
    // Flush any shift state (ISO-2022, HZ).
    char* out = buffer;
    std::size_t outLeft = sizeof buffer;
    if (iconv(cd, nullptr, nullptr, &out, &outLeft) == static_cast<std::size_t>(-1))
        return std::nullopt;
    output.append(buffer, static_cast<std::size_t>(out - buffer));
    return QString::fromUtf8(output.data(), static_cast<qsizetype>(output.size()));
}

std::optional<QString> decodeWithQt(QByteArrayView bytes, const char* name)
{
    // The decoder keeps no state between calls; hasError then turns any invalid byte into a failed
    // decode rather than replacement characters in the text.
    QStringDecoder decoder(name, QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        return std::nullopt;
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

}  // namespace

// Eleven base values have their own named constants; any other value becomes itself with the top
// bit set, e.g. 0x0A03 gives 0x80000A03.
StringEncoding StringEncodings::fromBaseEncoding(std::uint32_t baseEncoding)
{
    switch (baseEncoding) {
    case 0x0600: return ascii;
    case 0x0920: return eucJP;
    case kUTF8: return utf8;
    case 0x0201: return isoLatin1;
    case 0x0202: return isoLatin2;
    case 0x0100: return utf16;
    case 0x0502: return windowsCP1251;
    case 0x0500: return windowsCP1252;
    case 0x0503: return windowsCP1253;
    case 0x0501: return windowsCP1250;
    case 0x0820: return iso2022JP;
    default: return baseEncoding | 0x80000000u;
    }
}

// Empty names and names outside kCharsetTable give unknown; the IANA aliases are not consulted
// here.
StringEncoding globalGetCharsetEncoding(const QString& strCharset)
{
    if (strCharset.isEmpty())
        return StringEncodings::unknown;
    return lookUp(kCharsetTable, strCharset);
}

// Tries the detector table, then the aliases; unlike globalGetCharsetEncoding it answers invalid
// for an empty or unmatched name: "latin1" finds 0x0201 through the aliases, "foo" gives invalid.
StringEncoding globalGetIanaCharsetEncoding(const QString& strIanaName)
{
    if (strIanaName.isEmpty())
        return StringEncodings::invalid;
    StringEncoding encoding = lookUp(kCharsetTable, strIanaName);
    if (encoding == StringEncodings::unknown)
        encoding = lookUp(kIanaAliases, strIanaName);
    return encoding == StringEncodings::unknown ? StringEncodings::invalid : encoding;
}

StringEncoding globalDetectTextCharsetEncodingUseUcharset(const QString& strTextFilePath)
{
    if (strTextFilePath.isEmpty())
        return StringEncodings::unknown;
    const QByteArray path = QFile::encodeName(strTextFilePath);
    // Zeroed, so when the detector writes nothing the name is empty and the lookup gives unknown.
    char name[128] = {};
    uchardet_DetectFile(path.constData(), name, sizeof name);
    return globalGetCharsetEncoding(QString::fromLatin1(name));
}

StringEncoding globalDetectTextCharsetEncodingUseCompact(const char* pContent, std::int32_t iContentLen)
{
    if (!pContent)
        return StringEncodings::unknown;
    char name[128] = {};
    // A nonzero result from the detector counts as unknown, whatever it wrote to name.
    if (CompactEncode_DetectData(pContent, iContentLen, name, sizeof name) != 0)
        return StringEncodings::unknown;
    return globalGetCharsetEncoding(QString::fromLatin1(name));
}

std::optional<QString> globalDecodeText(QByteArrayView bytes, StringEncoding encoding)
{
    const Codec* codec = codecOf(encoding);
    if (!codec)
        return std::nullopt;
    // iconv is strict and is tried first; QStringDecoder is asked only when iconv lacks the codec
    // or rejected the bytes.
    std::optional<QString> text = decodeWithIconv(bytes, codec->iconvName);
    if (!text)
        text = decodeWithQt(bytes, codec->qtName);
    if (!text)
        return std::nullopt;
    // Composed form C, so the same text decoded from differently composed bytes compares equal.
    return text->normalized(QString::NormalizationForm_C);
}

// The converter goes from UTF-8 to the encoding's iconv name; an unknown encoding or a name iconv
// lacks leaves the encoder invalid, and encode then always fails.
TextEncoder::TextEncoder(StringEncoding encoding) : m_cd(IconvCache::kInvalid)
{
    if (const Codec* codec = codecOf(encoding))
        m_cd = iconv_open(codec->iconvName, "UTF-8");
}

TextEncoder::~TextEncoder()
{
    if (isValid())
        iconv_close(static_cast<iconv_t>(m_cd));
}

bool TextEncoder::isValid() const
{
    return m_cd != IconvCache::kInvalid;
}

std::optional<QByteArray> TextEncoder::encode(QStringView text)
{
    if (!isValid())
        return std::nullopt;
    const auto cd = static_cast<iconv_t>(m_cd);
    // Reset before each use, so shift state from an earlier encode does not carry into this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // A lone surrogate has no UTF-8 form; toUtf8 would hand iconv a replacement character instead.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A high surrogate followed by a low one is a valid pair and is skipped as one; any other
        // surrogate, such as a low one first or a high one at the end, fails the encode.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return std::nullopt;
    }
    QByteArray input = text.toUtf8();
    QByteArray output;
    char* in = input.data();
    std::size_t inLeft = std::size_t(input.size());
    char buffer[256];
    while (inLeft > 0) {
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t rc = iconv(cd, &in, &inLeft, &out, &outLeft);
        output.append(buffer, out - buffer);
        // glibc counts characters it could only approximate as irreversible; those are refused too.
        if (rc == static_cast<std::size_t>(-1) ? errno != E2BIG : rc > 0)
            return std::nullopt;
    }
    char* out = buffer;
    std::size_t outLeft = sizeof buffer;
    // Writes the closing shift sequence for stateful targets such as ISO-2022-JP.
    if (iconv(cd, nullptr, nullptr, &out, &outLeft) == static_cast<std::size_t>(-1))
        return std::nullopt;
    output.append(buffer, out - buffer);
    return output;
}

// Reads bytes up to the first zero as Latin-1 code points, e.g. {'a', 0xE9, 0, 'x'} gives "aé";
// without a zero the whole span is read.
QString TupleOfInt8sToString(std::span<const char> tuple)
{
    QString text;
    for (const char code : tuple) {
        if (code == 0)
            break;
        text.append(QChar(char16_t(static_cast<unsigned char>(code))));
    }
    return text;
}

// Unlike TupleOfInt8sToString it does not stop at a zero: every byte, zeros included, becomes one
// Latin-1 character.
QString asciiCArrayToString(std::span<const std::int8_t> cString)
{
    QString text;
    text.reserve(qsizetype(cString.size()));
    for (const std::int8_t code : cString)
        text.append(QChar(char16_t(std::uint8_t(code))));
    return text;
}
