#pragma once

// The applications that the desktop's entries (freedesktop .desktop files) offer for a kind of file,
// and starting one of them on files. Programs are started with an argument list made from the entry's
// Exec line, never through a shell, so a file name is always one argument whatever it holds.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

struct DesktopApplication {
    QString strId;        // the entry's desktop id ("org.gnome.gedit.desktop")
    QString strName;      // its Name, as written for every language
    QString strIconName;  // its Icon
    QStringList sExec;    // its Exec line split into arguments, field codes still in place
};

// $XDG_DATA_HOME, then each $XDG_DATA_DIRS folder (with the standard defaults).
QStringList xdgDataFolders();

// The keys of one group ("Desktop Entry", "Thumbnailer Entry") of a desktop-entry style file, without
// the localized ones; the first of a repeated key counts. Empty for a missing or oversized file.
QHash<QString, QString> readDesktopEntryGroup(const QString& path, const QString& strGroup);

// Whether a TryExec value is empty or names a program that exists (by absolute path or in PATH).
bool isTryExecFound(const QString& strTryExec);

// Splits an Exec value by the desktop entry quoting rules; empty for a value that is not well formed.
QStringList splitDesktopExec(const QString& strExec);

// The arguments to start the application on the files: field codes replaced (%f and %u by the first
// file, %F and %U by all of them, %c by the name, %% by %; the deprecated and icon codes dropped).
// With no file field code the files are not passed. Empty for an Exec line without a program.
QStringList desktopLaunchArguments(const DesktopApplication& app, const QList<QUrl>& sFiles);

// The visible applications whose entries name the MIME type, or one of the types it inherits from
// (the type itself first), in the order of the XDG data folders; each desktop id once.
QList<DesktopApplication> applicationsForMimeType(const QString& strMimeType);

// Starts the application on the files, detached. False when it could not be started.
bool launchDesktopApplication(const DesktopApplication& app, const QList<QUrl>& sFiles);
