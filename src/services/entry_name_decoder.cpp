#include "services/entry_name_decoder.h"

#include "services/name_plausibility.h"
#include "services/text_encoding.h"

#include <QByteArrayView>
#include <QList>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <iterator>
#include <optional>

#include <cstring>

namespace {

// The most of an archive's names that the choice of its encoding looks at. Names repeat their folders,
// so the distinct path components are taken, in the archive's order, up to this many bytes.
constexpr qsizetype kChoiceSampleBytes = 64 * 1024;

bool holdsHighByte(QByteArrayView bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), [](char b) { return static_cast<unsigned char>(b) >= 0x80; });
}

// A code page's reading never puts a control character (C0 or C1) into a name.
bool isCleanName(const QString& name)
{
    return !name.isEmpty() && std::none_of(name.begin(), name.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return u < 0x20 || (u >= 0x7F && u <= 0x9F);
    });
}

// The text of a name stored as UTF-8: strict UTF-8 without C0 controls. C1 controls are text here: in
// UTF-8 each takes two bytes (C2 80 to C2 9F) that a writer stored as they are ("’" once read as
// Latin-1 and written again as UTF-8 holds them), and a name of other bytes spells them only by
// chance; a C1 control that a code page's reading produces shows that the code page is wrong.
std::optional<QString> utf8Text(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError() || text.isEmpty() ||
        std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; }))
        return std::nullopt;
    return text.normalized(QString::NormalizationForm_C);
}

bool isUtf8Name(QByteArrayView bytes)
{
    return utf8Text(bytes).has_value();
}

bool writeScalars(const QString& name, char32_t* pOutput, qsizetype capacity)
{
    const QList<uint> scalars = name.toUcs4();
    if (scalars.size() + 1 > capacity)
        return false;
    std::transform(scalars.begin(), scalars.end(), pOutput, [](uint u) { return static_cast<char32_t>(u); });
    pOutput[scalars.size()] = 0;
    return true;
}

QList<QByteArray> choiceSample(const QList<QByteArrayView>& names)
{
    QList<QByteArray> sample;
    QSet<QByteArray> seen;
    qsizetype bytes = 0;
    for (QByteArrayView name : names) {
        for (QByteArrayView component : name.toByteArray().split('/')) {
            if (!holdsHighByte(component) || seen.contains(component.toByteArray()))
                continue;
            seen.insert(component.toByteArray());
            sample.append(component.toByteArray());
            bytes += component.size();
            if (bytes >= kChoiceSampleBytes)
                return sample;
        }
    }
    return sample;
}

// A name read in `encoding`, when it reads in it without a control character (in UTF-8: see utf8Text).
std::optional<QString> readingIn(QByteArrayView bytes, StringEncoding encoding)
{
    if (encoding == StringEncodings::utf8)
        return utf8Text(bytes);
    std::optional<QString> name = globalDecodeText(bytes, encoding);
    if (name && !isCleanName(*name))
        return std::nullopt;
    return name;
}

// Each name read in `encoding`; an empty name where it has no reading in it.
QList<QString> readAll(const QList<QByteArrayView>& names, StringEncoding encoding)
{
    QList<QString> readings;
    readings.reserve(names.size());
    for (QByteArrayView bytes : names)
        readings.append(readingIn(bytes, encoding).value_or(QString()));
    return readings;
}

// Each name read in the archive's one encoding where that reading is clean. A name that is also UTF-8
// text has two readings: the encoding's is taken only when it looks more like a name in that
// encoding's script than the UTF-8 text does (GBK "图片" against UTF-8 "ͼƬ"), so a name that another
// program of the archive's history wrote in UTF-8 (a pax path among binary ones) keeps its text.
QList<QString> readInArchiveEncoding(const QList<QByteArrayView>& names, StringEncoding encoding)
{
    QList<QString> readings = readAll(names, encoding);
    if (encoding == StringEncodings::utf8)
        return readings;
    for (qsizetype k = 0; k < names.size(); ++k) {
        const std::optional<QString> utf8 = utf8Text(names[k]);
        if (!utf8)
            continue;
        const std::optional<double> asUtf8 = globalNamePlausibility(*utf8, encoding);
        const std::optional<double> asEncoding =
            readings[k].isEmpty() ? std::nullopt : globalNamePlausibility(readings[k], encoding);
        if (!asEncoding || (asUtf8 && *asUtf8 >= *asEncoding))
            readings[k] = *utf8;
    }
    return readings;
}

// Each name takes its place in order, followed by a 0 unit; an empty name (the 0 unit alone) leaves it
// undecoded, and so does the end of the area.
void writeNames(const QList<QString>& names, char32_t* pOutput, qsizetype capacity)
{
    qsizetype written = 0;
    for (const QString& name : names) {
        if (written >= capacity)
            return;
        char32_t* const out = pOutput + written;
        if (!name.isEmpty() && writeScalars(name, out, capacity - written)) {
            written += name.toUcs4().size() + 1;
        } else {
            *out = 0;
            ++written;
        }
    }
}

bool isShiftJisLeadByte(char b)
{
    const auto u = static_cast<unsigned char>(b);
    return (u >= 0x81 && u <= 0x9F) || (u >= 0xE0 && u <= 0xFC);
}

