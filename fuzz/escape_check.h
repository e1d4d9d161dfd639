#pragma once

// What an extraction must leave true of its destination, checked after every run of the extract
// harness:
// - every symbolic link below it resolves inside it (followed as the system would, through the other
//   links there; a component that does not exist is taken as a plain folder, so a link that would
//   escape once that folder appears counts as escaping); an absolute target counts as outside;
// - no file below it has a name outside it (a hard link count above the names found inside);
// - nothing below it is a device, a pipe or a socket.

#include <string>

namespace brambole::fuzz {

// The first fault found below the folder `destination` (which need not exist), or "" when none.
std::string findEscape(const std::string& destination);

}  // namespace brambole::fuzz
