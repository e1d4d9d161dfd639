#include "services/name_word_scores.h"

#include <algorithm>
#include <string_view>

namespace NamePlausibility {

namespace {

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

}  // namespace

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

bool isBetweenLetters(const QList<uint>& text, qsizetype i)
{
    return i > 0 && i + 1 < text.size() && isLetterLike(text[i - 1]) && isLetterLike(text[i + 1]);
}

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

bool isSpaceBetweenIdeographs(const QList<uint>& text, qsizetype i)
{
    if (text[i] != ' ' || i == 0 || i + 1 >= text.size())
        return false;
    return QChar::script(text[i - 1]) == QChar::Script_Han && QChar::script(text[i + 1]) == QChar::Script_Han;
}

}  // namespace NamePlausibility
