#include "settings/settings_folder_panel.h"

#include "dialogs/open_panel_ex.h"
#include "services/access_check.h"
#include "services/file_system_calls.h"

#include <QDir>

std::optional<QString> runSettingsOpenPanel(QWidget* parent, const SettingsFolderRequest& request)
{
    OpenPanelEx panel(parent ? parent->window() : nullptr);
    panel.setCanChooseFiles(false);
    panel.setCanChooseDirectories(true);
    panel.setAllowsMultipleSelection(false);
    panel.setCanCreateDirectories(request.bCanCreateDirectories);
    panel.setPrompt(request.strPrompt);
    panel.setMessage(request.strMessage);
    panel.setDirectoryPath(request.strStartFolder);
    panel.setOnlyAllowPath(request.strOnlyAllowPath);
    if (request.bRefuseSystemFolders)
        panel.setShouldEnable(&globalPanelShouldEnable);
    // Over the view that asked, where a sheet of it would hang.
    panel.setDisplayAreaView(parent);
    panel.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    if (panel.exec() != QDialog::Accepted || panel.chosenPaths().isEmpty())
        return std::nullopt;
    return panel.chosenPaths().first();
}

namespace {

SettingsFolderPanelRunner& runner()
{
    static SettingsFolderPanelRunner installed = runSettingsOpenPanel;
    return installed;
}

}  // namespace

void setSettingsFolderPanel(SettingsFolderPanelRunner r)
{
    runner() = std::move(r);
}

std::optional<QString> runSettingsFolderPanel(QWidget* parent, const SettingsFolderRequest& request)
{
    if (!runner()) {
        services::fs::printLine(QStringLiteral("The settings have no folder panel"));
        return std::nullopt;
    }
    const std::optional<QString> chosen = runner()(parent, request);
    if (!chosen || chosen->isEmpty() || !QDir::isAbsolutePath(*chosen))
        return std::nullopt;
    const QString path = QDir::cleanPath(*chosen);
    // The panel's own limits are its look; the answer is held to them here as well, so that a
    // panel that lets another folder through (a typed path, a bookmark) cannot widen the request.
    if (!request.strOnlyAllowPath.isEmpty() && path != QDir::cleanPath(request.strOnlyAllowPath))
        return std::nullopt;
    if (request.bRefuseSystemFolders && !globalPanelShouldEnable(path))
        return std::nullopt;
    return path;
}
