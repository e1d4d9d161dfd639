// The archive pane's entry preview hook and quick look: entries are extracted for viewing and shown in
// the preview pane or the quick look window.

#include "browser/archive_view_controller.h"

#include "browser/archive_backend.h"
#include "dialogs/alerts.h"
#include "model/strings.h"
#include "operations/archive_open_failure.h"
#include "operations/launcher_services.h"
#include "operations/scratch_room.h"
#include "preview/quick_look_window.h"
#include "services/file_kind.h"
#include "services/file_opening.h"
#include "services/file_queries.h"
#include "services/file_removal.h"
#include "services/path_strings.h"
#include "services/runnable_files.h"

#include <QDir>
#include <QPointer>
#include <QTimer>

#include <algorithm>

QString confinedEntryPath(const QString& strFolder, const QString& strEntryPath)
{
    if (strFolder.isEmpty() || strEntryPath.isEmpty() || strEntryPath.startsWith(u'/'))
        return {};
    QStringList comps;
    globalGetDirectoryLevel(strEntryPath, comps);
    for (const QString& comp : comps)
        if (comp == QLatin1String("..") || comp == QLatin1String("."))
            return {};
    const QString root = QDir::cleanPath(strFolder);
    const QString copy = QDir::cleanPath(pathByAppendingComponent(strFolder, strEntryPath));
    return copy.startsWith(root + u'/') ? copy : QString();
}

void ArchiveViewController::openExtractedEntry(const QString& strPath)
{
    // An entry from an archive is data, never a program: what would run is shown instead.
    if (isRunnableFile(strPath)) {
        if (!m_quickLook)
            m_quickLook = new QuickLookWindow(this);
        m_quickLook->showPath(strPath);
        m_quickLook->show();
        m_quickLook->raise();
        return;
    }
    globalOpenLocalFile(handOutFile(strPath));
}

void ArchiveViewController::extractForViewing(const QList<FileInfoPtr>& sFileInfos, std::function<void()> then,
                                              std::function<void(const EntryExtraction&)> failed)
{
    // Behind a job out of sight (the preview reading an entry) the entries are read once it has ended,
    // unless that job made their copies: the preview's read of the entry the user opens at once is not
    // done twice. A job the user sees refuses the extraction below.
    LauncherServices& services = launcherServices();
    if (services.isWork() && !services.isWorkOnScreen()) {
        services.afterWork([self = QPointer<ArchiveViewController>(this), sFileInfos, then, failed] {
            if (!self)
                return;
            if (std::all_of(sFileInfos.begin(), sFileInfos.end(),
                            [&](const FileInfoPtr& info) { return self->hasExtractedCopy(*info); })) {
                if (then)
                    then();
                return;
            }
            self->extractForViewing(sFileInfos, then, failed);
        });
        return;
    }
    // Entries of an archive that changed since it was listed are read once it is listed again, and what
    // was asked of them (opened, looked at, handed to the image tool) is done with those copies; the
    // preview, which showed the old ones, follows from them too.
    if (!shownArchiveGate(sFileInfos, [this, then, failed](const QList<FileInfoPtr>& found) {
            extractForViewing(
                found,
                [this, then] {
                    then();
                    previewSelection();
                },
                failed);
        }))
        return;
    const QString archive = getCurrentArchiveFilePath();
    if (archive.isEmpty() || g_strTempViewPath().isEmpty())
        return;
    UncompressFileInfo request;
    // A compressed tar is read through the inner tar its listing unpacked, whose entries are the rows.
    request.strArchiveFilePath = archive;
    if (archive == m_sViewContentInfo.strContentPath && browserArchiveBackend().isTarCompressFilePackage(archive)
        && !m_sViewContentInfo.getTempTarPath().isEmpty())
        request.strArchiveFilePath = m_sViewContentInfo.getTempTarPath();
    request.strStorePath = g_strTempViewPath();
    request.bEnableNotify = false;
    request.bFixStoreName = true;
    request.bViewingCopy = true;
    // The copies are the program's own, in the cache: checked against its room by the sizes the
    // archive records for them.
    request.dwScratchBytes = 0;
    for (const FileInfoPtr& info : sFileInfos) {
        request.sSpecifyFiles << info->m_strFilePath;
        request.dwScratchBytes += std::max<qint64>(info->m_dwSize, 0);
        // Asked again: what was there of it is no longer known to be whole.
        m_sViewContentInfo.sWholeCopies.remove(extractedCopyPath(*info));
    }
    globalCreateDirectory(g_strTempViewPath());
    // Copies of entries no longer shown would take the room from this one: they give way.
    if (!fitsScratchRoom(g_strTempViewPath(), request.dwScratchBytes))
        letGoOfUnshownCopies();
    const quint64 generation = m_loadGeneration;
    QPointer<ArchiveViewController> self(this);
    const bool started = browserArchiveBackend().extractEntries(
        request, [self, generation, sFileInfos, then, failed](const EntryExtraction& outcome) {
            if (!self || self->m_loadGeneration != generation)
                return;
            if (outcome.iResultCode != AppResultCode::SUCCESS) {
                if (failed)
                    failed(outcome);
                return;
            }
            ViewContentInfo& content = self->m_sViewContentInfo;
            content.strTempViewRootPath = outcome.strStorePath;
            for (const FileInfoPtr& info : sFileInfos)
                if (const QString copy = self->extractedCopyPath(*info); !copy.isEmpty() && globalIsPathExist(copy))
                    content.sWholeCopies.insert(copy);
            then();
        });
    // Refused: the operations manager said why.
    if (!started && failed) {
        EntryExtraction refused;
        refused.iResultCode = AppResultCode::E_USER_CANCEL;
        failed(refused);
    }
}

