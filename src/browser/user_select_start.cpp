// The empty pane's ways to a chosen-file list: the placeholder's open panel and files dropped on it.

#include "browser/archive_view_controller.h"

#include "dialogs/alerts.h"
#include "dialogs/sheet_placement.h"
#include "itemviews/open_panel.h"
#include "model/strings.h"
#include "services/bookmark_manager.h"
#include "services/dispatch.h"
#include "services/file_opening.h"

#include <QDir>

void ArchiveViewController::clickChooseButton()
{
    auto* panel = new OpenPanel(localizedString(QStringLiteral("msg.choose")), window());
    makeSheetOf(panel, window());
    panel->setAttribute(Qt::WA_DeleteOnClose);
    connect(panel, &QFileDialog::filesSelected, this, &ArchiveViewController::didChooseFiles);
    panel->open();
}

void ArchiveViewController::didChooseFiles(const QStringList& sFilePaths)
{
    if (sFilePaths.isEmpty())
        return;
    QList<QUrl> urls;
    globalConvertToURL(sFilePaths, urls);
    BookmarkManager::share().storeBookmark(urls);
    if (sFilePaths.size() == 1 && QDir::cleanPath(sFilePaths.first()) == QLatin1String("/")) {
        globalPopupAlertMessageInSheetModal(window(), localizedString(QStringLiteral("msg.promptRootDir")));
        return;
    }
    // After the panel has closed.
    showUserSelectFilesLater(sFilePaths);
}

void ArchiveViewController::didFinishDrag(const QStringList& sFilePaths)
{
    // Only the empty pane takes dropped files as its content.
    if (sFilePaths.isEmpty() || !m_ctrlArchiveTable->isHidden())
        return;
    // After the drop has been answered: showing the list may ask for access in a modal panel.
    showUserSelectFilesLater(sFilePaths);
}

void ArchiveViewController::showUserSelectFilesLater(const QStringList& sFilePaths)
{
    QPointer<ArchiveViewController> self(this);
    mainTaskAsync([self, sFilePaths] {
        if (self)
            self->ShowUserSelectFilesInTable(sFilePaths, ContentSources::userSelect);
    });
}
