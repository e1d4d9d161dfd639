#pragma once

// A walk over everything below a folder, at any depth, by descriptors: hostile archives nest folders
// deeper than the stack or the descriptor limit allows, and a folder renamed during the walk must not
// be followed by name.

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace posix {

// The names in the folder open as dirFd ("." and ".." left out); 0 or the read error. The folder is
// read through a descriptor of its own, closed before the answer, so dirFd's reading position stays.
int listNames(int dirFd, std::vector<std::string>& names);

// One entry of the folder open as dirFd: 0 or an errno. To go into the entry, put a descriptor of it,
// opened as a folder, in *folder (it is -1 on the way in); the walk owns it from then on.
using FolderWalkEntry = std::function<int(int dirFd, const char* name, int* folder)>;
// Back in the folder open as dirFd after everything in its subfolder `name`: 0 or an errno.
using FolderWalkLeft = std::function<int(int dirFd, const char* name)>;

// Hands every entry below the folder open as dirFd (which stays the caller's) to onEntry, a folder's
// entries before those of its subfolders, and onLeft each folder entered once its contents are done.
// Only one folder is held open at a time: the way back up goes through "..", checked against the
// folder that was left, so a tree moved away meanwhile ends the walk (ESTALE) instead of leading it
// elsewhere. A folder that is its own ancestor (a bind mount) is not entered again. Goes on past
// failures and returns the first errno met, or 0; ends early, with 0, once `stop` is set.
int walkFolderTree(int dirFd, const FolderWalkEntry& onEntry, const FolderWalkLeft& onLeft = {},
                   const std::atomic_bool* stop = nullptr);

}  // namespace posix
