#pragma once

#include "operations/engine_problems.h"

#include <QString>

// Why an archive could not be opened, as the window tells it wherever it shows (the archive pane's alert,
// the preview's line), with the file's name: it does not exist, it is a folder, it is not a regular file
// (a pipe, a socket, a device), the user may not read it (permission denied), a volume of its set is
// there but cannot be opened (sVolume, with the reason), it is not an archive Brambole can open
// (bNotArchive: the engine found no archive in it), or else it is damaged.
QString archiveOpenFailureText(const QString& strArchivePath, bool bNotArchive, const UnreadableVolume& sVolume = {});
