#include "services/name_plausibility.h"

#include "services/name_common_characters.h"

#include <QChar>
#include <QList>

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace {

using namespace StringEncodings;
using namespace NameCharacters;

// ---------------------------------------------------------------------------------------------------
// The script a reading is rated against.

enum class Script { Chinese, Japanese, Korean, Cyrillic, Western, Other };

// The ideographs of a Chinese or Japanese reading, from the most to the least telling tier.
struct IdeographTiers {
    const CharacterSet* mostFrequent = nullptr;
    const CharacterSet* frequent = nullptr;
    const CharacterSet* common = nullptr;
};

struct Profile {
    Script script;
    IdeographTiers ideographs;
};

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

// ---------------------------------------------------------------------------------------------------
// Characters.

bool inRange(char32_t c, char32_t first, char32_t last)
{
    return c >= first && c <= last;
}

bool isAsciiLetter(char32_t c)
{
    return inRange(c, 'a', 'z') || inRange(c, 'A', 'Z');
}

bool isBasicIdeograph(char32_t c)
{
    return inRange(c, 0x4E00, 0x9FFF);
}

bool isKana(char32_t c)
{
    return inRange(c, 0x3041, 0x30FF);
}

bool isHalfwidthKana(char32_t c)
{
    return inRange(c, 0xFF61, 0xFF9F);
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

bool isLetterLike(char32_t c)
{
    return QChar::isLetter(c) || QChar::isMark(c);
}

// Scripts of the letters that make up a word, for spotting words that mix alphabets.
enum class Alphabet { Latin, Cyrillic, Greek, Arabic, Hebrew, EastAsian, Other };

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

bool isCyrillicVowel(char32_t c)
{
    static constexpr std::u32string_view vowels = U"аеёиоуыэюяіїє";
    return vowels.find(QChar::toLower(c)) != std::u32string_view::npos;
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

bool isLatinVowel(char32_t c)
{
    static constexpr std::u32string_view vowels = U"aeiouyàáâãäåæèéêëìíîïòóôõöøùúûüýœ";
    return vowels.find(QChar::toLower(c)) != std::u32string_view::npos;
}

bool isEastAsian(Script script)
{
    return script == Script::Chinese || script == Script::Japanese || script == Script::Korean;
}

// The rating of one character outside ASCII, on its own.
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

// ---------------------------------------------------------------------------------------------------
// Words: runs of letters, rated for the patterns a real word follows.

double caseScore(const std::vector<char32_t>& word)
{
    double score = 0;
    int uppersBefore = 0;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char32_t c = word[i];
        const bool upper = QChar::isUpper(c);
        const bool lower = QChar::isLower(c);
        if (!upper && !lower) {
            uppersBefore = 0;
            continue;
        }
        if (i > 0 && (c >= 0x80 || word[i - 1] >= 0x80)) {
            const char32_t previous = word[i - 1];
            // A capital after a small letter, or a small letter after two capitals ("ЦРОДОДјю").
            if (upper && QChar::isLower(previous))
                score -= 2.5;
            else if (lower && QChar::isUpper(previous) && uppersBefore >= 2)
                score -= 2.5;
        }
        uppersBefore = upper ? uppersBefore + 1 : 0;
    }
    return score;
}

// `inCapitals`: the name's plain Latin letters are capitals ("ОТЧЕТ.DOC"), so a word in capitals is
// how the name was written.
double cyrillicWordScore(const std::vector<char32_t>& word, bool inCapitals)
{
    int letters = 0;
    int vowels = 0;
    int vowelRun = 0;
    int consonantRun = 0;
    double score = 0;
    for (char32_t c : word) {
        if (alphabetOf(c) != Alphabet::Cyrillic) {
            vowelRun = consonantRun = 0;
            continue;
        }
        ++letters;
        const char32_t lower = QChar::toLower(c);
        // Й follows a vowel; Ь, Ъ and Ы follow a consonant; none of them starts a word.
        const bool afterVowel = vowelRun > 0;
        if ((lower == U'й' && !afterVowel) || ((lower == U'ь' || lower == U'ъ' || lower == U'ы') && afterVowel) ||
            (letters == 1 && (lower == U'ь' || lower == U'ъ' || lower == U'ы')))
            score -= 1.5;
        if (lower == U'ь' || lower == U'ъ' || lower == U'й') {
            vowelRun = consonantRun = 0;
        } else if (isCyrillicVowel(c)) {
            ++vowels;
            consonantRun = 0;
            if (++vowelRun == 3)
                score -= 1.0;
        } else {
            vowelRun = 0;
            if (++consonantRun == 5)
                score -= 1.0;
        }
    }
    // Names in capitals exist but are rarer than names in small letters, while a double-byte name
    // read as Windows-1251 gives capitals for most lead bytes; and Windows-1251 capitals read as
    // KOI8-R small letters, and the reverse, so beside a Latin part in capitals they are no sign.
    if (!inCapitals && letters >= 3 && std::all_of(word.begin(), word.end(), [](char32_t c) { return !QChar::isLower(c); }))
        score -= 0.3 * letters;
    if (letters >= 3 && vowels == 0)
        score -= 2.0;
    else if (letters >= 5 && vowels * 4 < letters)
        score -= 1.5;
    return score;
}

// The accented letters that are words of their own: "à" (French), "è" (Italian), "é" (Portuguese).
bool isOneLetterWord(char32_t c)
{
    return c == U'à' || c == U'è' || c == U'é' || c == U'À';
}

// `amongWords`: the name has Latin words beside this one, separated by spaces.
double westernWordScore(const std::vector<char32_t>& word, bool amongWords)
{
    int asciiLetters = 0;
    int accented = 0;
    int run = 0;
    double score = 0;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char32_t c = word[i];
        if (isAsciiLetter(c)) {
            ++asciiLetters;
            run = 0;
        } else if (alphabetOf(c) == Alphabet::Latin) {
            ++accented;
            // ß follows a vowel ("Straße", "Fuß"), never a consonant.
            if (c == U'ß' && (i == 0 || !isLatinVowel(word[i - 1])))
                score -= 2.0;
            if (++run > 2)
                score -= 1.5;
        } else {
            run = 0;
        }
    }
    // An accented letter among plain ones is what Western names look like; a word of accented
    // letters only is what other scripts read as Western look like.
    if (accented > asciiLetters && asciiLetters > 0)
        score -= 1.0 * (accented - asciiLetters);
    if (accented > 0 && asciiLetters > 0)
        score += 1.0 * std::min(accented, asciiLetters);
    else if (accented >= 2)
        score -= 0.5 * accented;
    else if (accented == 1)
        score += amongWords && isOneLetterWord(word[0]) ? 0.5 : -0.7;  // one byte alone says little
    // Accents at both ends of a plain word ("ôquotedö" for quotes around "quoted").
    if (word.size() >= 4 && !isAsciiLetter(word.front()) && !isAsciiLetter(word.back()) && asciiLetters > accented)
        score -= 1.0;
    return score;
}

// One or two small Latin letters glued to East Asian characters ("人革e" for "Élève"): a double-byte
// reading that swallowed the bytes of a Western word. Names put whole words or capitals there.
double strayLatinScore(const std::vector<char32_t>& word)
{
    double score = 0;
    std::size_t i = 0;
    while (i < word.size()) {
        if (!isAsciiLetter(word[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        bool small = true;
        while (end < word.size() && isAsciiLetter(word[end])) {
            small = small && QChar::isLower(word[end]);
            ++end;
        }
        const bool glued = (i > 0 && isEastAsianCharacter(word[i - 1])) ||
                           (end < word.size() && isEastAsianCharacter(word[end]));
        if (small && end - i <= 2 && glued)
            score -= 1.5;
        i = end;
    }
    return score;
}

double wordScore(const std::vector<char32_t>& word, Script script, bool amongWords, bool inCapitals)
{
    double score = caseScore(word);
    // A change of alphabet inside a word (Latin, Cyrillic, Greek, Arabic, Hebrew; East Asian
    // characters may follow Latin ones, as in "报告abc").
    for (std::size_t i = 1; i < word.size(); ++i) {
        const Alphabet a = alphabetOf(word[i - 1]);
        const Alphabet b = alphabetOf(word[i]);
        if (a != b && a != Alphabet::EastAsian && b != Alphabet::EastAsian)
            score -= 2.0;
    }
    score += strayLatinScore(word);
    if (script == Script::Cyrillic || script == Script::Other)
        score += cyrillicWordScore(word, inCapitals);
    if (script == Script::Western)
        score += westernWordScore(word, amongWords);
    return score;
}

// An ideograph or kana alone between Latin letters ("\x8erger" read as Shift_JIS): East Asian names
// put Latin words beside runs of their own characters, not single characters inside Latin words.
bool isLoneEastAsianInLatin(const QList<uint>& text, qsizetype i)
{
    if (!isEastAsianCharacter(text[i]))
        return false;
    const bool before = i > 0 && isEastAsianCharacter(text[i - 1]);
    const bool after = i + 1 < text.size() && isEastAsianCharacter(text[i + 1]);
    if (before || after)
        return false;
    return (i > 0 && isAsciiLetter(text[i - 1])) || (i + 1 < text.size() && isAsciiLetter(text[i + 1]));
}

// A letter on either side: punctuation there splits a word rather than words.
bool isBetweenLetters(const QList<uint>& text, qsizetype i)
{
    return i > 0 && i + 1 < text.size() && isLetterLike(text[i - 1]) && isLetterLike(text[i + 1]);
}

// Typographic quotes in pairs around words are what Western and Cyrillic names hold; a lone one
// is a byte of some other script read as punctuation.
double quotationScore(const QList<uint>& text, Script script)
{
    if (isEastAsian(script))
        return 0;
    int opening = 0;
    int closing = 0;
    for (uint c : text) {
        if (c == U'“' || c == U'‘' || c == U'«' || c == U'„')
            ++opening;
        else if (c == U'”' || c == U'’' || c == U'»')
            ++closing;
    }
    const int pairs = std::min(opening, closing);
    return 1.0 * pairs - 1.0 * (opening + closing - 2 * pairs);
}

// Whether a word of two or more plain Latin letters stands apart from the rest by a space.
bool hasSpacedLatinWord(const QList<uint>& text)
{
    if (!text.contains(uint(' ')))
        return false;
    int run = 0;
    for (uint c : text) {
        run = isAsciiLetter(c) ? run + 1 : 0;
        if (run >= 2)
            return true;
    }
    return false;
}

// Whether the name has two or more plain Latin letters and all of them are capitals ("ОТЧЕТ.DOC").
bool latinLettersInCapitals(const QList<uint>& text)
{
    int capitals = 0;
    for (uint c : text) {
        if (inRange(c, 'a', 'z'))
            return false;
        capitals += inRange(c, 'A', 'Z') ? 1 : 0;
    }
    return capitals >= 2;
}

// Space between two ideographs: Chinese and Japanese write none, Korean does.
bool isSpaceBetweenIdeographs(const QList<uint>& text, qsizetype i)
{
    if (text[i] != ' ' || i == 0 || i + 1 >= text.size())
        return false;
    return QChar::script(text[i - 1]) == QChar::Script_Han && QChar::script(text[i + 1]) == QChar::Script_Han;
}

// ---------------------------------------------------------------------------------------------------
// Readings.

// Evidence below this is too little to tell readings apart: a single letter-like byte.
constexpr double kLeastEvidence = 1.5;
// ... and evidence below this much per byte above 127 leaves most of the bytes unexplained.
constexpr double kLeastEvidencePerByte = 0.3;
// The detector's reading wins when it comes this close to the best.
constexpr double kDetectorMargin = 0.4;

struct Reading {
    StringEncoding encoding;
    QString text;
    double score;
};

// The code pages archivers of other systems write names in, most common first: a tie goes to the
// earlier one.
const std::array<StringEncoding, 11>& legacyNameEncodings()
{
    static const std::array<StringEncoding, 11> encodings = {fromBaseEncoding(kBaseGB18030),   fromBaseEncoding(kBaseDOSChineseTrad),
            fromBaseEncoding(kBaseShiftJIS),  fromBaseEncoding(kBaseEUCKR),
            eucJP,                            windowsCP1251,
            fromBaseEncoding(kBaseKOI8R),     fromBaseEncoding(kBaseDOSRussian),
            fromBaseEncoding(kBaseDOSLatinUS), windowsCP1252,
            fromBaseEncoding(kBaseDOSLatin1)};
    return encodings;
}

// The detector names some encodings by a standard that an archivers' code page extends: those count
// as the code page, which reads the same bytes the same way and more besides.
StringEncoding archiversFormOf(StringEncoding detected)
{
    if (detected == isoLatin1 || detected == fromBaseEncoding(0x020F))  // ISO-8859-1, ISO-8859-15
        return windowsCP1252;
    if (detected == fromBaseEncoding(kBaseBig5))
        return fromBaseEncoding(kBaseDOSChineseTrad);
    if (detected == fromBaseEncoding(kBaseDOSKorean))
        return fromBaseEncoding(kBaseEUCKR);
    if (detected == fromBaseEncoding(0x0930) || detected == fromBaseEncoding(0x0631))  // EUC-CN, GBK
        return fromBaseEncoding(kBaseGB18030);
    return detected;
}

// EUC-JP is a Unix encoding that archivers hardly ever wrote names in, as are the encodings outside
// their code pages that the detector may name (Greek, Arabic, Mac, ISO Cyrillic): their readings
// need to be clearly better to win.
constexpr double kRareEncodingLean = 1.0;
// EUC-JP shares its byte ranges with GBK and EUC-KR, whose names are far more common.
constexpr double kEucJpLean = 1.5;

std::optional<Reading> readAs(QByteArrayView bytes, StringEncoding encoding)
{
    std::optional<QString> text = globalDecodeText(bytes, encoding);
    if (!text || text->isEmpty())
        return std::nullopt;
    const std::optional<double> score = globalNamePlausibility(*text, encoding);
    if (!score)
        return std::nullopt;
    return Reading{encoding, std::move(*text), encoding == eucJP ? *score - kEucJpLean : *score};
}

}  // namespace

std::optional<double> globalNamePlausibility(const QString& name, StringEncoding encoding)
{
    const Profile profile = profileOf(encoding);
    const QList<uint> text = name.toUcs4();
    const bool amongLatinWords = hasSpacedLatinWord(text);
    const bool inCapitals = latinLettersInCapitals(text);
    double score = 0;
    std::vector<char32_t> word;
    double wordLetters = 0;  // the ratings of the current word's letters
    bool halfwidthKana = false;
    bool ideographsOrKana = false;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const char32_t c = i < text.size() ? text[i] : 0;
        if (i < text.size() && isLetterLike(c)) {
            word.push_back(c);
        } else if (!word.empty()) {
            // Letters in a word whose case breaks the rules are no evidence for their script.
            score += caseScore(word) < 0 ? std::min(wordLetters, 0.0) : wordLetters;
            score += wordScore(word, profile.script, amongLatinWords, inCapitals);
            word.clear();
            wordLetters = 0;
        }
        if (i == text.size())
            break;
        if (isForbidden(c))
            return std::nullopt;
        halfwidthKana = halfwidthKana || isHalfwidthKana(c);
        ideographsOrKana = ideographsOrKana || isKana(c) || QChar::script(c) == QChar::Script_Han;
        if (isSpaceBetweenIdeographs(text, i) && profile.script != Script::Korean)
            score -= 1.5;
        if (c < 0x80)
            continue;
        (isLetterLike(c) ? wordLetters : score) += characterScore(c, profile, isBetweenLetters(text, i));
        if (isLoneEastAsianInLatin(text, i))
            score -= 2.0;
    }
    score += quotationScore(text, profile.script);
    // Half-width katakana belong to old single-byte names; next to kanji or full-width kana they are
    // double-byte text read out of step.
    if (halfwidthKana && ideographsOrKana) {
        for (uint c : text)
            score -= isHalfwidthKana(c) ? 2.0 : 0.0;
    }
    return score;
}

namespace {

// A name that does not read in an encoding at all counts this much against it per byte above 127.
constexpr double kUnreadablePerByte = 2.0;

qsizetype highByteCount(QByteArrayView bytes)
{
    return std::count_if(bytes.begin(), bytes.end(), [](char b) { return static_cast<unsigned char>(b) >= 0x80; });
}

// The rating of all names read in one encoding: the sum of their ratings, less the penalty of those
// that do not read. No value when none of them reads.
std::optional<double> rateNames(const QList<QByteArray>& names, StringEncoding encoding)
{
    double total = 0;
    bool anyRead = false;
    for (const QByteArray& name : names) {
        if (const std::optional<Reading> reading = readAs(name, encoding)) {
            total += reading->score;
            anyRead = true;
        } else {
            total -= kUnreadablePerByte * static_cast<double>(highByteCount(name));
        }
    }
    if (!anyRead)
        return std::nullopt;
    return total;
}

}  // namespace

StringEncoding globalMostPlausibleNamesEncoding(const QList<QByteArray>& names, StringEncoding detected)
{
    qsizetype highBytes = 0;
    for (const QByteArray& name : names)
        highBytes += highByteCount(name);
    const auto plausible = [&](double score) {
        return score >= kLeastEvidence && score >= kLeastEvidencePerByte * static_cast<double>(highBytes);
    };

    detected = archiversFormOf(detected);
    const auto& legacy = legacyNameEncodings();
    const bool archiversCodePage = std::find(legacy.begin(), legacy.end(), detected) != legacy.end();
    std::optional<double> fromDetector;
    if (detected != unknown)
        fromDetector = rateNames(names, detected);
    if (fromDetector && !archiversCodePage)
        *fromDetector -= kRareEncodingLean;
    std::optional<double> best;
    StringEncoding bestEncoding = unknown;
    for (StringEncoding encoding : legacy) {
        const std::optional<double> score = encoding == detected ? fromDetector : rateNames(names, encoding);
        if (score && (!best || *score > *best)) {
            best = score;
            bestEncoding = encoding;
        }
    }
    // The detector's answer is kept when it reads about as well as the best reading; an answer outside
    // the archivers' code pages (a Greek or Mac code page) must read better even after its lean.
    if (fromDetector && plausible(*fromDetector) &&
        (!best || (archiversCodePage ? *fromDetector >= *best - kDetectorMargin : *fromDetector > *best)))
        return detected;
    if (best && plausible(*best))
        return bestEncoding;
    return unknown;
}

std::optional<QString> globalMostPlausibleNameReading(QByteArrayView bytes, StringEncoding detected)
{
    const StringEncoding encoding = globalMostPlausibleNamesEncoding({bytes.toByteArray()}, detected);
    if (encoding == unknown)
        return std::nullopt;
    return globalDecodeText(bytes, encoding);
}
