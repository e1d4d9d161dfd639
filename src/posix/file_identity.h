#pragma once

// What tells one state of a file from another without reading it: the file (device and inode), its
// size, and its modification and change times. A replacement by rename gives another inode; a rewrite
// in place moves the change time even when the modification time is set back (touch -r), since the
// kernel stamps every write and every time change. Shared by the engine's kept archive and by the
// copies the application keeps of an archive's entries (no Qt, no other dependency).

#include <sys/stat.h>
#include <sys/types.h>

#include <ctime>

namespace posix {

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec mtime{};
    timespec ctime{};

    bool operator==(const FileIdentity& other) const;
    bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};

// The identity of the regular file at the path (links followed); false for anything else or nothing.
bool fileIdentityOf(const char* path, FileIdentity& identity);
// The identity a stat call found (of an open descriptor, say).
FileIdentity fileIdentityOf(const struct stat& st);

}  // namespace posix
