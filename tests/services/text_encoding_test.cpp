/*
 * Tests the charset layer for archive entry names and text files. It covers globalDecodeEntryName,
 * the hook the zip engine calls to turn raw name bytes into 0-terminated char32_t units; the
 * detectors that guess a StringEncoding from bytes or a file; globalDecodeText, which decodes
 * bytes strictly in a given encoding; the name-to-encoding table; and the C-style glue that writes
 * a charset name into a caller's buffer and logs lines. Shared tables of names and sentences, each
 * with its expected UTF-8 text, drive both the entry-name and the text-file tests. Small helpers
 * decode through the hook and write files into scratch folders.
 */
#include "services/charset_detect.h"
#include "services/entry_name_decoder.h"
#include "services/name_plausibility.h"
#include "services/text_encoding.h"

#include "engine/zip_engine.h"

#include "support/test_env.h"

#include <QFile>
#include <QStringDecoder>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The decoder is installed into the engine's hook as it is.
static_assert(std::is_same_v<decltype(&globalDecodeEntryName), ZipAutoConvertStringCallback>);

// The output size as the int32_t the hook's signature takes, for tests that hand over the whole
// buffer.
constexpr std::int32_t kUnits = static_cast<std::int32_t>(kEntryNameOutputUnits);

// Groups table rows by the answer a detector must give. detectedAs turns a family into the
// encodings that count as right for it.
enum class Family { GB18030, Big5, ShiftJIS, EUCJP, Korean, CP1251, KOI8R, CP866, Latin, UTF8 };

struct NameCase {
    const char* encoding;
    // Raw bytes, 0-terminated: their length always comes from strlen, so no row may contain a zero
    // byte.
    const char* bytes;
    const char* text;  // UTF-8
    // Which detector answers are accepted for this row. UTF8 rows are only decoded and never
    // detected.
    Family family;
};

