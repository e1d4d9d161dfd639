#pragma once

// Self-extracting archives ("-sfx"): a program, the module, followed by the archive. The module
// finds the archive after itself when it runs; Debian's p7zip-full installs the console module
// beside the plug-in.

#include "engine/plugin/plugin_interfaces.h"

#include <cstdint>
#include <string>

namespace brambole::engine {

inline constexpr char kDefaultSfxModule[] = "7zCon.sfx";

// The path of the module named by "-sfx" (`name` empty: the default module). An absolute name
// stands as it is; a relative one is looked for beside the plug-in, then from the current folder,
// as the reference command looks for it. The default module is looked for beside the plug-in only:
// a file of that name in the current folder, which may be anybody's, never becomes the program
// the user hands on. Throws ErrorText ("cannot find specified SFX module", the name or, for the
// default, its path, and the system's reason) when there is none.
std::string findSfxModule(const std::string& name);

// Writes the module's bytes to `out` and returns how many: where the archive begins. Throws
// ErrorText ("cannot open SFX module") when the module cannot be read, SystemError when `out`
// fails.
uint64_t writeSfxModule(const std::string& path, plugin::ISequentialOutStream& out);

}  // namespace brambole::engine
