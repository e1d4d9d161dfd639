#pragma once

// Making sure the application may use a folder before it reads or writes there, and asking the
// user for a grant where it may not. Both functions run on the GUI thread and are modal: they
// return after the user answered the installed access prompter.
//
// A grant records the user's consent; it cannot widen what the folder's permissions allow. So
// after a grant the folder is checked again, and when the permissions still refuse, the user
// is told so and the answer is false.

#include "model/read_write_access.h"

#include <QString>

// True when the folder may be used now, or nothing exists at the path (the caller creates or
// reports it). Otherwise explains the problem and lets the user grant access or open the
// folder-access settings; the latter gives false at once while the settings stay open, and so
// does Cancel, with nothing opened.
bool globalVerifyGrantAccessOptional(const QString& strDirPath, ReadWriteAccess iReadWriteAccess);

// A folder to write into whose permissions refuse it (an archive's or an extraction's destination) is
// not offered a grant, which could not help: the user is told which folder cannot be written and that
// another must be chosen, and the answer is false. Only reading is offered the grant flow.

// As above, but goes straight to the grant panel. bReGrantAccessFlag is set to false on entry
// and to true once the user confirmed the panel with a folder, whatever the re-check says.
bool globalVerifyGrantAccess(const QString& strDirPath, ReadWriteAccess iReadWriteAccess, bool& bReGrantAccessFlag);

// "The folder “Docs” in /home/u cannot be written: its permissions do not allow it. Choose another
// folder." for a destination refused by its permissions.
QString globalFolderNotWritableText(const QString& strDirPath);

// A chosen folder that the access asked for is refused on: "msg.dirNoWritePermission", then the folder's
// path on a line of its own, so that the user sees which folder it is.
QString globalDirNoWritePermissionText(const QString& strDirPath);