// Names and sentences as archives and text files from other systems hold them. The bytes were made
// with Python's codecs, independently of the decoders under test.
const NameCase kNames[] = {
    {"gbk", "\xd0\xc2\xbd\xa8\xce\xc4\xbc\xfe\xbc\xd0/\xcb\xb5\xc3\xf7.txt", "新建文件夹/说明.txt", Family::GB18030},
    {"gbk", "\xd6\xd0\xce\xc4\xc3\xfb\xb3\xc6\xb2\xe2\xca\xd4\xce\xc4\xbc\xfe.txt", "中文名称测试文件.txt", Family::GB18030},
    {"gbk", "\xd5\xe2\xca\xc7\xd2\xbb\xb8\xf6\xd3\xc3\xd3\xda\xb2\xe2\xca\xd4\xb1\xe0\xc2\xeb\xbc\xec\xb2\xe2\xb5\xc4\xd6\xd0\xce\xc4\xbe\xe4\xd7\xd3\xa3\xac\xc4\xda\xc8\xdd\xd7\xe3\xb9\xbb\xb3\xa4\xa1\xa3", "这是一个用于测试编码检测的中文句子，内容足够长。", Family::GB18030},
    {"gb18030", "\xd0\xc2\xbd\xa8\xce\xc4\xbc\xfe\xbc\xd0/\xcb\xb5\xc3\xf7\x95" "4\xb2" "5.txt", "新建文件夹/说明𠮷.txt", Family::GB18030},
    {"gb18030", "\xd5\xe2\xca\xc7\xd2\xbb\xb8\xf6\xd3\xc3\xd3\xda\xb2\xe2\xca\xd4\xb1\xe0\xc2\xeb\xbc\xec\xb2\xe2\xb5\xc4\xd6\xd0\xce\xc4\xbe\xe4\xd7\xd3\xa3\xac\xb0\xfc\xba\xac\xc0\xa9\xd5\xb9\xd7\xd6\xb7\xfb\x95" "4\xb2" "5\xba\xcd\xfe\x9f\xa1\xa3", "这是一个用于测试编码检测的中文句子，包含扩展字符𠮷和䶮。", Family::GB18030},
    {"big5", "\xb7s\xbcW\xb8\xea\xae\xc6\xa7\xa8/\xbb\xa1\xa9\xfa\xa4\xe5\xa5\xf3.txt", "新增資料夾/說明文件.txt", Family::Big5},
    {"big5", "\xb3o\xacO\xa4@\xad\xd3\xa5\xce\xa8\xd3\xb4\xfa\xb8\xd5\xbds\xbdX\xb0\xbb\xb4\xfa\xaa\xba\xc1" "c\xc5\xe9\xa4\xa4\xa4\xe5\xa5y\xa4l\xa1" "A\xa4\xba\xae" "e\xb0\xf7\xaa\xf8\xa1" "C", "這是一個用來測試編碼偵測的繁體中文句子，內容夠長。", Family::Big5},
    {"shift_jis", "\x90V\x82\xb5\x82\xa2\x83t\x83H\x83\x8b\x83_/\x90\xe0\x96\xbe\x8f\x91.txt", "新しいフォルダ/説明書.txt", Family::ShiftJIS},
    {"shift_jis", "\x82\xb1\x82\xea\x82\xcd\x95\xb6\x8e\x9a\x83R\x81[\x83h\x8c\x9f\x8fo\x82\xf0\x83" "e\x83X\x83g\x82\xb7\x82\xe9\x82\xbd\x82\xdf\x82\xcc\x93\xfa\x96{\x8c\xea\x82\xcc\x95\xb6\x8f\xcd\x82\xc5\x82\xb7\x81" "B", "これは文字コード検出をテストするための日本語の文章です。", Family::ShiftJIS},
    {"euc_jp", "\xbf\xb7\xa4\xb7\xa4\xa4\xa5\xd5\xa5\xa9\xa5\xeb\xa5\xc0/\xc0\xe2\xcc\xc0\xbd\xf1.txt", "新しいフォルダ/説明書.txt", Family::EUCJP},
    {"euc_jp", "\xa4\xb3\xa4\xec\xa4\xcf\xca\xb8\xbb\xfa\xa5\xb3\xa1\xbc\xa5\xc9\xb8\xa1\xbd\xd0\xa4\xf2\xa5\xc6\xa5\xb9\xa5\xc8\xa4\xb9\xa4\xeb\xa4\xbf\xa4\xe1\xa4\xce\xc6\xfc\xcb\xdc\xb8\xec\xa4\xce\xca\xb8\xbe\xcf\xa4\xc7\xa4\xb9\xa1\xa3", "これは文字コード検出をテストするための日本語の文章です。", Family::EUCJP},
    {"euc_kr", "\xbb\xf5 \xc6\xfa\xb4\xf5/\xbc\xb3\xb8\xed\xbc\xad.txt", "새 폴더/설명서.txt", Family::Korean},
    {"euc_kr", "\xc0\xcc\xb0\xcd\xc0\xba \xc0\xce\xc4\xda\xb5\xf9 \xb0\xa8\xc1\xf6\xb8\xa6 \xbd\xc3\xc7\xe8\xc7\xcf\xb1\xe2 \xc0\xa7\xc7\xd1 \xc7\xd1\xb1\xb9\xbe\xee \xb9\xae\xc0\xe5\xc0\xd4\xb4\xcf\xb4\xd9.", "이것은 인코딩 감지를 시험하기 위한 한국어 문장입니다.", Family::Korean},
    {"cp1251", "\xcd\xee\xe2\xe0\xff \xef\xe0\xef\xea\xe0/\xce\xf2\xf7\xb8\xf2.txt", "Новая папка/Отчёт.txt", Family::CP1251},
    {"cp1251", "\xdd\xf2\xee \xf0\xf3\xf1\xf1\xea\xee\xe5 \xef\xf0\xe5\xe4\xeb\xee\xe6\xe5\xed\xe8\xe5 \xe4\xeb\xff \xef\xf0\xee\xe2\xe5\xf0\xea\xe8 \xee\xef\xf0\xe5\xe4\xe5\xeb\xe5\xed\xe8\xff \xea\xee\xe4\xe8\xf0\xee\xe2\xea\xe8.", "Это русское предложение для проверки определения кодировки.", Family::CP1251},
    {"koi8_r", "\xe4\xcf\xcb\xd5\xcd\xc5\xce\xd4.txt", "Документ.txt", Family::KOI8R},
    {"koi8_r", "\xfc\xd4\xcf \xd2\xd5\xd3\xd3\xcb\xcf\xc5 \xd0\xd2\xc5\xc4\xcc\xcf\xd6\xc5\xce\xc9\xc5 \xc4\xcc\xd1 \xd0\xd2\xcf\xd7\xc5\xd2\xcb\xc9 \xcf\xd0\xd2\xc5\xc4\xc5\xcc\xc5\xce\xc9\xd1 \xcb\xcf\xc4\xc9\xd2\xcf\xd7\xcb\xc9.", "Это русское предложение для проверки определения кодировки.", Family::KOI8R},
    {"cp866", "\x8d\xae\xa2\xa0\xef \xaf\xa0\xaf\xaa\xa0/\x8e\xe2\xe7\xf1\xe2.txt", "Новая папка/Отчёт.txt", Family::CP866},
    {"cp866", "\x9d\xe2\xae \xe0\xe3\xe1\xe1\xaa\xae\xa5 \xaf\xe0\xa5\xa4\xab\xae\xa6\xa5\xad\xa8\xa5 \xa4\xab\xef \xaf\xe0\xae\xa2\xa5\xe0\xaa\xa8 \xae\xaf\xe0\xa5\xa4\xa5\xab\xa5\xad\xa8\xef \xaa\xae\xa4\xa8\xe0\xae\xa2\xaa\xa8.", "Это русское предложение для проверки определения кодировки.", Family::CP866},
    {"cp1252", "Gr\xf6\xdf" "e.txt", "Größe.txt", Family::Latin},
    {"cp1252", "D\xe9j\xe0 vu \xe0 la fran\xe7" "aise.txt", "Déjà vu à la française.txt", Family::Latin},
    {"cp1252", "Caf\xe9 \x93quoted\x94 \x97 test.txt", "Café “quoted” — test.txt", Family::Latin},
    {"cp1252", "Die Stra\xdf" "e f\xfchrt \xfc" "ber die Br\xfc" "cke zum Flu\xdf, wo die K\xfche grasen.", "Die Straße führt über die Brücke zum Fluß, wo die Kühe grasen.", Family::Latin},
    {"utf-8", "\xe6\x96\xb0\xe5\xbb\xba\xe6\x96\x87\xe4\xbb\xb6\xe5\xa4\xb9/\xe8\xaf\xb4\xe6\x98\x8e.txt", "新建文件夹/说明.txt", Family::UTF8},
    {"utf-8", "Caf\xc3\xa9.txt", "Café.txt", Family::UTF8},
    {"utf-8", "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82", "Привет", Family::UTF8},
    // A C1 control that UTF-8 spells is text its writer stored ("’" read as Latin-1, written as UTF-8).
    {"utf-8", "it\xc3\xa2\xc2\x80\xc2\x99s.txt", "it\u00e2\u0080\u0099s.txt", Family::UTF8},
};

