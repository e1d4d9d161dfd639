#pragma once

#include <QString>

// Questions about local paths. Existence tests follow a final symbolic link, as stat does: a link to a
// folder counts as a folder, a dangling link as nothing.

// False for "" and where nothing exists; true for an existing item that is not a folder.
bool globalIsLocalFilePath(const QString& path);
