#pragma once

// The rating of single characters of a name's reading, and the character classes that the rating of
// words shares. Internal to the name rating (services/name_plausibility.h is its interface).

#include "services/name_common_characters.h"
#include "services/text_encoding.h"

#include <QChar>

namespace NamePlausibility {

// ---------------------------------------------------------------------------------------------------
// The script a reading is rated against.

enum class Script { Chinese, Japanese, Korean, Cyrillic, Western, Other };

// The ideographs of a Chinese or Japanese reading, from the most to the least telling tier.
struct IdeographTiers {
    const NameCharacters::CharacterSet* mostFrequent = nullptr;
    const NameCharacters::CharacterSet* frequent = nullptr;
    const NameCharacters::CharacterSet* common = nullptr;
};

struct Profile {
    Script script;
    IdeographTiers ideographs;
};

Profile profileOf(StringEncoding encoding);

// ---------------------------------------------------------------------------------------------------
// Character classes.

inline bool inRange(char32_t c, char32_t first, char32_t last)
{
    return c >= first && c <= last;
}

inline bool isAsciiLetter(char32_t c)
{
    return inRange(c, 'a', 'z') || inRange(c, 'A', 'Z');
}

inline bool isKana(char32_t c)
{
    return inRange(c, 0x3041, 0x30FF);
}

inline bool isHalfwidthKana(char32_t c)
{
    return inRange(c, 0xFF61, 0xFF9F);
}

inline bool isLetterLike(char32_t c)
{
    return QChar::isLetter(c) || QChar::isMark(c);
}

// Scripts of the letters that make up a word, for spotting words that mix alphabets.
enum class Alphabet { Latin, Cyrillic, Greek, Arabic, Hebrew, EastAsian, Other };

Alphabet alphabetOf(char32_t c);

bool isEastAsianCharacter(char32_t c);

bool isCyrillicVowel(char32_t c);

bool isLatinVowel(char32_t c);

bool isEastAsian(Script script);

// ---------------------------------------------------------------------------------------------------
// Ratings.

// The rating of one character outside ASCII, on its own.
double characterScore(char32_t c, const Profile& profile, bool betweenLetters);

// A character no name holds: a control character, a private-use, unassigned or surrogate code point,
// a replacement character.
bool isForbidden(char32_t c);

}  // namespace NamePlausibility
