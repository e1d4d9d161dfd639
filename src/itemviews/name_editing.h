#pragma once

// In-place renaming of local files and folders in a pane's outline: the name cell opens for typing
// (the part before the extension selected), and when typing ends the new name is checked and the item
// renamed on disk. Shared by the archive pane and the workspace pane, and used by the application
// after an archive test renames a file.

#include "model/tree_item_rows.h"

#include <QModelIndex>
#include <QString>

#include <functional>

class QObject;
class ZipOutlineView;

// Opens (true) or closes (false) the name cell of the row for typing. Opening selects the name without
// its extension, or the whole name when it is nothing but an extension. An invalid row is ignored.
void globalSetTableTextEditable(ZipOutlineView* sOutlineView, const QModelIndex& iRow, bool bEditable);

// Whether a typed name can be used in the folder: not empty, not "." or "..", without "/" or a zero
// character, and no longer than the file system there takes.
bool globalIsAcceptableItemName(const QString& strDirPath, const QString& strName);

// Gives the item's file or folder the new name (with its extension) in the same folder. Never replaces:
// a name that is taken is refused with one alert, as is a name that cannot be used and a rename the file
// system refuses; the row then shows the old name again and the rename is over. Empty
// text, text that is nothing but an extension (".txt", ".md", ".gitignore") and an unchanged name change
// nothing, without a message: the row shows the old name again.
// A case-only change is a rename like any other. On success the record (and the records of rows read
// below a renamed folder) take the new path, the row shows it and is selected, and every rename follower
// is told (globalTellRenamed); returns true then.
bool globalEditTableItemText(ZipOutlineView* sOutlineView, const TreeItemPtr& sEditItem, const QString& strNewText);

// Another row of an item renamed elsewhere follows it: its record (and the records read below a folder)
// take the new path and kind, and the row shows them. The selection is left as it is.
void globalFollowRenamedRow(ZipOutlineView* sOutlineView, const TreeItemPtr& sItem, const QString& strNewPath);

// Every pane that shows local files follows a rename made anywhere in the window: told the old and the new
// path, it gives its rows that still show the old path the new one (globalFollowRenamedRow), and what it
// shows of the item, or of something inside it, follows too. A follower is dropped with its owner.
using RenameFollower = std::function<void(const QString& strOldPath, const QString& strNewPath)>;
void globalAddRenameFollower(QObject* sOwner, RenameFollower follower);
// Tells every follower that the item at the old path is now at the new one.
void globalTellRenamed(const QString& strOldPath, const QString& strNewPath);

// What the window says when renaming the item to the name failed with the errno: that the name is taken
// (EEXIST), or that the item could not be renamed, with the item and the system's reason ("Permission
// denied") on a line below.
QString globalRenameFailureText(const QString& strOldPath, const QString& strNewName, int iError);
