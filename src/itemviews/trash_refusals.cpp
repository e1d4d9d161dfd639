/*
 * Turns the Trash's refusals into a single alert on the window. A single refusal is shown as a
 * sheet-modal message naming the item and the reason. Several go into a problems list, one "name:
 * reason" line each.
 */
#include "itemviews/trash_refusals.h"

#include "dialogs/alerts.h"
#include "dialogs/item_problems_alert.h"
#include "model/strings.h"
#include "services/path_strings.h"

void globalTellTrashRefusals(QWidget* sWindow, const QList<TrashRefusal>& sRefusals)
{
    if (sRefusals.isEmpty())
        return;
    if (sRefusals.size() == 1) {
        const TrashRefusal& only = sRefusals.first();
        // Only the item's name, not its full path, fills the first placeholder; the Trash's reason
        // fills the second.
        const QString text = localizedString(QStringLiteral("msg.trashRefused"))
                                 .arg(globalGetNameOfFilePath(only.strPath), only.strReason);
        globalPopupAlertMessageInSheetModal(sWindow, text);
        return;
    }
    QStringList lines;
    for (const TrashRefusal& refusal : sRefusals)
        lines << globalGetNameOfFilePath(refusal.strPath) + QStringLiteral(": ") + refusal.strReason;
    showItemProblemsAlert(sWindow, localizedString(QStringLiteral("msg.moveToTrash")),
                          localizedString(QStringLiteral("msg.trashRefusedSome")), lines, AlertKind::error);
}
