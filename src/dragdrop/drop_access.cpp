/*
 * Detects a drop on a local folder without write access and routes it through the folder panel,
 * carrying the drop on into the folder chosen there.
 */
#include "dragdrop/drop_access.h"

#include "dragdrop/archive_drop.h"
#include "dragdrop/drop_pane.h"
#include "model/strings.h"
#include "operations/launcher_services.h"
#include "services/file_queries.h"

#include <QPointer>

bool globalDropFolderNeedsGrant(const QString& strDropFolder)
{
    return globalIsLocalDirectoryPath(strDropFolder) && !launcherServices().checkAccess(strDropFolder);
}

void globalGrantAccessThenDrop(DropPane& pane, const TreeItemPtr& sDragToItem,
                               const QStringList& sSelectFiles, const QString& strDropFolder, const QRect& rPopover)
{
    FolderPanelRequest request;
    request.sViewController = pane.dropPaneWidget();
    request.strDefaultDirPath = strDropFolder;
    request.strPrompt = localizedString(QStringLiteral("msg.grantPermission"));
    const DropPaneRef guard(&pane);
    const std::weak_ptr<TreeItem> target = sDragToItem;
    // The pane is held by a guard and the row by a weak pointer, so the panel keeps neither alive;
    // a gone pane ends the callback, and a gone row is replaced by the shown folder's item, which
    // may itself be null.
    launcherServices().chooseFolder(request, [guard, target, sSelectFiles, rPopover](const QString& folder) {
        if (!guard)
            return;
        // The row may have gone while the panel was up; the chosen folder is where the drop goes either way.
        TreeItemPtr item = target.lock();
        if (!item)
            item = guard->shownFolderItem();
        dragFilesFromOutsideToApp(*guard.get(), item, sSelectFiles, rPopover, folder);
    });
}
