#include "dialogs/folder_panel_picker.h"

#include "dialogs/open_panel_ex.h"
#include "model/strings.h"
#include "operations/zip_manager.h"
#include "services/access_check.h"
#include "services/file_queries.h"
#include "services/path_strings.h"

void FolderPanelPicker::chooseFolder(const FolderPanelRequest& request, std::function<void(const QString&)> onChosen)
{
    QWidget* window = request.sViewController ? request.sViewController->window() : m_fallback.data();
    auto* panel = new OpenPanelEx(window);
    panel->setShouldEnable(&globalPanelShouldEnable);
    panel->setCanChooseFiles(false);
    panel->setCanChooseDirectories(true);
    panel->setAllowsMultipleSelection(false);
    panel->setCanCreateDirectories(true);
    panel->setPrompt(request.strPrompt);
    // Opened at a folder that may not be written (a destination that was refused): the panel says why
    // it came up instead of the job.
    if (globalIsLocalDirectoryPath(request.strDefaultDirPath)
        && !globalCheckAccessPermission(request.strDefaultDirPath, ReadWriteAccess::readAndWrite))
        panel->setMessage(localizedString(QStringLiteral("msg.folderCannotBeWritten"))
                              .arg(globalGetNameOfFilePath(request.strDefaultDirPath)));
    panel->setDirectoryPath(request.strDefaultDirPath);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    m_panel = panel;
    // Acts that waited for a job hold back while the panel is up; the hold goes with the panel.
    std::shared_ptr<void> hold = ZipManager::share().holdWaitingActs();
    QObject::connect(panel, &QDialog::finished, panel, [hold]() mutable { hold.reset(); });
    QPointer<QWidget> sheetWindow(window);
    QObject::connect(panel, &QDialog::accepted, panel, [panel, sheetWindow, onChosen = std::move(onChosen)] {
        const QStringList chosen = panel->chosenPaths();
        if (chosen.isEmpty())
            return;
        // The grant is kept before the check, so a folder that then fails it is still remembered.
        panel->SaveToBookMark();
        if (!panel->isHaveAccessPermission(sheetWindow, true, ReadWriteAccess::readAndWrite))
            return;
        if (onChosen)
            onChosen(chosen.first());
    });
    panel->open();
}