// Handlers of formats written on Windows (lha, cab) turn every byte 0x5C, the Windows path separator,
// into "/", also where it is the second byte of a CP932 character ("表" is 0x95 0x5C): the name then
// holds a lead byte followed by "/", which no CP932 text holds, and falls apart into false folders.
// The names with each such "/" read as 0x5C again, read in CP932, when some name held one and the
// archive's names, so restored, read as CP932 taken together and every one of them reads in it. No
// value otherwise, and when every name is UTF-8: then the "/" were separators after all.
std::optional<QList<QString>> readWithShiftJisTrailsRestored(const QList<QByteArrayView>& names)
{
    QList<QByteArray> restored;
    restored.reserve(names.size());
    bool repaired = false;
    for (QByteArrayView name : names) {
        QByteArray bytes = name.toByteArray();
        for (qsizetype i = 0; i + 1 < bytes.size(); ++i) {
            if (!isShiftJisLeadByte(bytes[i]))
                continue;
            if (bytes[i + 1] == '/') {
                bytes[i + 1] = '\\';
                repaired = true;
            }
            ++i;  // the second byte of the character
        }
        restored.append(std::move(bytes));
    }
    if (!repaired || std::all_of(names.begin(), names.end(), isUtf8Name))
        return std::nullopt;
    const QList<QByteArrayView> views(restored.begin(), restored.end());
    const StringEncoding shiftJis = StringEncodings::fromBaseEncoding(StringEncodings::kBaseShiftJIS);
    if (globalChooseEntryNamesEncoding(views) != shiftJis)
        return std::nullopt;
    QList<QString> readings = readAll(views, shiftJis);
    if (std::any_of(readings.begin(), readings.end(), [](const QString& name) { return name.isEmpty(); }))
        return std::nullopt;
    return readings;
}

}  // namespace

bool globalDecodeEntryName(const char* pContent, std::int32_t iContentLen, char32_t* pOutput,
                           std::int32_t iOutputCapacity)
{
    if (!pContent || iContentLen <= 0 || !pOutput || iOutputCapacity <= 0)
        return false;
    const QByteArrayView bytes(pContent, static_cast<qsizetype>(
                                             ::strnlen(pContent, static_cast<std::size_t>(iContentLen))));
    if (bytes.isEmpty())
        return false;

    if (const std::optional<QString> text = utf8Text(bytes))
        return writeScalars(*text, pOutput, iOutputCapacity);
    // The detector's answer is the first opinion; on a name this short it is often wrong, so it
    // stands only when its reading looks like a name.
    const StringEncoding detected =
        globalDetectTextCharsetEncodingUseCompact(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    const std::optional<QString> name = globalMostPlausibleNameReading(bytes, detected);
    if (!name || !isCleanName(*name))
        return false;
    return writeScalars(*name, pOutput, iOutputCapacity);
}

StringEncoding globalChooseEntryNamesEncoding(const QList<QByteArrayView>& names)
{
    if (names.isEmpty())
        return StringEncodings::unknown;
    if (std::all_of(names.begin(), names.end(), isUtf8Name))
        return StringEncodings::utf8;
    // The names that are not UTF-8 need a code page, and they decide which: the names that are UTF-8
    // read as garbage in the right one when another program wrote them (a pax path in UTF-8 beside
    // binary ones), and would outweigh the evidence.
    QList<QByteArrayView> deciding;
    std::copy_if(names.begin(), names.end(), std::back_inserter(deciding),
                 [](QByteArrayView name) { return !isUtf8Name(name); });
    const QList<QByteArray> sample = choiceSample(deciding);
    if (sample.isEmpty())
        return StringEncodings::unknown;
    // The detector sees all of the sample at once: far more text than one name gives it.
    const QByteArray joined = sample.join('\n');
    const StringEncoding detected = globalDetectTextCharsetEncodingUseCompact(
        joined.constData(), static_cast<std::int32_t>(std::min<qsizetype>(joined.size(), INT32_MAX)));
    return globalMostPlausibleNamesEncoding(sample, detected);
}

bool globalDecodeArchiveEntryNames(const char* pNames, std::int32_t iNamesLen, std::int32_t iCount,
                                   char32_t* pOutput, std::int32_t iOutputCapacity)
{
    if (!pNames || iNamesLen <= 0 || iCount <= 0 || !pOutput || iOutputCapacity <= 0)
        return false;
    QList<QByteArrayView> names;
    names.reserve(iCount);
    const char* at = pNames;
    const char* const end = pNames + iNamesLen;
    while (at < end && names.size() < iCount) {
        const char* zero = static_cast<const char*>(std::memchr(at, 0, static_cast<std::size_t>(end - at)));
        if (!zero)
            return false;
        names.append(QByteArrayView(at, zero - at));
        at = zero + 1;
    }
    if (names.size() != iCount)
        return false;

    if (const std::optional<QList<QString>> restored = readWithShiftJisTrailsRestored(names)) {
        writeNames(*restored, pOutput, iOutputCapacity);
        return true;
    }
    const StringEncoding encoding = globalChooseEntryNamesEncoding(names);
    if (encoding == StringEncodings::unknown)
        return false;
    writeNames(readInArchiveEncoding(names, encoding), pOutput, iOutputCapacity);
    return true;
}
