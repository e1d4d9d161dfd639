#pragma once

#include "platform/access_prompt.h"

#include <QPointer>
#include <QWidget>

// The folder-access questions in the running application: the explaining alert over the main view, the
// settings window for the folder grants, the grant panel (an OpenPanelEx that lets only the named folder
// be chosen) and, when the folder's permissions still refuse after a grant, an alert on the main window
// that says a grant cannot change them.
class WindowAccessPrompter final : public platform::AccessPrompter {
public:
    explicit WindowAccessPrompter(QWidget* mainView) : m_mainView(mainView) {}

    Choice askHowToGrant(const QString& messageText, const QString& informativeText, const QString& grantButton,
                         const QString& folderAccessButton) override;
    void showFolderAccessSettings() override;
    std::optional<QString> chooseFolderToGrant(const QString& folderPath, const QString& message,
                                               const QString& confirmButton) override;
    void showAccessRefused(const QString& text) override;

private:
    QPointer<QWidget> m_mainView;
};
