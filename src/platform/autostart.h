#pragma once

#include <QString>

// Starting with the desktop session: an XDG autostart entry ($XDG_CONFIG_HOME/autostart, else
// ~/.config/autostart) that session managers read at login.

namespace platform {

// Where the application's entry lives.
QString autostartEntryPath();

// The entry's text for the program at `executable`. Its TryExec names the program too, so that a
// session skips the entry once the program is gone (uninstalled) instead of failing at every login.
QString autostartEntryText(const QString& executable);

// One argument of a desktop entry's Exec line: quoted when it holds anything a session manager would
// read as more than one plain word, so that a path with spaces, quotes, "$" or "%" runs as it stands.
QString desktopExecArgument(const QString& argument);

// A desktop entry's string value: the text with backslashes and line breaks escaped.
QString desktopStringValue(const QString& text);

// Writes (on) or removes (off) the entry. Returns an empty text on success, else what failed.
// Removing an entry that is not there succeeds.
QString setStartAtLogin(bool on, const QString& executable);

}  // namespace platform
