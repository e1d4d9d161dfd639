#include "services/name_character_scores.h"

#include <string_view>

namespace NamePlausibility {

using namespace StringEncodings;
using namespace NameCharacters;

Profile profileOf(StringEncoding encoding)
{
    const CommonCharacters& common = commonCharacters();
    const std::uint32_t base = encoding & 0x7FFFFFFFu;
    if (encoding == eucJP || encoding == iso2022JP || encoding == fromBaseEncoding(kBaseShiftJIS))
        return {Script::Japanese, {&common.frequentJapanese, &common.frequentJapanese, &common.japanese}};
    if (encoding == windowsCP1251)
        return {Script::Cyrillic, {}};
    if (encoding == windowsCP1252 || encoding == windowsCP1250 || encoding == isoLatin1 || encoding == isoLatin2 ||
        encoding == ascii)
        return {Script::Western, {}};
    if (encoding < 0x80000000u)
        return {Script::Other, {}};
    switch (base) {
    case kBaseGB18030:
    case 0x0930:  // EUC-CN
    case 0x0631:  // GBK
    case 0x0A05:  // HZ
    case 0x0830:  // ISO-2022-CN
        return {Script::Chinese, {&common.mostFrequentSimplified, &common.frequentSimplified, &common.simplified}};
    case kBaseBig5:
    case kBaseBig5HKSCS:
    case kBaseDOSChineseTrad:
    case 0x0931:  // EUC-TW
        return {Script::Chinese, {&common.mostFrequentTraditional, &common.frequentTraditional, &common.traditional}};
    case kBaseEUCKR:
    case kBaseDOSKorean:
    case 0x0840:  // ISO-2022-KR
        return {Script::Korean, {}};
    case kBaseKOI8R:
    case kBaseDOSRussian:
    case 0x0205:  // ISO-8859-5
    case 0x0413:  // DOS 855
    case 0x0007:  // Mac Cyrillic
        return {Script::Cyrillic, {}};
    case kBaseDOSLatinUS:
    case kBaseDOSLatin1:
    case 0x0412:  // DOS 852
    case 0x001D:  // Mac Central European
    case 0x0203:
    case 0x0204:
    case 0x0209:
    case 0x020A:
    case 0x020D:
    case 0x020F:
    case 0x0210:  // ISO-8859-3, 4, 9, 10, 13, 15, 16
    case 0x0507:
    case 0x0508:  // Windows-1257, 1258
        return {Script::Western, {}};
    default:
        return {Script::Other, {}};
    }
}

namespace {

bool isBasicIdeograph(char32_t c)
{
    return inRange(c, 0x4E00, 0x9FFF);
}

bool isHangulSyllable(char32_t c)
{
    return inRange(c, 0xAC00, 0xD7A3);
}

// Punctuation and forms of East Asian text: ideographic space, brackets and marks, full-width ASCII.
bool isEastAsianPunctuation(char32_t c)
{
    return inRange(c, 0x3000, 0x303F) || inRange(c, 0xFF01, 0xFF60) || inRange(c, 0xFFE0, 0xFFE6);
}

// Russian letters by how often they occur in text, as evidence against a random byte: the most used
// letters count for about one point, the rarest count against. Letters of the other languages of the
// Cyrillic code pages (Ukrainian, Belarusian, Serbian, Macedonian) count a little.
double cyrillicLetterWeight(char32_t c)
{
    struct Weight {
        char32_t letter;
        double weight;
    };
    static constexpr Weight weights[] = {
        {U'о', 1.15}, {U'е', 1.0},  {U'а', 1.0},  {U'и', 0.95}, {U'н', 0.9},  {U'т', 0.9},   {U'с', 0.8},
        {U'р', 0.7},  {U'в', 0.7},  {U'л', 0.7},  {U'к', 0.55}, {U'м', 0.55}, {U'д', 0.5},   {U'п', 0.45},
        {U'у', 0.45}, {U'я', 0.3},  {U'ы', 0.25}, {U'ь', 0.2},  {U'г', 0.2},  {U'з', 0.2},   {U'б', 0.2},
        {U'ч', 0.1},  {U'й', 0.05}, {U'ё', 0.3},  {U'х', -0.05}, {U'ж', -0.1}, {U'ш', -0.2}, {U'ю', -0.3},
        {U'ц', -0.4}, {U'щ', -0.5}, {U'э', -0.6}, {U'ф', -0.6}, {U'ъ', -1.0},
    };
    // Any letter of the alphabet, rather than a sign, is already a little evidence.
    constexpr double kLetter = 0.25;
    const char32_t lower = QChar::toLower(c);
    for (const Weight& w : weights) {
        if (w.letter == lower)
            return kLetter + w.weight;
    }
    static constexpr std::u32string_view ukrainian = U"іїєґў";
    if (ukrainian.find(lower) != std::u32string_view::npos)
        return 0.2;
    return inRange(lower, 0x0450, 0x045F) ? -0.3 : -1.0;
}

// Accented letters of Western European languages first; letters of the Central European code pages
// next; those that Western names hardly ever hold (Icelandic, the letters Windows-1252 adds) last.
double latinLetterWeight(char32_t c)
{
    static constexpr std::u32string_view frequent = U"àáâãäçèéêíñóöúüß";
    static constexpr std::u32string_view western = U"åæëìîïòôõøùûýœ";
    static constexpr std::u32string_view rare = U"ðþÿƒ";
    const char32_t lower = QChar::toLower(c);
    if (frequent.find(lower) != std::u32string_view::npos)
        return 1.0;
    if (western.find(lower) != std::u32string_view::npos)
        return 0.7;
    if (rare.find(lower) != std::u32string_view::npos || c == U'Ÿ')
        return 0.3;
    if (lower == U'š' || lower == U'ž')
        return 0.5;
    return inRange(c, 0x0100, 0x017F) ? 0.7 : 0.1;
}

}  // namespace

Alphabet alphabetOf(char32_t c)
{
    if (c < 0x80)
        return Alphabet::Latin;
    switch (QChar::script(c)) {
    case QChar::Script_Latin: return Alphabet::Latin;
    case QChar::Script_Cyrillic: return Alphabet::Cyrillic;
    case QChar::Script_Greek: return Alphabet::Greek;
    case QChar::Script_Arabic: return Alphabet::Arabic;
    case QChar::Script_Hebrew: return Alphabet::Hebrew;
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Hangul:
    case QChar::Script_Bopomofo: return Alphabet::EastAsian;
    default: return isKana(c) || isHalfwidthKana(c) ? Alphabet::EastAsian : Alphabet::Other;
    }
}

bool isEastAsianCharacter(char32_t c)
{
    return c >= 0x80 && alphabetOf(c) == Alphabet::EastAsian;
}

bool isCyrillicVowel(char32_t c)
{
    static constexpr std::u32string_view vowels = U"аеёиоуыэюяіїє";
    return vowels.find(QChar::toLower(c)) != std::u32string_view::npos;
}

bool isLatinVowel(char32_t c)
{
    static constexpr std::u32string_view vowels = U"aeiouyàáâãäåæèéêëìíîïòóôõöøùúûüýœ";
    return vowels.find(QChar::toLower(c)) != std::u32string_view::npos;
}

bool isEastAsian(Script script)
{
    return script == Script::Chinese || script == Script::Japanese || script == Script::Korean;
}

double characterScore(char32_t c, const Profile& profile, bool betweenLetters)
{
    const Script script = profile.script;
    const bool eastAsian = isEastAsian(script);

    if (QChar::script(c) == QChar::Script_Han || isBasicIdeograph(c)) {
        if (!eastAsian)
            return -1.5;
        if (c >= 0x10000 || !isBasicIdeograph(c))
            return -1.0;
        // A common character of the reading's own set is weak evidence (the sets are large); one
        // of those used most is strong evidence.
        const IdeographTiers& tiers = profile.ideographs;
        if (tiers.mostFrequent && tiers.mostFrequent->test(c))
            return 2.0;
        if (tiers.frequent && tiers.frequent->test(c))
            return 1.5;
        if (tiers.common && tiers.common->test(c))
            return 0.8;
        return 0.2;
    }
    if (isKana(c)) {
        if (script == Script::Japanese)
            return 2.0;
        return script == Script::Chinese ? -1.0 : -2.0;
    }
    if (isHalfwidthKana(c))
        return script == Script::Japanese ? 0.3 : -2.0;
    if (isHangulSyllable(c)) {
        if (script != Script::Korean)
            return -2.0;
        if (commonCharacters().frequentHangul.test(c))
            return 2.0;
        return commonCharacters().hangul.test(c) ? 0.6 : -0.5;
    }
    if (isEastAsianPunctuation(c))
        return eastAsian ? 1.0 : -1.5;
    if (inRange(c, 0x2500, 0x25FF))  // box drawing, blocks, geometric shapes
        return -3.0;

    if (QChar::isLetter(c)) {
        switch (alphabetOf(c)) {
        case Alphabet::Cyrillic:
            if (script == Script::Cyrillic)
                return cyrillicLetterWeight(c);
            return script == Script::Other ? 0.6 : -1.5;
        case Alphabet::Latin:
            if (script == Script::Western)
                return latinLetterWeight(c);
            return script == Script::Other ? 0.6 : -1.5;
        case Alphabet::EastAsian:  // Hangul jamo, Bopomofo
            return eastAsian ? -0.5 : -2.0;
        default:
            return script == Script::Other ? 0.6 : -1.5;
        }
    }
    if (QChar::isMark(c))
        return -1.5;
    switch (QChar::category(c)) {
    case QChar::Separator_Space:
        return -1.5;
    case QChar::Symbol_Currency:
        if (betweenLetters)
            return -1.5;
        return (c == U'€' || c == U'£' || c == U'¥') ? 0.0 : -0.5;
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
        // Dashes and quotes stand between words, not inside them.
        return betweenLetters || eastAsian ? -1.5 : 0.0;
    case QChar::Punctuation_Other:
    case QChar::Punctuation_Connector:
        return betweenLetters ? -1.5 : -1.0;
    case QChar::Other_Format:  // soft hyphen, direction and zero-width marks
        return -2.0;
    default:  // symbols, superscripts, fractions
        return -1.5;
    }
}

bool isForbidden(char32_t c)
{
    if (c < 0x20 || c == 0x7F || c == 0xFFFD)
        return true;
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Other_Surrogate:
        return true;
    default:
        return false;
    }
}

}  // namespace NamePlausibility
