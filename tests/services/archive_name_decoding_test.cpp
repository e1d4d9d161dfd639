#include "services/entry_name_decoder.h"

#include "engine/zip_engine.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace {

// The decoder is installed into the engine's archive hook as it is.
static_assert(std::is_same_v<decltype(&globalDecodeArchiveEntryNames), ZipAutoConvertArchiveCallback>);

// Runs the archive decoder over names given as bytes; an undecoded name comes back empty. No value
// when the decoder answers false.
std::optional<QStringList> decodeArchive(const std::vector<std::string>& names)
{
    std::string buffer;
    for (const std::string& name : names)
        buffer += name + '\0';
    std::vector<char32_t> output(buffer.size() * 2 + 1, 0);
    if (!globalDecodeArchiveEntryNames(buffer.data(), static_cast<std::int32_t>(buffer.size()),
                                       static_cast<std::int32_t>(names.size()), output.data(),
                                       static_cast<std::int32_t>(output.size())))
        return std::nullopt;
    QStringList decoded;
    const char32_t* at = output.data();
    for (std::size_t k = 0; k < names.size(); ++k) {
        const std::u32string name(at);
        decoded.append(QString::fromUcs4(name.data(), static_cast<qsizetype>(name.size())));
        at += name.size() + 1;
    }
    return decoded;
}

QStringList texts(std::initializer_list<const char*> utf8)
{
    QStringList list;
    for (const char* text : utf8)
        list.append(QString::fromUtf8(text));
    return list;
}

