#include "services/entry_name_decoder.h"

#include "services/name_plausibility.h"
#include "services/text_encoding.h"

#include <QByteArrayView>
#include <QList>

#include <algorithm>

#include <cstring>
#include <vector>

bool globalDecodeEntryName(const char* pContent, std::int32_t iContentLen, char32_t* pOutput,
                           std::int32_t iOutputCapacity)
{
    if (!pContent || iContentLen <= 0 || !pOutput || iOutputCapacity <= 0)
        return false;
    const QByteArrayView bytes(pContent, static_cast<qsizetype>(
                                             ::strnlen(pContent, static_cast<std::size_t>(iContentLen))));
    if (bytes.isEmpty())
        return false;

    std::optional<QString> name = globalDecodeText(bytes, StringEncodings::utf8);
    if (!name) {
        // The detector's answer is the first opinion; on a name this short it is often wrong, so
        // it stands only when its reading looks like a name.
        const StringEncoding detected =
            globalDetectTextCharsetEncodingUseCompact(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        name = globalMostPlausibleNameReading(bytes, detected);
    }
    if (!name || name->isEmpty())
        return false;

    const QList<uint> scalars = name->toUcs4();
    if (scalars.size() + 1 > iOutputCapacity)
        return false;
    std::transform(scalars.begin(), scalars.end(), pOutput, [](uint u) { return static_cast<char32_t>(u); });
    pOutput[scalars.size()] = 0;
    return true;
}