// Checks a detector's answer against a family. Most families accept exactly one encoding, either a
// named constant or fromBaseEncoding of a base value.
bool detectedAs(Family family, StringEncoding encoding)
{
    using namespace StringEncodings;
    switch (family) {
    case Family::GB18030: return encoding == fromBaseEncoding(kBaseGB18030);
    case Family::Big5: return encoding == fromBaseEncoding(kBaseBig5);
    case Family::ShiftJIS: return encoding == fromBaseEncoding(kBaseShiftJIS);
    case Family::EUCJP: return encoding == eucJP;
    // Either Korean base encoding is accepted for EUC-KR bytes.
    case Family::Korean:
        return encoding == fromBaseEncoding(kBaseEUCKR) || encoding == fromBaseEncoding(kBaseDOSKorean);
    case Family::CP1251: return encoding == windowsCP1251;
    case Family::KOI8R: return encoding == fromBaseEncoding(kBaseKOI8R);
    case Family::CP866: return encoding == fromBaseEncoding(kBaseDOSRussian);
    // Latin and UTF8 land here and accept any answer, so those rows are judged by their decoded
    // text alone.
    default: return true;
    }
}

// Calls the hook the way the engine does, with a buffer of units char32_t, then turns the units up
// to the first 0 into a QString. Returns nullopt when the hook returns false.
std::optional<QString> decodeName(const char* bytes, std::size_t units = kEntryNameOutputUnits)
{
    // Zero-filled, so the scan below stops at the end of what the hook wrote.
    std::vector<char32_t> out(units, 0);
    // strlen gives the byte count, so a zero byte ends the input here. The full buffer size is the
    // hook's output limit.
    if (!globalDecodeEntryName(bytes, static_cast<std::int32_t>(std::strlen(bytes)), out.data(), static_cast<std::int32_t>(out.size())))
        return std::nullopt;
    std::vector<char32_t> scalars;
    // Copies units up to the first 0, or all of them if there is none. For example, {U'C', U'a',
    // 0, 0} yields "Ca".
    for (char32_t u : out) {
        if (u == 0)
            break;
        scalars.push_back(u);
    }
    return QString::fromUcs4(scalars.data(), static_cast<qsizetype>(scalars.size()));
}

// Writes bytes to dir/name and returns the path. The QFile closes when it goes out of scope, so
// the bytes are on disk before the caller uses the path. A failed open is a test failure, but the
// path is still returned.
std::string writeFile(const std::string& dir, const std::string& name, const QByteArray& bytes)
{
    const std::string path = dir + "/" + name;
    QFile file(QString::fromStdString(path));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// Every row must decode through the hook to exactly its text. Rows in a legacy family must also be
// detected in that family by the compact detector.
TEST(EntryNameDecoding, LegacyNamesAndSentencesDecodeToTheirText)
{
    for (const NameCase& c : kNames) {
        SCOPED_TRACE(std::string(c.encoding) + " " + c.text);
        const QString expected = QString::fromUtf8(c.text);
        const std::optional<QString> decoded = decodeName(c.bytes);
        // ASSERT ends the test at the first refused row, before the optional is dereferenced.
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, expected);
        if (c.family != Family::UTF8) {
            // The compact detector gets the same bytes and length as the hook did.
            EXPECT_TRUE(detectedAs(c.family, globalDetectTextCharsetEncodingUseCompact(
                                                 c.bytes, static_cast<std::int32_t>(std::strlen(c.bytes)))));
        }
    }
}

// Short names, as most archive entries are: too little text for the detector alone (Debian's uchardet
// reads GBK "测试" as Windows-1256 and KOI8-R "Отчёт.txt" as ISO-8859-7), so the decoder weighs how
// plausible each reading is as a name. Bytes made with Python's codecs.
struct ShortName {
    const char* encoding;
    const char* bytes;
    const char* text;  // UTF-8
};

