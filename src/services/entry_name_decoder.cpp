#include "services/entry_name_decoder.h"

#include "services/name_plausibility.h"
#include "services/text_encoding.h"

#include <QByteArrayView>
#include <QList>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>

#include <cstring>

namespace {

// The most of an archive's names that the choice of its encoding looks at. Names repeat their folders,
// so the distinct path components are taken, in the archive's order, up to this many bytes.
constexpr qsizetype kChoiceSampleBytes = 64 * 1024;

bool holdsHighByte(QByteArrayView bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), [](char b) { return static_cast<unsigned char>(b) >= 0x80; });
}

// Control characters (C0 and C1) never go into a name, whatever decoding produced them.
bool isCleanName(const QString& name)
{
    return !name.isEmpty() && std::none_of(name.begin(), name.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return u < 0x20 || (u >= 0x7F && u <= 0x9F);
    });
}

bool isStrictUtf8Name(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError() && isCleanName(text);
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

    std::optional<QString> name;
    if (isStrictUtf8Name(bytes)) {
        name = globalDecodeText(bytes, StringEncodings::utf8);
    } else {
        // The detector's answer is the first opinion; on a name this short it is often wrong, so
        // it stands only when its reading looks like a name.
        const StringEncoding detected =
            globalDetectTextCharsetEncodingUseCompact(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        name = globalMostPlausibleNameReading(bytes, detected);
    }
    if (!name || !isCleanName(*name))
        return false;
    return writeScalars(*name, pOutput, iOutputCapacity);
}

StringEncoding globalChooseEntryNamesEncoding(const QList<QByteArrayView>& names)
{
    if (names.isEmpty())
        return StringEncodings::unknown;
    if (std::all_of(names.begin(), names.end(), isStrictUtf8Name))
        return StringEncodings::utf8;
    const QList<QByteArray> sample = choiceSample(names);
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

    const StringEncoding encoding = globalChooseEntryNamesEncoding(names);
    if (encoding == StringEncodings::unknown)
        return false;
    // Each name takes its place in order; one that does not read in the archive's encoding stays an
    // empty name, which leaves it undecoded.
    qsizetype written = 0;
    for (QByteArrayView bytes : names) {
        if (written >= iOutputCapacity)
            return true;
        char32_t* const out = pOutput + written;
        const std::optional<QString> name = globalDecodeText(bytes, encoding);
        if (name && isCleanName(*name) && writeScalars(*name, out, iOutputCapacity - written)) {
            written += name->toUcs4().size() + 1;
        } else {
            *out = 0;
            ++written;
        }
    }
    return true;
}
