#pragma once

#include "model/tree_item.h"

#include <QList>
#include <QString>
#include <QStringList>

struct UserSelectTableInfo;

// The selection as the Extract and Compress menus name it: the first item's name, shortened in the
// middle to 26 characters when longer, followed by "..." when more items are selected; "" when there
// is nothing or the first item is no file.
QString getSelectItemMenuShowText(const UserSelectTableInfo& sSelection);

// A menu title that names the selection: the localized text, a blank and the selection text in straight
// double quotes. The name is plain text: an "&" in it is doubled, so that it shows and is no mnemonic.
QString selectionMenuTitle(const QString& strKey, const QString& strSelectionText);

// The paths of the items that carry a file row, in order; the list is emptied first.
void globalGetFileFromTreeItem(const QList<TreeItemPtr>& sTreeItems, QStringList& sFileArray);