// Each entry must decode to exactly its text. Bytes that are just as plausible in two encodings
// belong in kAmbiguousShortNames instead.
const ShortName kShortNames[] = {
    {"gbk", "\xd6\xd0\xce\xc4\xce\xc4\xbc\xfe.txt", "中文文件.txt"},
    {"gbk", "\xb2\xe2\xca\xd4", "测试"},
    {"gbk", "\xd0\xc2\xbd\xa8\xce\xc4\xbc\xfe\xbc\xd0", "新建文件夹"},
    {"gbk", "\xb1\xa8\xb8\xe6" "2024.docx", "报告2024.docx"},
    {"gbk", "\xd5\xd5\xc6\xac", "照片"},
    {"gbk", "\xcb\xb5\xc3\xf7.txt", "说明.txt"},
    {"gbk", "\xce\xd2\xb5\xc4\xce\xc4\xb5\xb5", "我的文档"},
    {"gbk", "\xd0\xc2\xbd\xa8\xce\xc4\xbc\xfe\xbc\xd0/\xcb\xb5\xc3\xf7.txt", "新建文件夹/说明.txt"},
    {"big5", "\xc1" "c\xc5\xe9\xa4\xa4\xa4\xe5.txt", "繁體中文.txt"},
    {"big5", "\xb3\xf8\xa7i\xae\xd1.txt", "報告書.txt"},
    {"big5", "\xb7s\xbcW\xb8\xea\xae\xc6\xa7\xa8", "新增資料夾"},
    {"big5", "\xc1" "c\xc5\xe9\xa4\xa4\xa4\xe5", "繁體中文"},
    {"cp932", "\x93\xfa\x96{\x8c\xea\x82\xcc\x83t\x83@\x83" "C\x83\x8b.txt", "日本語のファイル.txt"},
    {"cp932", "\x83" "e\x83X\x83g", "テスト"},
    {"cp932", "\x90V\x82\xb5\x82\xa2\x83t\x83H\x83\x8b\x83_\x81[", "新しいフォルダー"},
    {"cp932", "\x8e\xca\x90^", "写真"},
    {"cp932", "\x90\xe0\x96\xbe\x8f\x91.txt", "説明書.txt"},
    {"euc_jp", "\xc6\xfc\xcb\xdc\xb8\xec\xa4\xce\xa5\xd5\xa5\xa1\xa5\xa4\xa5\xeb.txt", "日本語のファイル.txt"},
    {"euc_jp", "\xbf\xb7\xa4\xb7\xa4\xa4\xa5\xd5\xa5\xa9\xa5\xeb\xa5\xc0\xa1\xbc", "新しいフォルダー"},
    {"cp949", "\xc7\xd1\xb1\xb9\xbe\xee \xc6\xc4\xc0\xcf.txt", "한국어 파일.txt"},
    {"cp949", "\xbb\xf5 \xc6\xfa\xb4\xf5", "새 폴더"},
    {"cp949", "\xb9\xae\xbc\xad", "문서"},
    {"cp949", "\xbb\xe7\xc1\xf8.jpg", "사진.jpg"},
    {"cp949", "\xb0\xa1\xc1\xb7", "가족"},
    {"cp1251", "\xcf\xf0\xe8\xe2\xe5\xf2 \xec\xe8\xf0.txt", "Привет мир.txt"},
    {"cp1251", "\xcd\xee\xe2\xe0\xff \xef\xe0\xef\xea\xe0", "Новая папка"},
    {"cp1251", "\xce\xf2\xf7\xb8\xf2.txt", "Отчёт.txt"},
    {"cp1251", "\xc4\xee\xea\xf3\xec\xe5\xed\xf2\xfb", "Документы"},
    {"cp1251", "\xd4\xee\xf2\xee.jpg", "Фото.jpg"},
    {"koi8_r", "\xee\xcf\xd7\xc1\xd1 \xd0\xc1\xd0\xcb\xc1", "Новая папка"},
    {"koi8_r", "\xef\xd4\xde\xa3\xd4.txt", "Отчёт.txt"},
    {"koi8_r", "\xf0\xd2\xc9\xd7\xc5\xd4 \xcd\xc9\xd2.txt", "Привет мир.txt"},
    {"cp866", "\x84\xae\xaa\xe3\xac\xa5\xad\xe2.txt", "Документ.txt"},
    {"cp866", "\x8d\xae\xa2\xa0\xef \xaf\xa0\xaf\xaa\xa0", "Новая папка"},
    {"cp437", "R\x82sum\x82.txt", "Résumé.txt"},
    {"cp437", "\x8erger.txt", "Ärger.txt"},
    {"cp437", "Gr\x94\xe1" "e.txt", "Größe.txt"},
    {"cp437", "Se\xa4or.txt", "Señor.txt"},
    {"cp850", "\xa5" "and\xa3.txt", "Ñandú.txt"},
    {"cp1252", "caf\xe9.txt", "café.txt"},
    {"cp1252", "D\xe9j\xe0 vu.txt", "Déjà vu.txt"},
    {"cp1252", "Stra\xdf" "e.txt", "Straße.txt"},
    {"cp1252", "\xd6sterreich.pdf", "Österreich.pdf"},
    {"cp1252", "Voyage \xe0 Paris", "Voyage à Paris"},
    {"cp437", "Voyage \x85 Paris", "Voyage à Paris"},
    {"cp1252", "M\xe1laga.jpg", "Málaga.jpg"},
    {"cp1251", "\xc4\xce\xca\xd3\xcc\xc5\xcd\xd2.DOC", "ДОКУМЕНТ.DOC"},
    {"cp1251", "\xd4\xee\xed", "Фон"},
    {"koi8_r", "\xe4\xd2\xd5\xda\xd8\xd1", "Друзья"},
    {"big5", "\xc0\xa3\xc1Y\xc0\xc9", "壓縮檔"},
    {"cp932", "\x8eq\x8b\x9f", "子供"},
    // Names in capitals, as DOS wrote them: Windows-1251 capitals are KOI8-R small letters and the
    // reverse, and the Latin part in capitals tells which; East Asian names keep their reading.
    {"cp1251", "\xcf\xd0\xc8\xc2\xc5\xd2.TXT", "ПРИВЕТ.TXT"},
    {"cp1251", "\xce\xd2\xd7\xc5\xd2.DOC", "ОТЧЕТ.DOC"},
    {"cp1251", "\xd4\xce\xd2\xce.JPG", "ФОТО.JPG"},
    {"cp1251", "\xcf\xc8\xd1\xdc\xcc\xce.TXT", "ПИСЬМО.TXT"},
    {"koi8_r", "\xf0\xf2\xe9\xf7\xe5\xf4.TXT", "ПРИВЕТ.TXT"},
    {"koi8_r", "\xe6\xef\xf4\xef.JPG", "ФОТО.JPG"},
    {"gbk", "\xcb\xb5\xc3\xf7.DOC", "说明.DOC"},
    {"big5", "\xb3\xf8\xa7i\xae\xd1.DOC", "報告書.DOC"},
    {"cp932", "\x8e\xca\x90^.JPG", "写真.JPG"},
    {"cp949", "\xbb\xe7\xc1\xf8.JPG", "사진.JPG"},
};

// Two ideographs whose bytes are frequent characters in two sets: Big5 "測試" is GBK "代刚". Nothing
// in two characters tells them apart, so the more common archive encoding, GBK, wins unless the
// detector recognises the other one.
const ShortName kAmbiguousShortNames[] = {
    {"big5", "\xb4\xfa\xb8\xd5", "測試"},
};

// Short names must decode exactly. Ambiguous ones pass with either their written text or what the
// same bytes give when decoded as GB 18030.
TEST(EntryNameDecoding, ShortLegacyNamesReadAsWritten)
{
    for (const ShortName& c : kShortNames) {
        SCOPED_TRACE(std::string(c.encoding) + " " + c.text);
        // Comparing the optional with a QString fails for nullopt, so a refused name counts as a
        // wrong reading.
        EXPECT_EQ(decodeName(c.bytes), QString::fromUtf8(c.text));
    }
    const StringEncoding gb18030 = StringEncodings::fromBaseEncoding(StringEncodings::kBaseGB18030);
    for (const ShortName& c : kAmbiguousShortNames) {
        SCOPED_TRACE(std::string(c.encoding) + " " + c.text);
        const std::optional<QString> decoded = decodeName(c.bytes);
        ASSERT_TRUE(decoded.has_value());
        // The second test compares two optionals. If GB 18030 decoding failed, its nullopt never
        // equals the present result, and only the written text can pass.
        EXPECT_TRUE(*decoded == QString::fromUtf8(c.text) || decoded == globalDecodeText(QByteArrayView(c.bytes), gb18030))
            << decoded->toStdString();
    }
}

