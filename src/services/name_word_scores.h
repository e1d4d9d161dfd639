#pragma once

// Words: runs of letters, rated for the patterns a real word follows, and the traits of a whole name
// that the rating of its words and characters weighs. Internal to the name rating
// (services/name_plausibility.h is its interface).

#include "services/name_character_scores.h"

#include <QList>

#include <vector>

namespace NamePlausibility {

// How much the case of the letters of `word` breaks the rules: a capital after a small letter, or a
// small letter after two capitals, where a letter outside ASCII takes part.
double caseScore(const std::vector<char32_t>& word);

// The rating of `word` in `script`, beyond the ratings of its characters: case, alphabets mixed,
// stray Latin letters, and the patterns of Russian and Western words. `amongWords`: the name has
// Latin words apart by spaces; `inCapitals`: its plain Latin letters are capitals.
double wordScore(const std::vector<char32_t>& word, Script script, bool amongWords, bool inCapitals);

// An ideograph or kana alone between Latin letters ("\x8erger" read as Shift_JIS): East Asian names
// put Latin words beside runs of their own characters, not single characters inside Latin words.
bool isLoneEastAsianInLatin(const QList<uint>& text, qsizetype i);

// A letter on either side: punctuation there splits a word rather than words.
bool isBetweenLetters(const QList<uint>& text, qsizetype i);

// Typographic quotes in pairs around words are what Western and Cyrillic names hold; a lone one
// is a byte of some other script read as punctuation.
double quotationScore(const QList<uint>& text, Script script);

// Whether a word of two or more plain Latin letters stands apart from the rest by a space.
bool hasSpacedLatinWord(const QList<uint>& text);

// Whether the name has two or more plain Latin letters and all of them are capitals ("ОТЧЕТ.DOC").
bool latinLettersInCapitals(const QList<uint>& text);

// Space between two ideographs: Chinese and Japanese write none, Korean does.
bool isSpaceBetweenIdeographs(const QList<uint>& text, qsizetype i);

}  // namespace NamePlausibility
