#pragma once

#include <QString>

namespace platform {

// Creates the missing folders of an absolute path with mode 0700, as the XDG base directory
// rules ask for folders an application makes on the user's behalf. Existing folders are left
// as they are. False with errorText (when given) on failure.
bool makePrivateFolders(const QString& path, QString* errorText);

}  // namespace platform