// A refused name is the hook returning false, which decodeName turns into nullopt.
TEST(EntryNameDecoding, UndecidableNamesAreLeftToTheEngine)
{
    // One letter-like byte reads as a letter in half the code pages (é, й, И, щ); bytes that read as
    // box drawing, symbols or broken sequences in every code page look like no name at all.
    const char* names[] = {"\xe9", "\xc4", "\xe9.txt", "\xb0\xb1\xb2", "\xb0\xb1\xb2.txt"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(decodeName(name), std::nullopt);
    }
}

// A reading is rated in the script of its code page: evidence for one script counts against the others.
TEST(EntryNameDecoding, ReadingsAreRatedInTheirOwnScript)
{
    // Scores are optional doubles: nullopt rules a reading out, and a number ranks it against
    // others or against fixed limits.
    const StringEncoding gb18030 = StringEncodings::fromBaseEncoding(StringEncodings::kBaseGB18030);
    // Control and private-use characters rule a reading out.
    EXPECT_EQ(globalNamePlausibility(QStringLiteral("a\u0001b"), gb18030), std::nullopt);
    EXPECT_EQ(globalNamePlausibility(QStringLiteral("a\ue000b"), gb18030), std::nullopt);
    // Common ideographs count for Chinese, and against Cyrillic and Western readings.
    const QString chinese = QString::fromUtf8("中文文件.txt");
    // The limits are fixed: a fitting reading scores above 6, and a reading in the wrong script
    // scores below 0.
    EXPECT_GT(globalNamePlausibility(chinese, gb18030), 6.0);
    EXPECT_LT(globalNamePlausibility(chinese, StringEncodings::windowsCP1251), 0.0);
    EXPECT_LT(globalNamePlausibility(chinese, StringEncodings::windowsCP1252), 0.0);
    // Box drawing and a capital after small letters count against any reading.
    EXPECT_LT(globalNamePlausibility(QString::fromUtf8("жпнднд╪Ч.txt"), StringEncodings::fromBaseEncoding(StringEncodings::kBaseKOI8R)),
              1.0);
    // The same letters with different case: the reading that has a capital after small letters
    // must score below the correctly cased word.
    EXPECT_LT(globalNamePlausibility(QString::fromUtf8("оПЧБС"), StringEncodings::windowsCP1251),
              globalNamePlausibility(QString::fromUtf8("Новая"), StringEncodings::windowsCP1251));
    // Greek letters next to Latin ones ("ISO-8859-7" for a KOI8-R name) are not a name.
    EXPECT_LT(globalNamePlausibility(QString::fromUtf8("Ξtxt"), StringEncodings::windowsCP1253), 0.0);
}

// Writes each legacy row to its own file. The file detector must find an encoding in the row's
// family, and decoding the bytes in that encoding must give the row's text. The index keeps file
// names unique, since the encoding names repeat.
TEST(TextFileEncoding, FilesOfTheSameBytesAreDetectedAndDecoded)
{
    const std::string dir = brambole::test::makeScratchDir("encodings");
    int index = 0;
    for (const NameCase& c : kNames) {
        if (c.family == Family::UTF8)
            continue;
        SCOPED_TRACE(std::string(c.encoding) + " " + c.text);
        const QByteArray bytes(c.bytes);
        const std::string path = writeFile(dir, "text" + std::to_string(index++) + ".txt", bytes);
        const StringEncoding encoding = globalDetectTextCharsetEncodingUseUcharset(QString::fromStdString(path));
        // ASSERT so that a file left undetected does not go on to be decoded in unknown.
        ASSERT_NE(encoding, StringEncodings::unknown);
        EXPECT_TRUE(detectedAs(c.family, encoding));
        EXPECT_EQ(globalDecodeText(bytes, encoding), QString::fromUtf8(c.text));
    }
}

