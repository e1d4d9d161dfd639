#pragma once

// The launcher icon's actions ("Compress with Brambole", "Extract with Brambole" in a dock's or a menu's
// right click) start the program without files: the window then asks for them in the open panel, and
// what the user chose goes the way a file manager's entry sends it.

#include "platform/single_instance.h"

#include <QStringList>

#include <functional>

class QWidget;
class OpenPanelEx;

// Opens the panel as a sheet of the window for the verb: files and folders to compress, or archives to
// extract, several at once. `chosen` runs once with the chosen paths when the user confirms; nothing runs
// when the panel is cancelled. The panel (returned, it deletes itself when closed) starts in the home
// folder.
OpenPanelEx* askForLauncherFiles(QWidget* window, platform::InstanceVerb verb,
                                 std::function<void(const QStringList& paths)> chosen);
