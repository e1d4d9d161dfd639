#pragma once

// Compares byte strings by their size and first difference, so that a failure on megabytes of data
// prints one line, not the data. Takes std::string, QByteArray and string literals alike.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

namespace brambole::test {

template <class Bytes>
std::string_view bytesOf(const Bytes& bytes)
{
    return std::string_view(bytes.data(), std::size_t(bytes.size()));
}

inline std::string_view bytesOf(const char* text)
{
    return text;
}

// At most 32 bytes from the start of `bytes`, unprintable ones escaped.
inline std::string shownBytes(std::string_view bytes)
{
    std::string shown;
    for (const unsigned char c : bytes.substr(0, 32)) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            shown += char(c);
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            shown += escaped;
        }
    }
    return shown + (bytes.size() > 32 ? "..." : "");
}

template <class Actual, class Expected>
testing::AssertionResult sameBytes(const Actual& actualBytes, const Expected& expectedBytes)
{
    const std::string_view actual = bytesOf(actualBytes);
    const std::string_view expected = bytesOf(expectedBytes);
    if (actual == expected)
        return testing::AssertionSuccess();
    const std::size_t common = std::min(actual.size(), expected.size());
    const auto at = std::size_t(std::mismatch(actual.begin(), actual.begin() + std::ptrdiff_t(common), expected.begin()).first
                                - actual.begin());
    return testing::AssertionFailure() << actual.size() << " bytes where " << expected.size()
                                       << " were expected; from byte " << at << ": \"" << shownBytes(actual.substr(at))
                                       << "\" where \"" << shownBytes(expected.substr(at)) << "\" was expected";
}

}  // namespace brambole::test