QString ArchiveViewController::unreadableEntryText(const FileInfo& sEntry, const EntryExtraction& outcome) const
{
    return entryReadFailureText(sEntry.m_strFilePath, outcome.sProblems, outcome.strNote);
}

void ArchiveViewController::tellCopyFailed(const FileInfo& sEntry, const EntryExtraction& outcome)
{
    if (outcome.iResultCode == AppResultCode::E_USER_CANCEL)
        return;
    globalPopupAlertMessageInSheetModal(
        window(), outcome.iResultCode == AppResultCode::E_HDD_FULL
                      ? localizedString(QStringLiteral("msg.previewArchiveNoSpace"))
                            .arg(globalGetNameOfFilePath(sEntry.m_strFilePath))
                      : unreadableEntryText(sEntry, outcome));
}

void ArchiveViewController::tellPreviewCopyFailed(const FileInfo& sEntry, const EntryExtraction& outcome)
{
    // Nothing of another entry, nor of this one as it was before, stays beside the row.
    if (outcome.iResultCode == AppResultCode::E_USER_CANCEL) {
        m_bPreviewShown = false;
        if (m_hooks.clearPreview)
            m_hooks.clearPreview();
        return;
    }
    // What is said stands for the row, and goes as a row shown goes once the selection moves on; but the
    // row was never shown: the next look at it tries again.
    m_sPreviewedItem.reset();
    if (!m_hooks.previewNotice)
        return;
    const QString text = outcome.iResultCode == AppResultCode::E_HDD_FULL
                             ? localizedString(QStringLiteral("msg.previewEntryNoSpace"))
                                   .arg(globalGetNameOfFilePath(sEntry.m_strFilePath))
                             : unreadableEntryText(sEntry, outcome);
    m_hooks.previewNotice(sEntry.m_strFilePath, text);
}

QString ArchiveViewController::extractedCopyPath(const FileInfo& sFileInfo) const
{
    return confinedEntryPath(m_sViewContentInfo.strTempViewRootPath, sFileInfo.m_strFilePath);
}

bool ArchiveViewController::hasExtractedCopy(const FileInfo& sFileInfo) const
{
    return isWholeCopy(extractedCopyPath(sFileInfo)) && !shownArchiveChanged();
}

void ArchiveViewController::clickArchiveTable()
{
    tellToolbar(selectedTreeItems());
    // The preview follows once the selection has rested (a row clicked again is shown again when the
    // preview lost it meanwhile).
    m_previewSettle->start();
}

