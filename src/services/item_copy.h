#pragma once

// Copying an item as a file manager does: files with their contents, folders with everything in them,
// links as links, each with its permission bits and times. Shared by the copy of a drop and the move to
// another file system, which checks its copy before it removes the original.

#include <QString>

#include <functional>

namespace services {

struct ItemCopyOptions {
    // The copy is read back and compared with the original, and flushed to the disk, before it counts;
    // the first failure ends the copy (a move removes the original only after a whole, checked copy).
    bool verify = false;
    // Without verify the copy goes on past failures; each item that could not be copied is told here,
    // by its path below the copied item (empty for the item itself) and an errno. ENOTSUP stands for a
    // device, pipe or socket, which are never copied (reading a pipe would wait for a writer for ever).
    std::function<void(const QString& relativePath, int error)> onFailure;
};

// Copies the entry `name` of the folder open as srcDir to the new entry `copy` of dstDir. Nothing existing
// is replaced: every new entry is created exclusively. Files keep their modification and access times,
// and folders too, set once their contents are written. The permission bits are kept; set-user-ID and
// set-group-ID only where the copy's owner or group is the original's. A file that could not be copied
// whole is removed again. Returns 0 or the first errno met.
int copyEntryAt(int srcDir, const char* name, int dstDir, const char* copy, const ItemCopyOptions& options = {});

// The same from the path of the item to the path of the copy.
int copyItem(const QString& from, const QString& to, const ItemCopyOptions& options = {});

}  // namespace services
