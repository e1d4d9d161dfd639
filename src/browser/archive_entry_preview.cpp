// The archive pane's entry preview hook and quick look: entries are extracted for viewing and shown in
// the preview pane or the quick look window.

#include "browser/archive_view_controller.h"

#include "browser/archive_backend.h"
#include "dialogs/alerts.h"
#include "model/strings.h"
#include "preview/quick_look_window.h"
#include "services/file_kind.h"
#include "services/file_opening.h"
#include "services/file_queries.h"
#include "services/file_removal.h"
#include "services/path_strings.h"
#include "services/runnable_files.h"

#include <QDir>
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
    globalOpenLocalFile(strPath);
}

void ArchiveViewController::extractForViewing(const QList<FileInfoPtr>& sFileInfos, std::function<void()> then,
                                              std::function<void(AppResultCode)> failed)
{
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
    // The copies are the program's own, in the cache: checked against its room by the sizes the
    // archive records for them.
    request.dwScratchBytes = 0;
    for (const FileInfoPtr& info : sFileInfos) {
        request.sSpecifyFiles << info->m_strFilePath;
        request.dwScratchBytes += std::max<qint64>(info->m_dwSize, 0);
    }
    globalCreateDirectory(g_strTempViewPath());
    const quint64 generation = m_loadGeneration;
    QPointer<ArchiveViewController> self(this);
    const bool started = browserArchiveBackend().extractEntries(
        request, [self, generation, then, failed](AppResultCode code, const QString& store) {
            if (!self || self->m_loadGeneration != generation)
                return;
            if (code != AppResultCode::SUCCESS) {
                if (failed)
                    failed(code);
                return;
            }
            self->m_sViewContentInfo.strTempViewRootPath = store;
            then();
        });
    if (!started && failed)
        failed(AppResultCode::E_FAILED);
}

void ArchiveViewController::tellNoRoomFor(const QString& strPath)
{
    globalPopupAlertMessageInSheetModal(
        window(), localizedString(QStringLiteral("msg.previewArchiveNoSpace")).arg(globalGetNameOfFilePath(strPath)));
}

QString ArchiveViewController::extractedCopyPath(const FileInfo& sFileInfo) const
{
    return confinedEntryPath(m_sViewContentInfo.strTempViewRootPath, sFileInfo.m_strFilePath);
}

bool ArchiveViewController::hasExtractedCopy(const FileInfo& sFileInfo) const
{
    const QString copy = extractedCopyPath(sFileInfo);
    return !copy.isEmpty() && globalIsPathExist(copy) && !shownArchiveChanged();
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
    extractForViewing(
        {sFileInfo},
        [this, sFileInfo, show] {
            if (const QString copy = extractedCopyPath(*sFileInfo); !copy.isEmpty())
                show(copy);
        },
        [this, sFileInfo, bUsePreviewPannel](AppResultCode code) {
            const bool previewed = !bUsePreviewPannel && isPreviewedEntry(*sFileInfo);
            // The preview never showed the row: the next look at it tries again.
            if (previewed)
                m_bPreviewShown = false;
            if (code != AppResultCode::E_HDD_FULL)
                return;
            if (bUsePreviewPannel)
                tellNoRoomFor(sFileInfo->m_strFilePath);
            else if (previewed && m_hooks.previewNotice)
                m_hooks.previewNotice(sFileInfo->m_strFilePath,
                                      localizedString(QStringLiteral("msg.previewEntryNoSpace"))
                                          .arg(globalGetNameOfFilePath(sFileInfo->m_strFilePath)));
        });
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
    else
        showFileInPreviewPanel();
}
