#pragma once

// The harnesses' private folders: one root per process under $TMPDIR, removed at exit, in which each
// run gets fresh folders.

#include <string>
#include <vector>

namespace brambole::fuzz {

// The process's root folder, made on first use.
const std::string& scratchRoot();

// Removes `path` (absolute) and everything below it without following links; folders the extraction
// left without permissions are opened up first. Aborts when something stays behind.
void removeTree(const std::string& path);

// Makes `path` as a new empty folder (removing what was there).
void freshFolder(const std::string& path);

// The names of the entries of a folder (no "." and ".."), sorted.
std::vector<std::string> folderEntries(const std::string& path);

}  // namespace brambole::fuzz
