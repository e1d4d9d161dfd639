/*
 * Builds the character sets once. Each standard's common block is filled by decoding every
 * two-byte code of it with globalDecodeText. The frequency lists come from the included strings,
 * and the first 500 characters of the Chinese lists form the most-frequent tier. commonCharacters
 * keeps the result in a function-local static, so the first caller builds it and every later
 * caller gets the same object.
 */
#include "services/name_common_characters.h"

#include "services/text_encoding.h"

#include <QByteArrayView>
#include <QString>

#include <optional>
#include <string_view>

namespace NameCharacters {

namespace {

using namespace StringEncodings;

#include "services/name_frequent_characters.inc"

// substr keeps the whole list when it is shorter than this.
constexpr std::size_t kMostFrequentCount = 500;

// Each UTF-16 code unit sets the flag at its own value, which always fits the 0x10000 flags.
void addCharacters(CharacterSet& set, std::u16string_view characters)
{
    for (char16_t c : characters)
        set.set(c);
}

// Inclusive byte ranges: {0xB0, 0xD7, 0xA1, 0xFE} covers 40 lead bytes times 94 trail bytes, 3760
// codes.
struct CodeBlock {
    unsigned char firstLead;
    unsigned char lastLead;
    unsigned char firstTrail;
    unsigned char lastTrail;
};

// Adds every character that the two-byte codes of `block` decode to, one code at a time so that an
// unassigned code leaves out only itself.
void addBlock(CharacterSet& set, StringEncoding encoding, CodeBlock block)
{
    for (int lead = block.firstLead; lead <= block.lastLead; ++lead) {
        for (int trail = block.firstTrail; trail <= block.lastTrail; ++trail) {
            const char code[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            const std::optional<QString> text = globalDecodeText(QByteArrayView(code, 2), encoding);
            // Only a result of exactly one UTF-16 unit is kept; no result or a longer one leaves
            // this code out.
            if (text && text->size() == 1)
                set.set(text->at(0).unicode());
        }
    }
}

CommonCharacters readCommonCharacters()
{
    CommonCharacters common;
    addBlock(common.simplified, fromBaseEncoding(kBaseGB18030), {0xB0, 0xD7, 0xA1, 0xFE});
    // Big5 trail bytes run in two ranges that skip 0x7F to 0xA0. Leads 0xA4 to 0xC5 give 34 × (63
    // + 94) = 5338 codes, and the lead 0xC6 with its low trail range adds 63, 5401 in all.
    addBlock(common.traditional, fromBaseEncoding(kBaseBig5), {0xA4, 0xC5, 0x40, 0x7E});
    addBlock(common.traditional, fromBaseEncoding(kBaseBig5), {0xA4, 0xC5, 0xA1, 0xFE});
    addBlock(common.traditional, fromBaseEncoding(kBaseBig5), {0xC6, 0xC6, 0x40, 0x7E});
    addBlock(common.japanese, eucJP, {0xB0, 0xCF, 0xA1, 0xFE});
    addBlock(common.hangul, fromBaseEncoding(kBaseEUCKR), {0xB0, 0xC8, 0xA1, 0xFE});
    addCharacters(common.mostFrequentSimplified, kFrequentSimplified.substr(0, kMostFrequentCount));
    addCharacters(common.mostFrequentTraditional, kFrequentTraditional.substr(0, kMostFrequentCount));
    addCharacters(common.frequentSimplified, kFrequentSimplified);
    addCharacters(common.frequentTraditional, kFrequentTraditional);
    addCharacters(common.frequentJapanese, kFrequentKanji);
    addCharacters(common.frequentHangul, kFrequentHangul);
    return common;
}

}  // namespace

const CommonCharacters& commonCharacters()
{
    // A local static is initialised once even when several threads call first at the same time;
    // they wait for the one that builds it.
    static const CommonCharacters common = readCommonCharacters();
    return common;
}

}  // namespace NameCharacters
