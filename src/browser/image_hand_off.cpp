// The archive pane's image hand-off: the selected images and PDF files, as local files, for a window that
// works on images. Every selected row counts, one inside a selected folder too; folders are not entered.
// Entries of the shown archive are extracted into the copy folder first.

#include "browser/archive_view_controller.h"

#include "itemviews/selection_paths.h"
#include "services/file_queries.h"

#include <QTimer>

#include <algorithm>

void ArchiveViewController::imageProcessAtMenu()
{
    if (window() && window()->isFullScreen())
        window()->showNormal();
    if (const std::optional<QString> shown = getLocalPathInPathControl();
        shown && isArchive(*shown)) {
        imageProcessArchiveContent();
        return;
    }
    QStringList images;
    getUserSelectImageFileFromTable(selectedRowItems(), images);
    popupImageProcessWindow(images);
}

void ArchiveViewController::imageProcessArchiveContent()
{
    QList<FileInfoPtr> chosen;
    for (const TreeItemPtr& row : selectedRowItems()) {
        QStringList one;
        getUserSelectImageFileFromTable({row}, one);
        if (!one.isEmpty())
            chosen << row->getItemData();
    }
    if (chosen.isEmpty())
        return;
    QStringList ready;
    QList<FileInfoPtr> missing;
    // The archive is looked at once for all the images, not once for each (a stat call per volume).
    const bool fresh = !shownArchiveChanged();
    for (const FileInfoPtr& info : chosen) {
        const QString copy = fresh ? extractedCopyPath(*info) : QString();
        if (isWholeCopy(copy))
            ready << copy;
        else
            missing << info;
    }
    if (missing.isEmpty()) {
        popupImageProcessWindow(ready);
        return;
    }
    const std::optional<QString> shown = getLocalPathInPathControl();
    if (!shown || shown->isEmpty())
        return;
    extractForViewing(
        missing,
        [this, ready, missing]() mutable {
            // An entry that is gone from an archive listed again meanwhile has no copy.
            for (const FileInfoPtr& info : missing)
                if (const QString copy = extractedCopyPath(*info); isWholeCopy(copy))
                    ready << copy;
            // A second after the extraction ended: its progress sheet has gone from the window by then.
            QTimer::singleShot(1000, this, [this, ready] { archiveImageProcessCheck(ready); });
        },
        [this, missing](const EntryExtraction& outcome) {
            // Told by the entry the engine names, where it names one of them.
            const auto named = std::find_if(missing.cbegin(), missing.cend(), [&outcome](const FileInfoPtr& info) {
                const QList<ItemProblem>& problems = outcome.sProblems.items();
                return std::any_of(problems.cbegin(), problems.cend(),
                                   [&info](const ItemProblem& problem) { return problem.strName == info->m_strFilePath; });
            });
            tellCopyFailed(**(named != missing.cend() ? named : missing.cbegin()), outcome);
        });
}

void ArchiveViewController::archiveImageProcessCheck(const QStringList& sFiles)
{
    popupImageProcessWindow(sFiles);
}

void ArchiveViewController::popupImageProcessWindow(const QStringList& sImageFiles)
{
    emit imageProcessWindowRequested(sImageFiles);
}
