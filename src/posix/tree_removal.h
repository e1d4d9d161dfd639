#pragma once

// Removal of whole trees, at any depth, holding one folder open at a time (posix/folder_walk.h): what
// the application removes and empties, and what the tests remove of their own scratch trees. A link is
// removed as itself and never followed, at any depth; what is no folder goes as it is met, a folder once
// its contents are gone. Each goes on past failures and returns 0 or the first errno met.

namespace posix {

// Removes the entry `name` of the folder open as dirFd; a folder with everything in it. An entry that is
// not there counts as removed.
int removeEntryAt(int dirFd, const char* name);

// Removes everything inside the folder open as dirFd; the folder itself stays.
int removeContentsAt(int dirFd);

// Removes the item at the path, as removeEntryAt does in its parent folder; ENOENT when nothing is
// there (a dangling link is there), EBUSY for "/" and EINVAL for a path whose last part is "." or "..".
// Trailing slashes are left out: "a/" is the item "a" itself, even a link.
int removeTree(const char* path);

}  // namespace posix
