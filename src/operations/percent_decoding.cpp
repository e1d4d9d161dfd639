/*
 * Decodes percent escapes into raw bytes and encodes every other character with the given
 * encoding, building one byte array in a single left-to-right pass.
 */
#include "operations/percent_decoding.h"

namespace {

// -1 marks a character that is no hexadecimal digit.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// The characters that end a line; none of them stands for a byte.
bool isLineTerminator(QChar c)
{
    switch (c.unicode()) {
    case 0x000A: case 0x000B: case 0x000C: case 0x000D: case 0x0085: case 0x2028: case 0x2029:
        return true;
    default:
        return false;
    }
}

}  // namespace

QByteArray bytesByRemovingPercentEncoding(const QString& text, StringEncoding encoding)
{
    TextEncoder encoder(encoding);
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        // Example: "%41b" gives byte 0x41, then the encoding of "b". A trailing "%4" lacks a
        // second digit, so it is encoded as the characters '%' and '4'.
        if (c == u'%' && i + 2 < text.size() && hexValue(text.at(i + 1)) >= 0 && hexValue(text.at(i + 2)) >= 0) {
            bytes.append(char(hexValue(text.at(i + 1)) * 16 + hexValue(text.at(i + 2))));
            i += 3;
            continue;
        }
        if (isLineTerminator(c)) {
            ++i;
            continue;
        }
        // One character: a surrogate pair counts as one, a lone surrogate as itself.
        const qsizetype length = c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
        if (const std::optional<QByteArray> encoded = encoder.encode(QStringView(text).mid(i, length)))
            bytes.append(*encoded);
        else
            bytes.append('?');
        i += length;
    }
    return bytes;
}
