#pragma once

// The common characters of each East Asian character set, in tiers. The national standards order
// their ideographs by frequency: GB 2312 level 1 holds the 3755 most used simplified characters,
// Big5's first block the 5401 most used traditional ones, JIS X 0208 level 1 the 2965 most used
// kanji, KS X 1001 the 2350 Hangul syllables in everyday use. Those blocks are read out of the
// decoders once, so they agree with the readings they rate. They are large, so a character in them
// is weak evidence; the lists of the characters used most (name_frequent_characters.inc) are the
// strong evidence that tells a Korean name from the Chinese reading of its bytes.

#include <bitset>

namespace NameCharacters {

// One flag per character of the Basic Multilingual Plane.
using CharacterSet = std::bitset<0x10000>;

struct CommonCharacters {
    // The standards' common blocks.
    CharacterSet simplified;
    CharacterSet traditional;
    CharacterSet japanese;
    CharacterSet hangul;
    // The characters used most within them; for Chinese, the 500 used most of all apart.
    CharacterSet mostFrequentSimplified;
    CharacterSet mostFrequentTraditional;
    CharacterSet frequentSimplified;
    CharacterSet frequentTraditional;
    CharacterSet frequentJapanese;
    CharacterSet frequentHangul;
};

// The sets, read once, on first use, from any thread.
const CommonCharacters& commonCharacters();

}  // namespace NameCharacters
