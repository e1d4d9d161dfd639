#pragma once

#include <QString>

namespace platform {

// The user's Trash. The default is the freedesktop Trash: an item goes to the home Trash when it lies on
// that file system, else to the Trash of its own file system ($topdir/.Trash/$uid or $topdir/.Trash-$uid),
// with its original path recorded percent-encoded, as every desktop's Trash restores it. Tests install
// their own.
class Trash {
public:
    virtual ~Trash() = default;

    // Moves the item at an absolute path (a link as the link itself) into the Trash. On failure
    // the item stays where it was, the result is false and errorText (when given) says why, as a
    // reason without the item's path ("Read-only file system").
    // A failure is never turned into a deletion.
    virtual bool moveToTrash(const QString& path, QString* errorText) = 0;
};

// The Trash in use. Any thread may call it.
Trash& trash();

// Installs a replacement (tests); nullptr restores the freedesktop Trash. The caller keeps
// ownership and must keep the replacement alive while it is installed.
void setTrash(Trash* replacement);

}  // namespace platform
