#pragma once

// What follows the key of a switch, read as the front end reads it: sizes, -m properties, -t types,
// the names of -i, -x, -ai and -ax, code pages, -slp and -u. Internal to the parser (command_line.cpp).

#include "engine/command_line.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brambole::engine::switches {

bool parseSize(std::string_view text, uint64_t& size);
uint64_t parseVolumeSize(std::string_view text, std::string_view whole);
MethodProperty parseMethodProperty(std::string_view text);
std::vector<std::string> splitTypes(std::string_view text);
void parseFilterNames(const std::string& postfix, std::vector<NameItem>& to, bool literal, NameMark mark,
                      uint32_t codePage);
bool parseUInt32(std::string_view text, uint32_t& value);
uint32_t parseCharset(const std::string& text, bool byteOnly);
void checkLargePages(const std::string& text);
void parseUpdateSwitch(CommandOptions& options, const std::string& text, const UpdateActionSet& defaults);

}  // namespace brambole::engine::switches
