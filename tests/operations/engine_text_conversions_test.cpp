#include "operations/engine_callbacks.h"
#include "operations/percent_decoding.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ConvertStingToUnicode, ScalarsThenAZeroUnit)
{
    struct Case {
        QString text;
        std::vector<char32_t> units;  // what the area holds afterwards; 0xFFFF marks untouched units
    };
    const Case cases[] = {
        {QStringLiteral("ab"), {U'a', U'b', 0, 0xFFFF}},
        {QString::fromUtf8("é😀"), {U'é', U'😀', 0, 0xFFFF}},  // a surrogate pair is one scalar
        {QString(), {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}},    // nothing at all, not even the 0 unit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        std::vector<char32_t> area(4, 0xFFFF);
        EXPECT_TRUE(convertStingToUnicode(c.text, area.data(), int32_t(area.size())));
        EXPECT_EQ(area, c.units);
    }
}

TEST(ConvertStingToUnicode, RefusesAnAreaTooSmall)
{
    std::vector<char32_t> area(3, 0xFFFF);
    EXPECT_FALSE(convertStingToUnicode(QStringLiteral("abc"), area.data(), 3));  // no room for the 0 unit
    EXPECT_EQ(area, std::vector<char32_t>(3, 0xFFFF));
    EXPECT_FALSE(convertStingToUnicode(QStringLiteral("a"), nullptr, 3));
}

TEST(PercentDecoding, BytesOfTheText)
{
    struct Case {
        const char* text;
        StringEncoding encoding;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"a%2Fb", StringEncodings::utf8, "a/b"},
        {"a%2fb", StringEncodings::utf8, "a/b"},
        {"100%", StringEncodings::utf8, "100%"},
        {"%4", StringEncodings::utf8, "%4"},
        {"%zz%41", StringEncodings::utf8, "%zzA"},
        {"line\none\r\ntwo\u2028", StringEncodings::utf8, "lineonetwo"},
        {"%C3%A9t\u00e9", StringEncodings::utf8, "\xC3\xA9t\xC3\xA9"},
        {"\u00e9", StringEncodings::isoLatin1, "\xE9"},
        {"\u20ac\u00e9", StringEncodings::isoLatin1, "?\xE9"},   // no euro sign in Latin-1
        {"x\u00e9\U0001F600", StringEncodings::ascii, "x??"},   // one "?" per character, pairs included
        {"%FF", StringEncodings::ascii, "\xFF"},                // escaped bytes are taken as they stand
        {"", StringEncodings::utf8, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(bytesByRemovingPercentEncoding(QString::fromUtf8(c.text), c.encoding), c.bytes);
    }
}

TEST(PercentDecoding, UnknownEncodingGivesQuestionMarks)
{
    EXPECT_EQ(bytesByRemovingPercentEncoding(QStringLiteral("a%41"), 0x7FFFFFF0u), QByteArray("?A"));
}
