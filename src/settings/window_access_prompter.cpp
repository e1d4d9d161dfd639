/*
 * Answers the AccessPrompter questions over the main view, held in a QPointer: the alert, the
 * folder-access sheet and the refusal sheet hang over that view's window, and the folder panel is
 * run with the view as its parent. When the view is gone, the alert and the folder-access sheet
 * come up with no parent window.
 */
#include "settings/window_access_prompter.h"

#include "dialogs/alert_runner.h"
#include "dialogs/alerts.h"
#include "settings/file_access_controller.h"
#include "settings/settings_folder_panel.h"

#include <QAbstractButton>
#include <QTimer>

using platform::AccessPrompter;

AccessPrompter::Choice WindowAccessPrompter::askHowToGrant(const QString& messageText, const QString& informativeText,
                                                           const QString& grantButton,
                                                           const QString& folderAccessButton,
                                                           const QString& cancelButton)
{
    // m_mainView may already be destroyed, and the alert then opens without a parent window.
    AlertEx alert(m_mainView ? m_mainView->window() : nullptr);
    setAlertKind(&alert, AlertKind::question);
    alert.setText(messageText);
    setPlainInformativeText(&alert, informativeText);
    // Response codes follow the order the buttons are added: grant first, folder access second,
    // cancel third.
    alert.addResponseButton(grantButton);
    alert.addResponseButton(folderAccessButton);
    QAbstractButton* cancel = alert.addResponseButton(cancelButton);
    // Escape presses the cancel button, so it returns the third code and falls into default.
    alert.setEscapeButton(cancel);
    switch (alert.runModal(m_mainView)) {
    case AlertEx::kAlertFirstButtonReturn:
        return Choice::GrantAccess;
    case AlertEx::kAlertFirstButtonReturn + 1:
        return Choice::OpenFolderAccess;
    default:
        // Cancel, Escape, or the alert closed some other way: nothing is opened.
        return Choice::Cancel;
    }
}

void WindowAccessPrompter::showFolderAccessSettings()
{
    globalPopupFileAccessSheet(m_mainView ? m_mainView->window() : nullptr);
}

std::optional<QString> WindowAccessPrompter::chooseFolderToGrant(const QString& folderPath, const QString& message,
                                                                 const QString& confirmButton)
{
    SettingsFolderRequest request;
    request.strStartFolder = folderPath;
    // The start folder and the only allowed folder are the same path, so runSettingsFolderPanel
    // returns nothing for any other folder the panel lets through.
    request.strOnlyAllowPath = folderPath;
    request.strMessage = message;
    request.strPrompt = confirmButton;
    return runSettingsFolderPanel(m_mainView, request);
}

void WindowAccessPrompter::showAccessRefused(const QString& text)
{
    // After the current event: the caller is still inside the panel's completion.
    QTimer::singleShot(0, m_mainView.data(), [view = m_mainView, text] {
        // The view is the timer's context, so the call is dropped if the view goes first; the
        // captured QPointer is checked again as the timer fires.
        if (view)
            globalPopupAlertMessageInSheetModal(view->window(), text);
    });
}
