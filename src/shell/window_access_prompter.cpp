/*
 * Carries out the folder-access prompts over the main view: a two-button alert, the settings
 * window, a folder panel locked to one path, and a deferred refusal alert. The view is held
 * weakly, and each prompt falls back to no parent once the view has gone.
 */
#include "shell/window_access_prompter.h"

#include "dialogs/alert_runner.h"
#include "dialogs/alerts.h"
#include "dialogs/open_panel_ex.h"
#include "services/dispatch.h"
#include "shell/main_view.h"

platform::AccessPrompter::Choice WindowAccessPrompter::askHowToGrant(const QString& messageText,
                                                                     const QString& informativeText,
                                                                     const QString& grantButton,
                                                                     const QString& folderAccessButton)
{
    AlertEx alert(m_mainView ? m_mainView->window() : nullptr);
    alert.setIcon(QMessageBox::Information);
    alert.setWindowTitle(applicationDisplayName());
    alert.setText(messageText);
    setPlainInformativeText(&alert, informativeText);
    alert.addResponseButton(grantButton);
    alert.addResponseButton(folderAccessButton);
    // The second added button returns the first button's code plus one and means folder access.
    // Any other return, such as closing the alert, means grant.
    return alert.runModal(m_mainView) == AlertEx::kAlertFirstButtonReturn + 1 ? Choice::OpenFolderAccess
                                                                            : Choice::GrantAccess;
}

void WindowAccessPrompter::showFolderAccessSettings()
{
    // Does nothing when the view is gone or is not a MainViewController.
    if (auto* view = qobject_cast<MainViewController*>(m_mainView.data()))
        view->popupConfigViewController();
}

std::optional<QString> WindowAccessPrompter::chooseFolderToGrant(const QString& folderPath, const QString& message,
                                                                 const QString& confirmButton)
{
    OpenPanelEx panel(m_mainView ? m_mainView->window() : nullptr);
    panel.setOnlyAllowPath(folderPath);
    panel.setDisplayAreaView(m_mainView);
    panel.setCanChooseFiles(false);
    panel.setCanChooseDirectories(true);
    panel.setAllowsMultipleSelection(false);
    panel.setCanCreateDirectories(false);
    panel.setMessage(message);
    panel.setPrompt(confirmButton);
    panel.setDirectoryPath(folderPath);
    // A cancel or an empty choice gives no folder. Only the first path is returned, since multiple
    // selection is off.
    if (panel.exec() != QDialog::Accepted || panel.chosenPaths().isEmpty())
        return std::nullopt;
    return panel.chosenPaths().first();
}

void WindowAccessPrompter::showAccessRefused(const QString& text)
{
    QPointer<QWidget> view = m_mainView;
    // Deferred through mainTaskAsync. The view is checked again when the task runs, so a view that
    // has gone meanwhile gives an alert with no parent.
    mainTaskAsync([view, text] { globalPopupAlertMessageInSheetModal(view ? view->window() : nullptr, text); });
}
