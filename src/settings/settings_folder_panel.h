#pragma once

// The folder panel that the settings panes open: the application's open panel for one folder,
// run modally. The panes only say what they ask for and act on the answer, so tests install a
// scripted runner in its place.

#include <QString>

#include <functional>
#include <optional>

class QWidget;

struct SettingsFolderRequest {
    QString strStartFolder;    // where the panel opens
    QString strPrompt;         // the confirm button's title
    QString strMessage;        // shown above the folders; empty for none
    QString strOnlyAllowPath;  // when set, the one folder that can be chosen
    bool bCanCreateDirectories = false;
    bool bRefuseSystemFolders = false;  // "/" and the system folders cannot be chosen
};

// Runs a modal folder panel over `parent`; the chosen folder, or nothing when the user cancelled.
using SettingsFolderPanelRunner = std::function<std::optional<QString>(QWidget* parent, const SettingsFolderRequest&)>;

// The application's open panel for one folder, run modally over the window of `parent`: the
// runner in use unless replaced.
std::optional<QString> runSettingsOpenPanel(QWidget* parent, const SettingsFolderRequest& request);

// Replaces the open panel; an empty runner leaves the panes without a panel (they then change nothing).
void setSettingsFolderPanel(SettingsFolderPanelRunner runner);

// The installed runner's answer, as a cleaned absolute path; nothing without a runner, and
// nothing when the answer is outside what the request allows (another folder than the only one
// allowed, or a refused system folder).
std::optional<QString> runSettingsFolderPanel(QWidget* parent, const SettingsFolderRequest& request);
