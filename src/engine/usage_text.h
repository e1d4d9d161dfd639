#pragma once

namespace brambole::engine {

// The banner and usage text, written for "7z" alone and for the help switch.
extern const char* const kUsageText;

}  // namespace brambole::engine