void ArchiveViewController::clickEmptySpace()
{
    m_bEmptySpacePress = false;
    tellToolbar(selectedTreeItems());
    // A click that emptied the selection leaves the preview as it is: nothing was chosen to be shown.
    // Rows it selected (a band dragged from the empty space) are shown as any selection is.
    if (!m_ctrlArchiveTable->selectionModel()->hasSelection())
        m_previewSettle->stop();
}

void ArchiveViewController::clickArchiveFileContent(const FileInfoPtr& sFileInfo, bool bUsePreviewPannel)
{
    // An entry whose path would leave the copy folder is neither extracted nor shown.
    if (!sFileInfo || confinedEntryPath(g_strTempViewPath(), sFileInfo->m_strFilePath).isEmpty())
        return;
    auto show = [this, bUsePreviewPannel, sFileInfo](const QString& copy) {
        if (bUsePreviewPannel)
            showFileInPreviewPanel();
        else if (m_hooks.previewFile && isPreviewedEntry(*sFileInfo))
            // Only while the entry is still what the preview follows: the selection may have moved on.
            m_hooks.previewFile(copy, OperateFileType::ArchiveSubFile, nullptr, true);
    };
    if (hasExtractedCopy(*sFileInfo)) {
        show(extractedCopyPath(*sFileInfo));
        return;
    }
    const bool engineFree = !launcherServices().isWork();
    extractForViewing(
        {sFileInfo},
        [this, sFileInfo, show] {
            if (const QString copy = extractedCopyPath(*sFileInfo); !copy.isEmpty())
                show(copy);
        },
        [this, sFileInfo, bUsePreviewPannel](const EntryExtraction& outcome) {
            if (bUsePreviewPannel)
                tellCopyFailed(*sFileInfo, outcome);
            else if (isPreviewedEntry(*sFileInfo))
                tellPreviewCopyFailed(*sFileInfo, outcome);
        });
    if (!bUsePreviewPannel && engineFree)
        notePreviewRead();
}

QString ArchiveViewController::quickLookPath() const
{
    QList<FileInfoPtr> selection;
    globalGetUserSelectFileInfoFromTable(selection);
    if (selection.isEmpty())
        return {};
    const FileInfoPtr& first = selection.first();
    if (first->m_iType == OperateFileType::ArchiveSubFile)
        return hasExtractedCopy(*first) ? extractedCopyPath(*first) : QString();
    // A folder of an archive has no local path: its path inside the archive would name a folder of the
    // program's working folder.
    if (first->m_iType == OperateFileType::ArchiveSubDir)
        return {};
    return first->m_strFilePath;
}

void ArchiveViewController::showFileInPreviewPanel()
{
    if (!m_quickLook)
        m_quickLook = new QuickLookWindow(this);
    if (m_quickLook->isVisible()) {
        m_quickLook->hide();
        return;
    }
    m_quickLook->showPath(quickLookPath());
    m_quickLook->show();
    m_quickLook->raise();
}

void ArchiveViewController::quickLookAtMenu()
{
    QList<FileInfoPtr> selection;
    globalGetUserSelectFileInfoFromTable(selection);
    if (selection.isEmpty())
        return;
    const QString path = selection.first()->m_strFilePath;
    if (isArchive(path)) {
        showLocalFileContent(path, {});
        return;
    }
    // A Word document opens in its application; anything that would run there is shown instead.
    if (globalGetPathType(path) == FileType::doc && !isRunnableFile(path)) {
        globalOpenLocalFile(path);
        return;
    }
    showFileInPreviewPanel();
}

void ArchiveViewController::quickLookArchiveFileAtMenu()
{
    QList<FileInfoPtr> selection;
    globalGetUserSelectFileInfoFromTable(selection);
    if (!selection.isEmpty())
        clickArchiveFileContent(selection.first(), true);
}

void ArchiveViewController::quickLookSelection()
{
    QList<FileInfoPtr> selection;
    globalGetUserSelectFileInfoFromTable(selection);
    if (selection.isEmpty())
        return;
    if (selection.first()->m_iType == OperateFileType::ArchiveSubFile)
        quickLookArchiveFileAtMenu();
    // A folder of an archive is nothing quick look can show (nothing of it is extracted): the window
    // only closes.
    else if (selection.first()->m_iType != OperateFileType::ArchiveSubDir || (m_quickLook && m_quickLook->isVisible()))
        showFileInPreviewPanel();
}
