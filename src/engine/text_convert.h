#pragma once

// UTF-8 and the plug-in's wide (UTF-32) text. Linux names are bytes: nothing here normalises.

#include <string>
#include <string_view>

namespace brambole::engine {

// UTF-8 to wide text; a text that is not valid UTF-8 is taken byte by byte (one unit per byte).
std::wstring utf8ToWide(std::string_view text);

// Wide text to UTF-8; units that are no Unicode scalar value become U+FFFD.
std::string wideToUtf8(std::wstring_view text);
void appendUtf8(std::string& out, char32_t codePoint);

// ASCII lower case, for format names and switches.
std::string asciiLower(std::string_view text);
bool equalsIgnoreAsciiCase(std::string_view a, std::string_view b);

}  // namespace brambole::engine
