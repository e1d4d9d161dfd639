#pragma once

#include <QString>

// The user's Downloads folder, from the XDG user folders; home/Downloads when none is set.
// It does not check that the folder exists and never fails.
QString globalGetUserDownloadsPath();

// The user's real home folder: $HOME when it holds an absolute path, else the home folder that
// the password database gives for the real user id, else Qt's answer.
QString globalGetUserHomePath();
// The home folder that the password database records for the real user id, whatever $HOME says;
// empty when the database has no absolute one.
QString globalGetUserDatabaseHomePath();
// The Desktop and Documents folders from the XDG user folders; the home folder's "Desktop" and
// "Documents" when the desktop names none. They need not exist.
QString globalGetUserDesktopPath();
QString globalGetUserDocumentsPath();

// The user's home folder.
QString globalGetHomePath();

// The user's Desktop and Downloads folders from the XDG user folders; empty when the desktop
// names none.
QString globalGetDesktopPath();
QString globalGetDownloadsPath();

// The application's private scratch folder, with a trailing "/" so that names can be appended
// directly: a folder of mode 0700 made with mkdtemp under the user's cache folder once per run
// (never the shared /tmp) and removed when the program ends (by the next start when it ended abruptly:
// see run_leftovers.h). Empty, with the reason printed,
// when it cannot be made; callers must then not write anything.
QString globalGetTemporaryPath();
