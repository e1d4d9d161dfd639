#pragma once

#include "platform/access_prompt.h"

#include <QPointer>
#include <QWidget>

// The folder-access questions as the main window asks them: an alert over the main view, the
// folder-access pane as a sheet, the open panel limited to one folder, and the refusal as a sheet
// after the current event.
class WindowAccessPrompter final : public platform::AccessPrompter {
public:
    explicit WindowAccessPrompter(QWidget* mainView) : m_mainView(mainView) {}

    Choice askHowToGrant(const QString& messageText, const QString& informativeText, const QString& grantButton,
                         const QString& folderAccessButton, const QString& cancelButton) override;
    void showFolderAccessSettings() override;
    std::optional<QString> chooseFolderToGrant(const QString& folderPath, const QString& message,
                                               const QString& confirmButton) override;
    void showAccessRefused(const QString& text) override;

private:
    QPointer<QWidget> m_mainView;
};
