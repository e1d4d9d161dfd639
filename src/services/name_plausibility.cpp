#include "services/name_plausibility.h"

#include "services/name_character_scores.h"
#include "services/name_word_scores.h"

#include <QList>

#include <algorithm>
#include <array>
#include <vector>

using namespace NamePlausibility;

namespace {

using namespace StringEncodings;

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
