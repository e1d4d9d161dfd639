#pragma once

#include <QString>

// The user's Downloads folder, from the XDG user folders; home/Downloads when none is set.
// It does not check that the folder exists and never fails.
QString globalGetUserDownloadsPath();
