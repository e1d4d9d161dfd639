#pragma once

// The extract launchers: every way of extracting whole archives ends in one of these (toolbar and
// context menus, the command line, a second start, the file manager's Extract action). Each takes
// archive paths, settles the destination folder, makes sure it may be written (where it may not, the
// user picks a folder in a folder panel), builds one request per archive and hands them to the
// operations manager's extract job. The results go into the panes (operation_results.h).
//
// All run on the GUI thread and return at once; nothing is returned. Every one of them first asks the
// manager: while a job runs the request is refused and the user is told (no panel, no job). Settings
// are read at each call, never cached.

#include <QString>
#include <QStringList>

class QWidget;

// Extracts each archive with the extract settings: next to itself (sameToSource), into the saved folder
// (custom) or into a folder asked for in the panel (askMe). When the destination may not be written the
// panel opens there instead. With sameToSource and archives in several folders each goes next to
// itself and no folder is checked up front.
void globalUncompressAsDefault(const QStringList& sSelectFiles);

// Extracts each archive next to itself whatever the extract settings say (the file managers' "Extract
// Here"). When the archives share one folder and it may not be written, the panel opens there instead.
void globalUncompressHere(const QStringList& sSelectFiles);

// Extracts each archive into the user's Desktop folder (the panel opens there when it may not be written).
void globalUncompressAsDesktop(const QStringList& sSelectFiles);

// Asks for a folder in the folder panel (a sheet on sViewController's window, opening in
// strDefaultDirPath; its button reads "msg.extract", or "msg.grantPermission" with bIsGrantAccess) and
// extracts each archive there. The chosen folder is remembered as the last extract folder.
void globalUncompressAsCustom(QWidget* sViewController, const QStringList& sSelectFiles,
                              const QString& strDefaultDirPath, bool bIsGrantAccess = false);

// The same with the last extract folder as the panel's start (the menus' "Extract to..." items).
void globalUncompressAsCustom(QWidget* sViewController, const QStringList& sSelectFiles);

// The default destination of one archive: its own folder for sameToSource, else the saved folder.
QString globalGetUncompressFileDefaultStorePath(const QString& strCurFilePath);

// Plays the extract sound chosen in the settings (index 0 is silence).
void globalPlayUncompressNotifySound();
