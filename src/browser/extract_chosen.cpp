// Extracting the entries chosen in the archive pane: the access gate and the folder choice in front of
// the operations' chosen-items extraction.

#include "browser/archive_view_controller.h"
#include "model/settings_records.h"
#include "model/settings_saving.h"
#include "model/strings.h"
#include "operations/extract_chosen_items.h"
#include "operations/extract_launchers.h"
#include "operations/launcher_services.h"
#include "services/standard_folders.h"

QString ArchiveViewController::getCurrentRealNeedUncompressArchiveFile() const
{
    return ::getCurrentRealNeedUncompressArchiveFile(getCurrentArchiveFilePath(), m_sViewContentInfo.getTempTarPath());
}

void ArchiveViewController::uncompressChooseFileFromArchiveTable(const QString& strStorePath)
{
    if (strStorePath.isEmpty())
        return;
    // In outline order: a folder chosen with entries inside it is requested once, as the folder.
    QList<FileInfoPtr> chosen;
    globalGetUserSelectFileInfoFromTable(chosen);
    if (chosen.isEmpty() || refuseWhileBusy())
        return;
    if (!launcherServices().checkAccess(strStorePath)) {
        uncompressChooseAsCustom(strStorePath, false);
        return;
    }
    // The inner tar of a compressed tar that changed since it was listed is refused, and that is told
    // (an archive that is gone is told once, as the pane lists it again); the pane then shows the
    // archive as it is now.
    const bool stale = !m_sViewContentInfo.getTempTarPath().isEmpty() && shownArchiveChanged();
    const QString archive = getCurrentArchiveFilePath();
    if (!stale || !archive.isEmpty())
        ::uncompressChooseFileFromArchiveTable(chosen, strStorePath, archive, m_sViewContentInfo.getTempTarPath());
    if (stale) {
        QStringList paths;
        for (const FileInfoPtr& info : chosen)
            paths << info->m_strFilePath;
        listChangedArchiveAgain(paths);
    }
}

void ArchiveViewController::uncompressChooseAsCustom(const QString& strStorePath, bool bIsGrantAccess)
{
    if (refuseWhileBusy())
        return;
    FolderPanelRequest request;
    request.sViewController = this;
    request.strDefaultDirPath = strStorePath;
    request.strPrompt = localizedString(bIsGrantAccess ? QStringLiteral("msg.grantPermission") : QStringLiteral("msg.extract"));
    QPointer<ArchiveViewController> self(this);
    launcherServices().chooseFolder(request, [self](const QString& folder) {
        // The panel has checked that the folder may be written.
        _G_.sUserLastSelect.strUncompressStorePath = folder;
        globalSaveUserLastSelect();
        if (self)
            self->uncompressChooseFileFromArchiveTable(folder);
    });
}

void ArchiveViewController::uncompressChooseAsDefault()
{
    if (_G_.sUncompressConfig.iSaveWay == SaveWay::askMe)
        uncompressChooseAsCustom(_G_.sUserLastSelect.strUncompressStorePath, false);
    else
        uncompressChooseFileFromArchiveTable(globalGetUncompressFileDefaultStorePath(getCurrentArchiveFilePath()));
}

void ArchiveViewController::extractChosenItems(ChosenExtractTo where)
{
    switch (where) {
    case ChosenExtractTo::defaultFolder:
        uncompressChooseAsDefault();
        break;
    case ChosenExtractTo::desktop: {
        const QString desktop = globalGetDesktopPath();
        if (launcherServices().checkAccess(desktop))
            uncompressChooseFileFromArchiveTable(desktop);
        else
            uncompressChooseAsCustom(desktop, false);
        break;
    }
    case ChosenExtractTo::askFolder:
        uncompressChooseAsCustom(_G_.sUserLastSelect.strUncompressStorePath, false);
        break;
    }
}