// The table ignores case but nothing else. Spellings that differ by a hyphen, an underscore or a
// leading space, and other alias names, all map to unknown, as does the empty string. The bare
// numbers are the table's values for encodings that have no named constant.
TEST(TextFileEncoding, CharsetNamesMapByTheTableOnly)
{
    using namespace StringEncodings;
    struct Case {
        const char* name;
        StringEncoding expected;
    };
    const Case cases[] = {
        {"UTF-8", utf8},
        {"utf-8", utf8},
        {"uTf-8", utf8},
        {"utf8", unknown},
        {" utf-8", unknown},
        {"utf_8", unknown},
        {"", unknown},
        {"GB18030", 0x80000632u},
        {"Shift_JIS", 0x80000A01u},
        {"shift-jis", unknown},
        {"BIG5_HKSCS", 0x80000A06u},
        {"BIG5-HKSCS", unknown},
        {"ascii", ascii},
        {"US-ASCII", unknown},
        {"windows-1252", windowsCP1252},
        {"windows-1251", windowsCP1251},
        {"euc-jp", eucJP},
        {"iso-2022-jp", iso2022JP},
        {"utf-16be", 0x90000100u},
        {"utf-32le", 0x9C000100u},
        {"mac-cyrillic", 0x80000007u},
        {"hz_gb_2312", 0x80000A05u},
        {"hz-gb-2312", unknown},
        {"uhc", 0x80000422u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(globalGetCharsetEncoding(QString::fromLatin1(c.name)), c.expected);
    }
    // The IANA lookup is a separate path. It knows "us-ascii", which the table above does not, and
    // answers invalid rather than unknown for a name such as "binary" or an empty one.
    EXPECT_EQ(globalGetIanaCharsetEncoding(QStringLiteral("us-ascii")), ascii);
    EXPECT_EQ(globalGetIanaCharsetEncoding(QStringLiteral("binary")), invalid);
    EXPECT_EQ(globalGetIanaCharsetEncoding(QString()), invalid);
}

// A null pointer, a zero or negative length, an empty path and a missing file all give unknown.
// Decoding in unknown, or in a value the table does not hold, gives nullopt rather than text.
TEST(TextFileEncoding, MissingInputsAnswerUnknown)
{
    const char bytes[] = "\xd6\xd0\xce\xc4";
    EXPECT_EQ(globalDetectTextCharsetEncodingUseCompact(nullptr, 4), StringEncodings::unknown);
    EXPECT_EQ(globalDetectTextCharsetEncodingUseCompact(bytes, 0), StringEncodings::unknown);
    EXPECT_EQ(globalDetectTextCharsetEncodingUseCompact(bytes, -1), StringEncodings::unknown);
    EXPECT_EQ(globalDetectTextCharsetEncodingUseUcharset(QString()), StringEncodings::unknown);
    const std::string dir = brambole::test::makeScratchDir("missing");
    EXPECT_EQ(globalDetectTextCharsetEncodingUseUcharset(QString::fromStdString(dir + "/nothing.txt")),
              StringEncodings::unknown);
    EXPECT_FALSE(globalDecodeText(QByteArrayView("abc"), StringEncodings::unknown).has_value());
    EXPECT_FALSE(globalDecodeText(QByteArrayView("abc"), 0x80001234u).has_value());
}

// A directory and a FIFO must be turned away without blocking. Both glue entries return 0,
// uchardet writes an empty name, and so the typed detector answers unknown.
TEST(TextFileEncoding, FoldersAndFifosNeverHangTheReader)
{
    const std::string dir = brambole::test::makeScratchDir("special");
    const std::string fifo = dir + "/pipe";
    // A named pipe: opening it for reading would wait for a writer that never comes.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {dir, fifo}) {
        SCOPED_TRACE(path);
        // Filled first, so the empty-string check proves the glue cleared the buffer.
        char name[128] = "untouched";
        EXPECT_EQ(uchardet_DetectFile(path.c_str(), name, sizeof name), 0);
        EXPECT_STREQ(name, "");
        EXPECT_EQ(globalDetectTextCharsetEncodingUseUcharset(QString::fromStdString(path)),
                  StringEncodings::unknown);
        // The compact entry also returns 0 for both. Its buffer is not checked here.
        EXPECT_EQ(CompactEncode_DetectFile(path.c_str(), name, sizeof name), 0);
    }
}

// The glue returns 0 on input that never ends. The typed detector must give exactly what the table
// maps the glue's name to, so both read the same bounded prefix.
TEST(TextFileEncoding, EndlessSourcesAreReadOnlyUpToTheCap)
{
    // /dev/zero never ends: only the cap stops the reading.
    char name[128] = "untouched";
    EXPECT_EQ(uchardet_DetectFile("/dev/zero", name, sizeof name), 0);
    EXPECT_EQ(globalDetectTextCharsetEncodingUseUcharset(QStringLiteral("/dev/zero")),
              globalGetCharsetEncoding(QString::fromLatin1(name)));
    // The compact entry also stops at the cap and returns 0.
    EXPECT_EQ(CompactEncode_DetectFile("/dev/zero", name, sizeof name), 0);
}

// Every failure returns 1 and leaves the caller's buffer as it was: a missing file, zero length, a
// null pointer, and a name longer than the buffer.
TEST(TextFileEncoding, GlueKeepsTheCallersBufferOnFailure)
{
    const std::string dir = brambole::test::makeScratchDir("glue");
    char name[128] = "kept";
    // A missing file fails with 1, and "kept" is still there.
    EXPECT_EQ(uchardet_DetectFile((dir + "/absent").c_str(), name, sizeof name), 1);
    EXPECT_STREQ(name, "kept");
    // Zero length and a null pointer are refused before any detection.
    EXPECT_EQ(uchardet_DetectData("abc", 0, name, sizeof name), 1);
    EXPECT_EQ(uchardet_DetectData(nullptr, 3, name, sizeof name), 1);
    EXPECT_STREQ(name, "kept");

    // A name that would not fit is not cut: the buffer keeps what it had.
    char small[4] = "abc";
    // Takes the last Windows-1251 row longer than 40 bytes, a sentence rather than a name. A
    // 4-byte buffer holds at most three characters plus the terminator, which the detected name is
    // expected to exceed.
    const char* sentence = nullptr;
    for (const NameCase& c : kNames) {
        if (c.family == Family::CP1251 && std::strlen(c.bytes) > 40)
            sentence = c.bytes;
    }
    ASSERT_NE(sentence, nullptr);
    // Return 1 with "abc" intact shows that nothing was written, not even a cut-down name.
    EXPECT_EQ(uchardet_DetectData(sentence, static_cast<std::int32_t>(std::strlen(sentence)), small, sizeof small), 1);
    EXPECT_STREQ(small, "abc");

    // An empty file: the file was read, nothing found, the compact entry leaves the buffer alone.
    const std::string empty = writeFile(dir, "empty.txt", QByteArray());
    EXPECT_EQ(CompactEncode_DetectFile(empty.c_str(), name, sizeof name), 0);
    EXPECT_STREQ(name, "kept");
    // The uchardet entry, by contrast, clears the buffer to an empty string for the same empty
    // file.
    EXPECT_EQ(uchardet_DetectFile(empty.c_str(), name, sizeof name), 0);
    EXPECT_STREQ(name, "");
}

