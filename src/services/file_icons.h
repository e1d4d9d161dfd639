#pragma once

// Icons of files and file types from the desktop's icon theme (Adwaita when the desktop sets none).
// GUI thread only, as every theme icon.

#include <QIcon>
#include <QMimeType>
#include <QString>

// The icon for the item at the path, by its MIME type (a folder's icon for a folder). A path
// that names nothing gets the generic file icon. Never a null icon where the theme has a generic one.
QIcon globalGetFileIcon(const QString& strPath);

// The icon of a type already found (for a row that needs its kind too); the generic file icon for an
// invalid type.
QIcon globalGetIconForType(const QMimeType& type);

// The icon for a file type: an extension ("zip" or ".zip"), a MIME type name
// ("application/zip") or a type identifier of the MIME database; the generic file icon for a
// type it does not know.
QIcon globalGetIconForFileType(const QString& strFileType);

// The theme's folder icon, shown for every folder that has no icon of its own on disk (folders inside
// an archive, the path control's items of an archive or of a chosen list). Made on first use; it follows
// a change of the theme.
const QIcon& g_sFolderImage();

// Makes the desktop's icon theme reachable outside a desktop session (offscreen, bare window
// managers), with Adwaita where the desktop names none. Once per process; GUI thread.
void globalUseDesktopIconTheme();
