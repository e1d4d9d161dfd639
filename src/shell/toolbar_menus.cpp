/*
 * Turns a table selection into the short name that menus show, builds menu titles from it, and
 * collects file paths from tree items.
 */
#include "shell/toolbar_menus.h"

#include "model/strings.h"
#include "services/path_strings.h"
#include "shell/selection_state.h"

QString getSelectItemMenuShowText(const UserSelectTableInfo& sSelection)
{
    // A null or empty selection list gives an empty text, and so does a first item with no file
    // data.
    if (!sSelection.sSelectItems || sSelection.sSelectItems->isEmpty())
        return {};
    const TreeItemPtr& first = sSelection.sSelectItems->first();
    const FileInfoPtr info = first ? first->getItemData() : nullptr;
    if (!info)
        return {};
    QString text = truncated(globalGetNameOfFilePath(info->m_strFilePath), 26, TruncationPosition::middle);
    // Only the first name is shown; with three items selected the text is that name followed by
    // "...".
    if (sSelection.sSelectItems->size() > 1)
        text += QStringLiteral("...");
    return text;
}

QString selectionMenuTitle(const QString& strKey, const QString& strSelectionText)
{
    return localizedString(strKey) + QStringLiteral(" \"") + QString(strSelectionText).replace(u'&', QStringLiteral("&&"))
           + u'"';
}

void globalGetFileFromTreeItem(const QList<TreeItemPtr>& sTreeItems, QStringList& sFileArray)
{
    sFileArray.clear();
    for (const TreeItemPtr& item : sTreeItems)
        if (const FileInfoPtr info = item ? item->getItemData() : nullptr)
            sFileArray << info->m_strFilePath;
}