// What the glue writes: the charset it found on standard output, a file it cannot open on standard error;
// nothing for a call that found nothing, and nothing at all once its lines are turned off.
TEST(TextFileEncoding, GlueWritesItsLines)
{
    // The file holds the same sentence as the buffer rows, so file and buffer calls see equal
    // bytes. The "absent" path is never created.
    const std::string dir = brambole::test::makeScratchDir("glue-lines");
    const char* sentence = nullptr;
    for (const NameCase& c : kNames) {
        if (c.family == Family::CP1251 && std::strlen(c.bytes) > 40)
            sentence = c.bytes;
    }
    ASSERT_NE(sentence, nullptr);
    const auto len = static_cast<std::int32_t>(std::strlen(sentence));
    const std::string text = writeFile(dir, "text.txt", QByteArray(sentence));
    const std::string absent = dir + "/absent";

    // Runs the call with standard output and error in files; gives back its result, buffer and lines.
    struct Written {
        int result;
        std::string name, out, err;
    };
    // Points descriptors 1 and 2 at files for one call. Stdio is flushed first, so earlier output
    // stays out of the files. The FILE streams are closed right after dup2, because the duplicated
    // descriptors keep the files open. After the call, stdio is flushed again so buffered lines
    // reach the files before the saved descriptors come back.
    const auto written = [&dir](const std::function<int(char*)>& call) {
        const std::string outPath = dir + "/out", errPath = dir + "/err";
        std::fflush(stdout);
        std::fflush(stderr);
        // Copies of the real stdout and stderr, put back after the call and then closed.
        const int savedOut = ::dup(1), savedErr = ::dup(2);
        FILE* out = std::fopen(outPath.c_str(), "w");
        FILE* err = std::fopen(errPath.c_str(), "w");
        ::dup2(::fileno(out), 1);
        ::dup2(::fileno(err), 2);
        std::fclose(out);
        std::fclose(err);
        // Zeroed, so a call that writes nothing yields an empty name.
        char name[128] = {};
        const int result = call(name);
        std::fflush(stdout);
        std::fflush(stderr);
        ::dup2(savedOut, 1);
        ::dup2(savedErr, 2);
        ::close(savedOut);
        ::close(savedErr);
        // "<missing>" marks a file that could not be read, and it never equals an expected line.
        const auto read = [](const std::string& path) {
            QFile f(QString::fromStdString(path));
            return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<missing>");
        };
        return Written{result, name, read(outPath), read(errPath)};
    };

    struct Case {
        const char* call;
        std::function<int(char*)> run;
        std::string outLine;  // "%s" stands for the name found
        std::string errLine;
    };
    // Each row runs one glue entry on the sentence, the text file or the absent path. Error lines
    // quote the path, and both uchardet buffer variants print the same "uchardet_DetectData:"
    // prefix.
    const Case cases[] = {
        {"uchardet_DetectFile", [&](char* name) { return uchardet_DetectFile(text.c_str(), name, 128); },
         "uchardet_DetectFile:" + text + " - %s\n", ""},
        {"uchardet_DetectFile, no file", [&](char* name) { return uchardet_DetectFile(absent.c_str(), name, 128); },
         "", "uchardet: error opening the test file \"" + absent + "\"\n"},
        {"uchardet_DetectData", [&](char* name) { return uchardet_DetectData(sentence, len, name, 128); },
         "uchardet_DetectData: %s\n", ""},
        {"uchardet_DetectDataEx", [&](char* name) { return uchardet_DetectDataEx(sentence, len, name, 128); },
         "uchardet_DetectData: %s\n", ""},
        {"uchardet_DetectData, no bytes", [&](char* name) { return uchardet_DetectData(sentence, 0, name, 128); }, "",
         ""},
        {"CompactEncode_DetectData", [&](char* name) { return CompactEncode_DetectData(sentence, len, name, 128); },
         "CompactEncode_DetectData: %s\n", ""},
        {"CompactEncode_DetectFile, no file",
         [&](char* name) { return CompactEncode_DetectFile(absent.c_str(), name, 128); }, "",
         "uchardet: error opening the test file \"" + absent + "\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        const Written w = written(c.run);
        // The rows without an output line are the failing ones, so the expected return is derived
        // from outLine: 0 when there is a line, 1 when there is none.
        EXPECT_EQ(w.result, c.outLine.empty() ? 1 : 0);
        std::string outLine = c.outLine;
        // The name the call wrote replaces "%s" in the expected line, after a check that it is not
        // empty.
        if (const auto at = outLine.find("%s"); at != std::string::npos) {
            EXPECT_FALSE(w.name.empty());
            outLine.replace(at, 2, w.name);
        }
        // Output and error must match exactly, so any extra line on either stream fails the row.
        EXPECT_EQ(w.out, outLine);
        EXPECT_EQ(w.err, c.errLine);
    }
    // The buffer variant of the uchardet glue and its twin find the same, a Cyrillic code page.
    const std::string found = written(cases[2].run).name;
    EXPECT_EQ(globalGetCharsetEncoding(QString::fromStdString(found)),
              globalGetCharsetEncoding(QStringLiteral("windows-1251")));
    EXPECT_EQ(written(cases[3].run).name, found);

    // cases[5] is the compact buffer call, which printed a line in the loop above. With the log
    // set to null it still returns 0 but prints nothing. The log is pointed back at stdout
    // straight after the call.
    setCharsetDetectLog(nullptr);
    const Written silent = written(cases[5].run);
    setCharsetDetectLog(stdout);
    EXPECT_EQ(silent.result, 0);
    EXPECT_EQ(silent.out, "");
}

// Each "é" is two UTF-8 bytes but one scalar, so 511 copies make 511 scalars plus the 0 unit,
// which is 512 units.
TEST(EntryNameDecoding, OutputLimitsAndMissingInput)
{
    // 511 scalars and the 0 unit fill the engine's 512 units exactly; one more is refused untouched.
    std::string fits;
    for (int i = 0; i < 511; ++i)
        fits += "\xc3\xa9";
    // Filled with 7, so units the hook did not touch are visible. After the refused call, out[0]
    // still holding 7 (U'\a') shows that nothing was written.
    std::vector<char32_t> out(kEntryNameOutputUnits, 7);
    ASSERT_TRUE(globalDecodeEntryName(fits.c_str(), static_cast<std::int32_t>(fits.size()), out.data(), kUnits));
    EXPECT_EQ(out[510], U'\u00e9');
    // The terminator lands in the last unit, index 511.
    EXPECT_EQ(out[511], U'\0');

    const std::string tooLong = fits + "\xc3\xa9";
    std::fill(out.begin(), out.end(), 7);
    // 512 scalars would need 513 units, one more than the buffer has.
    EXPECT_FALSE(globalDecodeEntryName(tooLong.c_str(), static_cast<std::int32_t>(tooLong.size()), out.data(), kUnits));
    EXPECT_EQ(out[0], U'\a');

    // A null input, a zero or negative length, and a null output buffer are all refused.
    EXPECT_FALSE(globalDecodeEntryName(nullptr, 3, out.data(), kUnits));
    EXPECT_FALSE(globalDecodeEntryName("\xc3\xa9", 0, out.data(), kUnits));
    EXPECT_FALSE(globalDecodeEntryName("\xc3\xa9", -2, out.data(), kUnits));
    EXPECT_FALSE(globalDecodeEntryName("\xc3\xa9", 2, nullptr, 512));
}

TEST(EntryNameDecoding, DecodedNamesAreComposed)
{
    // A decomposed e + combining acute accent, as some systems store names, becomes one scalar.
    EXPECT_EQ(decodeName("Cafe\xcc\x81.txt"), QString::fromUtf8("Caf\xc3\xa9.txt"));
    // The count given by the engine bounds the bytes read; a NUL inside ends the name.
    std::vector<char32_t> out(kEntryNameOutputUnits, 0);
    // With a count of 2, only the first "é" is read: out[0] holds it and out[1] is 0.
    ASSERT_TRUE(globalDecodeEntryName("\xc3\xa9\xc3\xa9", 2, out.data(), kUnits));
    EXPECT_EQ(out[1], U'\0');
}

// An ASSERT failure inside the loop ends the test, so the names after the first one the table
// lacks go unchecked.
TEST(TextFileEncoding, EveryTableEncodingDecodes)
{
    // Each byte-oriented encoding of the table opens (in iconv or, failing that, in QStringDecoder) and
    // reads plain letters as themselves.
    const char* names[] = {"big5", "BIG5_HKSCS", "big5-cp950", "gb18030", "utf-8", "euc-jp", "euc-tw", "euc-cn",
                           "euc-kr", "iso-8859-1", "iso-8859-2", "iso-8859-3", "iso-8859-4", "iso-8859-5",
                           "iso-8859-6", "iso-8859-7", "iso-8859-8", "iso-8859-9", "iso-8859-10", "iso-8859-13",
                           "iso-8859-15", "iso-8859-16", "iso-2022-jp", "iso-2022-kr", "iso_2022_cn",
                           "windows-1250", "windows-1251", "windows-1252", "windows-1253", "windows-1255",
                           "windows-1256", "windows-1257", "windows-1258", "ibm852", "ibm855", "ibm866",
                           "mac-cyrillic", "mac-centraleurope", "ascii", "shift_jis", "koi8-r", "tis-620",
                           "viscii", "hz_gb_2312", "uhc"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const StringEncoding encoding = globalGetCharsetEncoding(QString::fromLatin1(name));
        ASSERT_NE(encoding, StringEncodings::unknown);
        // Plain ASCII letters must read as themselves whichever decoder ends up handling the
        // encoding.
        EXPECT_EQ(globalDecodeText(QByteArrayView("abcd"), encoding), QStringLiteral("abcd"));
    }
    // Two-byte forms read their own byte order.
    EXPECT_EQ(globalDecodeText(QByteArrayView("a\0b\0", 4), globalGetCharsetEncoding(QStringLiteral("utf-16le"))),
              QStringLiteral("ab"));
    EXPECT_EQ(globalDecodeText(QByteArrayView("\0a\0b", 4), globalGetCharsetEncoding(QStringLiteral("utf-16be"))),
              QStringLiteral("ab"));
    // iconv has no HZ: the QStringDecoder fallback reads it ("~{" ... "~}" around GB 2312 codes).
    EXPECT_EQ(globalDecodeText(QByteArrayView("~{VPND~}"), globalGetCharsetEncoding(QStringLiteral("hz_gb_2312"))),
              QString::fromUtf8("\xe4\xb8\xad\xe6\x96\x87"));
    // Bytes iconv leaves undefined in Windows-1252 (0x81) fall back to QStringDecoder's reading.
    EXPECT_TRUE(globalDecodeText(QByteArrayView("a\x81" "b"), StringEncodings::windowsCP1252).has_value());
}

// Malformed input yields nullopt rather than text with replacement characters.
TEST(TextFileEncoding, DecodingIsStrict)
{
    // GBK bytes cut in the middle of a character are not valid GB 18030.
    EXPECT_FALSE(globalDecodeText(QByteArrayView("\xd6\xd0\xce", 3),
                                  StringEncodings::fromBaseEncoding(StringEncodings::kBaseGB18030))
                     .has_value());
    // 0xFF, 0xFE and 0xFD never occur in well-formed UTF-8, so the whole buffer is rejected.
    EXPECT_FALSE(globalDecodeText(QByteArrayView("\xff\xfe\xfd", 3), StringEncodings::utf8).has_value());
    // Windows code page 932 reads 0x5C and 0x7E as backslash and tilde, as Windows wrote them.
    EXPECT_EQ(globalDecodeText(QByteArrayView("a~b\\c"), StringEncodings::fromBaseEncoding(StringEncodings::kBaseShiftJIS)),
              QStringLiteral("a~b\\c"));
}

}  // namespace
