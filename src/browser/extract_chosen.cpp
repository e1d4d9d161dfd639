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
    // In outline order: a folder chosen with entries inside it is requested once, as the folder.
    QList<FileInfoPtr> chosen;
    globalGetUserSelectFileInfoFromTable(chosen);
    extractEntriesInto(chosen, strStorePath);
}

void ArchiveViewController::extractEntriesInto(const QList<FileInfoPtr>& chosen, const QString& strStorePath)
{
    if (strStorePath.isEmpty() || chosen.isEmpty())
        return;
    // Behind a job of a moment the entries chosen at the click are extracted once it has ended.
    const QPointer<ArchiveViewController> self(this);
    if (refuseWhileBusy([self, chosen, strStorePath] {
            if (self)
                self->extractEntriesInto(chosen, strStorePath);
        }))
        return;
    if (!launcherServices().checkAccess(strStorePath)) {
        askFolderForEntries(chosen, strStorePath, false);
        return;
    }
    // Rows of an archive that changed since it was listed are extracted, once it is listed again, from
    // the archive as it is now.
    if (!shownArchiveGate(chosen, [this, strStorePath](const QList<FileInfoPtr>& found) {
            extractEntriesInto(found, strStorePath);
        }))
        return;
    ::uncompressChooseFileFromArchiveTable(chosen, strStorePath, getCurrentArchiveFilePath(),
                                           m_sViewContentInfo.getTempTarPath());
}

void ArchiveViewController::uncompressChooseAsCustom(const QString& strStorePath, bool bIsGrantAccess)
{
    QList<FileInfoPtr> chosen;
    globalGetUserSelectFileInfoFromTable(chosen);
    askFolderForEntries(chosen, strStorePath, bIsGrantAccess);
}

void ArchiveViewController::askFolderForEntries(const QList<FileInfoPtr>& chosen, const QString& strStorePath,
                                               bool bIsGrantAccess)
{
    const QPointer<ArchiveViewController> self(this);
    if (refuseWhileBusy([self, chosen, strStorePath, bIsGrantAccess] {
            if (self)
                self->askFolderForEntries(chosen, strStorePath, bIsGrantAccess);
        }))
        return;
    FolderPanelRequest request;
    request.sViewController = this;
    request.strDefaultDirPath = strStorePath;
    request.strPrompt = localizedString(bIsGrantAccess ? QStringLiteral("msg.grantPermission") : QStringLiteral("msg.extract"));
    launcherServices().chooseFolder(request, [self, chosen](const QString& folder) {
        // The panel has checked that the folder may be written.
        _G_.sUserLastSelect.strUncompressStorePath = folder;
        globalSaveUserLastSelect();
        if (self)
            self->extractEntriesInto(chosen, folder);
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
    // The archive is looked at before a folder is chosen for it: one that is gone or changed is listed
    // again first (and the folder it would go to is known again).
    QList<FileInfoPtr> chosen;
    globalGetUserSelectFileInfoFromTable(chosen);
    if (!shownArchiveGate(chosen, [this, where](const QList<FileInfoPtr>&) { extractChosenItems(where); }))
        return;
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
