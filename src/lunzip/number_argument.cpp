/*
 * Reads numeric option text and checks it against limits. parseNumberArgument takes an integer in
 * strtoll's base-0 notation, then at most one multiplier letter with an optional "i" and "B", and
 * scales by 1000 or 1024 once per power with overflow checks. parseDictionarySize first tries a
 * bare 12 to 27 as a power of two and otherwise falls back to parseNumberArgument bounded to 4096
 * to 134217728 bytes.
 */
#include "lunzip/number_argument.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kMinDictionaryBits = 12;
constexpr int kMaxDictionaryBits = 27;

// The power of 1000 or 1024 that a multiplier letter stands for; 0 for none.
int multiplierExponent(char letter)
{
    const char* const letters = "kMGTPEZY";
    // "K" is looked up as "k", so both give exponent 1; "M" gives 2 and "G" gives 3, from the
    // letter's position plus one.
    const char* found = letter == 'K' ? letters : std::strchr(letters, letter);
    // The '\0' test is needed because strchr finds the string's own terminator for '\0'.
    return letter != '\0' && found ? int(found - letters) + 1 : 0;
}

}  // namespace

const char* numberErrorText(NumberError error)
{
    switch (error) {
    case NumberError::none: return "";
    case NumberError::badOrMissing: return "Bad or missing numerical argument.";
    case NumberError::badMultiplier: return "Bad multiplier in numerical argument.";
    case NumberError::outOfLimits: return "Numerical argument out of limits.";
    }
    return "";
}

NumberError parseNumberArgument(std::string_view text, std::int64_t minimum, std::int64_t maximum,
                                std::int64_t& value)
{
    const std::string copy(text);  // strtoll needs the terminator
    char* tail = nullptr;
    errno = 0;
    const long long number = std::strtoll(copy.c_str(), &tail, 0);
    // No digits were read at all, as for "" or "k".
    if (tail == copy.c_str())
        return NumberError::badOrMissing;
    // An overflow is only recorded here, so a bad multiplier after it is still reported as
    // badMultiplier rather than outOfLimits.
    bool overflow = errno == ERANGE;
    long long result = number;
    if (*tail != '\0') {
        const char letter = *tail++;
        // For "64KiB": letter 'K', then 'i' marks binary, then 'B' is skipped, leaving the tail at
        // the terminator.
        const bool binary = *tail == 'i';
        if (binary)
            ++tail;
        if (*tail == 'B')  // "64KiB", "1MB": the unit, as lzip takes it
            ++tail;
        const int exponent = multiplierExponent(letter);
        // "k" is only decimal and "K" only binary, as lzip has them.
        if (exponent == 0 || *tail != '\0' || (letter == 'k' && binary) || (letter == 'K' && !binary))
            return NumberError::badMultiplier;
        const long long factor = binary ? 1024 : 1000;
        // Each power multiplies once, and the bound is checked before multiplying so the result
        // never wraps: "64Ki" gives 64 × 1024 = 65536.
        for (int i = 0; i < exponent && !overflow; ++i) {
            if (result > INT64_MAX / factor || result < INT64_MIN / factor)
                overflow = true;
            else
                result *= factor;
        }
    }
    // Overflow and range both report outOfLimits; `value` is written only on success.
    if (overflow || result < minimum || result > maximum)
        return NumberError::outOfLimits;
    value = result;
    return NumberError::none;
}

NumberError parseDictionarySize(std::string_view text, int& bytes)
{
    const std::string copy(text);
    char* tail = nullptr;
    errno = 0;
    const long bits = std::strtol(copy.c_str(), &tail, 0);
    // The whole text must be the number: "20" gives 1 << 20 = 1048576, while "4096" is outside 12
    // to 27 and is read as bytes below.
    if (tail != copy.c_str() && *tail == '\0' && errno == 0 && bits >= kMinDictionaryBits &&
        bits <= kMaxDictionaryBits) {
        bytes = 1 << bits;
        return NumberError::none;
    }
    std::int64_t value = 0;
    const NumberError error =
        parseNumberArgument(text, std::int64_t(1) << kMinDictionaryBits, std::int64_t(1) << kMaxDictionaryBits, value);
    // On error `bytes` is left unchanged.
    if (error == NumberError::none)
        bytes = int(value);
    return error;
}
