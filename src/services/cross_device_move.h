#pragma once

#include <QString>

namespace services {

// Moves an item to another file system, where rename(2) cannot go: the item is copied under a
// hidden temporary name beside the destination (as copyItem copies, see item_copy.h), the copy is
// compared with the original, renamed into place without replacing, and only then is the original
// removed. On any failure the partial copy is removed and the original stays. Returns 0 or an errno
// (EEXIST when the destination is taken). When the original cannot be removed afterwards, the item
// exists at both places and that errno is returned.
int moveAcrossDevices(const QString& from, const QString& to);

}  // namespace services
