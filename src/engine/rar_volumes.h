#pragma once

// The names of a RAR volume set, for the second reader of RAR items (rar_items.h).

#include <string>
#include <vector>

namespace brambole::engine {

// The volumes of a RAR set before `volume` by the two naming schemes ("a.part3.rar": part1, part2;
// "a.r01": a.rar, a.r00), when every one of them is there; else none. The plug-in's chain begins
// at the volume chosen, but libarchive reads an item only from its first volume.
std::vector<std::string> earlierRarVolumes(const std::string& volume);

}  // namespace brambole::engine
