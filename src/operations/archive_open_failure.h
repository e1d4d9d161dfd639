#pragma once

#include <QString>

// Why an archive could not be opened, as the window tells it wherever it shows (the archive pane's alert,
// the preview's line), with the file's name: it does not exist, it is a folder, it is not a regular file
// (a pipe, a socket, a device), the user may not read it (permission denied), it is not an archive Brambole can open (bNotArchive: the engine found no
// archive in it), or else it is damaged.
QString archiveOpenFailureText(const QString& strArchivePath, bool bNotArchive);
