#include "settings/settings_folder_panel.h"

#include "services/access_check.h"
#include "services/file_system_calls.h"

#include <QDir>

namespace {

SettingsFolderPanelRunner& runner()
{
    static SettingsFolderPanelRunner installed;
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
        services::fs::printLine(QStringLiteral("No folder panel is installed for the settings"));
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