// One code page is chosen from all names of an archive, so a folder reads like the entries inside
// it, even where the folder's own bytes would read otherwise on their own. Bytes made with Python's
// codecs.
TEST(ArchiveNameDecoding, OneCodePageForAllNamesOfAnArchive)
{
    struct Case {
        const char* what;
        std::vector<std::string> names;
        QStringList expected;
    };
    const Case cases[] = {
        // GBK "图片" is also valid UTF-8 ("ͼƬ").
        {"GBK folder whose bytes are UTF-8", {"\xcd\xbc\xc6\xac", "\xcd\xbc\xc6\xac/\xba\xcf\xd3\xb0.jpg"},
         texts({"图片", "图片/合影.jpg"})},
        // Big5 "桌布" alone reads as well in other code pages; the longer name settles it.
        {"Big5 folder", {"\xae\xe0\xa5\xac", "\xae\xe0\xa5\xac/a.jpg", "\xae\xe0\xa5\xac/\xad\xb7\xb4\xba\xb7\xd3\xa4\xf9.jpg"},
         texts({"桌布", "桌布/a.jpg", "桌布/風景照片.jpg"})},
        // Windows-1251 "я" is the byte 0xFF.
        {"Windows-1251 with 0xFF", {"\xcd\xee\xe2\xe0\xff \xef\xe0\xef\xea\xe0/\xc7\xe0\xff\xe2\xeb\xe5\xed\xe8\xe5.doc"},
         texts({"Новая папка/Заявление.doc"})},
        {"every name strict UTF-8", {"\xcd\xbc\xc6\xac", "caf\xc3\xa9.txt"}, texts({"ͼƬ", "café.txt"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decodeArchive(c.names), c.expected);
    }
}

// Once the names that are not UTF-8 decide a code page, every name that reads cleanly in it uses it,
// capitals and a folder whose bytes happen to be UTF-8 too. A name that is UTF-8 text and looks more
// like a name so (a pax writer's UTF-8 path beside binary ones) keeps that text: there the archive's
// one code page does not apply.
TEST(ArchiveNameDecoding, UtfEightNamesBesideLegacyOnesKeepTheirText)
{
    struct Case {
        const char* what;
        std::vector<std::string> names;
        QStringList expected;
    };
    const std::string koi8Capitals = "\xf0\xf2\xe9\xf7\xe5\xf4";  // ПРИВЕТ
    const Case cases[] = {
        {"KOI8-R small letters and capitals", {"\xd0\xd2\xc9\xd7\xc5\xd4", koi8Capitals}, texts({"привет", "ПРИВЕТ"})},
        {"KOI8-R beside UTF-8", {koi8Capitals, "\xd0\xbf\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82"},
         texts({"ПРИВЕТ", "привет"})},
        {"GBK beside UTF-8 Chinese",
         {"\xcd\xbc\xc6\xac/\xba\xcf\xd3\xb0.jpg", "\xd0\xc2\xbd\xa8\xce\xc4\xbc\xfe\xbc\xd0/\xcb\xb5\xc3\xf7.txt",
          "\xe4\xb8\xad\xe6\x96\x87.txt"},
         texts({"图片/合影.jpg", "新建文件夹/说明.txt", "中文.txt"})},
        {"Windows-1252 beside UTF-8", {"Caf\xe9/R\xe9sum\xe9.txt", "caf\xc3\xa9.txt"}, texts({"Café/Résumé.txt", "café.txt"})},
        // The UTF-8 name is rated in its own script, not in the code page's.
        {"Windows-1252 beside UTF-8 Chinese and Russian",
         {"Caf\xe9/R\xe9sum\xe9.txt", "\xe4\xb8\xad\xe6\x96\x87.txt", "\xd0\xbf\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82"},
         texts({"Café/Résumé.txt", "中文.txt", "привет"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decodeArchive(c.names), c.expected);
    }
}

// The lha and cab handlers turn every byte 0x5C into "/", also the second byte of CP932 characters
// ("表" is 0x95 0x5C, "ソ" 0x83 0x5C). Such names read whole again when the archive, so restored, reads
// as CP932; a lead byte before a real separator ("é" of "Café" is one) and names that are all UTF-8
// keep their folders.
TEST(ArchiveNameDecoding, Cp932SecondBytesTurnedIntoSlashesAreRestored)
{
    struct Case {
        const char* what;
        std::vector<std::string> names;
        QStringList expected;
    };
    const std::string folder = "\x95/\x82\xbe\x82\xe6";  // 表だよ as the handler hands it over
    const Case cases[] = {
        {"file in a folder, and a file", {folder + "/\x8a\xbf\x8e\x9a.txt", "\x83/\x83t\x83g.txt"},
         texts({"表だよ/漢字.txt", "ソフト.txt"})},
        {"folder entry", {folder, folder + "/\x8a\xbf\x8e\x9a.txt"}, texts({"表だよ", "表だよ/漢字.txt"})},
        {"Western folder", {"Caf\xe9/menu.txt"}, texts({"Café/menu.txt"})},
        {"Western names", {"Caf\xe9/R\xe9sum\xe9.txt", "Gr\xf6\xdf" "e.txt"}, texts({"Café/Résumé.txt", "Größe.txt"})},
        // "ぁ" is E3 81 81 in UTF-8: 0x81 is a CP932 lead byte.
        {"UTF-8 names", {"\xe3\x81\x81/x.txt", "caf\xc3\xa9.txt"}, texts({"ぁ/x.txt", "café.txt"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decodeArchive(c.names), c.expected);
    }
}

// No code page's reading puts a control character into a name: a name that reads only with one (a
// byte Windows-1252 leaves undefined) stays undecoded while the archive's other names decode, and a
// C1 byte read alone never becomes a C1 control. UTF-8 that spells a C1 control (two bytes, C2 80 to
// C2 9F) is text its writer stored: names that are all UTF-8 read so, the control included, and it
// does not turn the archive's other UTF-8 names into a code page's.
TEST(ArchiveNameDecoding, ControlCharactersOnlyWhereUtf8TextHoldsThem)
{
    struct Case {
        const char* what;
        std::vector<std::string> names;
        QStringList expected;
    };
    const Case cases[] = {
        {"a C1 control alone", {"Caf\xc2\x85.txt"}, {QStringLiteral(u"Caf\u0085.txt")}},
        {"beside UTF-8 names",
         {"caf\xc3\xa9.txt", "a\xc2\x85" "b.txt", "d\xc3\xa9j\xc3\xa0/it\xc3\xa2\xc2\x80\xc2\x99s.txt"},
         {QStringLiteral(u"caf\u00e9.txt"), QStringLiteral(u"a\u0085b.txt"),
          QStringLiteral(u"d\u00e9j\u00e0/it\u00e2\u0080\u0099s.txt")}},
        {"a byte Windows-1252 leaves undefined",
         {"Caf\xe9/R\xe9sum\xe9.txt", "Caf\xe9/Gr\xf6\xdf" "e.txt", "Caf\xe9/x\x81.txt"},
         texts({"Café/Résumé.txt", "Café/Größe.txt", ""})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decodeArchive(c.names), c.expected);
    }
    for (std::uint32_t single = 0x80; single <= 0x9F; ++single) {
        const std::optional<QStringList> decoded = decodeArchive({std::string(1, static_cast<char>(single)) + "abc"});
        if (!decoded)
            continue;
        for (QChar c : decoded->join(QString()))
            EXPECT_FALSE(c.unicode() >= 0x80 && c.unicode() <= 0x9F) << single;
    }
}

TEST(ArchiveNameDecoding, MalformedInputDecodesNothing)
{
    char32_t output[16] = {};
    EXPECT_FALSE(globalDecodeArchiveEntryNames(nullptr, 4, 1, output, 16));
    EXPECT_FALSE(globalDecodeArchiveEntryNames("ab\xe9", 3, 1, output, 16));  // no terminating zero
    EXPECT_FALSE(globalDecodeArchiveEntryNames("a\0b\0", 4, 3, output, 16));  // fewer names than said
    EXPECT_FALSE(globalDecodeArchiveEntryNames("\xb0\xb1\xb2", 4, 1, output, 16));  // no plausible reading
    EXPECT_FALSE(globalDecodeArchiveEntryNames("x\xe9", 3, 1, nullptr, 16));
}

}  // namespace
