/*
 * Opens a file panel as a sheet of the window when compress or extract starts without files, and
 * passes the confirmed selection to a callback. The panel deletes itself when closed, and the
 * callback lives in its signal connection.
 */
#include "shell/launcher_files.h"

#include "dialogs/open_panel_ex.h"
#include "dialogs/sheet_placement.h"
#include "model/strings.h"
#include "services/access_check.h"
#include "services/standard_folders.h"

OpenPanelEx* askForLauncherFiles(QWidget* window, platform::InstanceVerb verb,
                                 std::function<void(const QStringList& paths)> chosen)
{
    const bool compress = verb == platform::InstanceVerb::Compress;
    auto* panel = new OpenPanelEx(window);
    panel->setCanChooseFiles(true);
    // Folders are compressed whole; only archives are extracted.
    panel->setCanChooseDirectories(compress);
    panel->setAllowsMultipleSelection(true);
    panel->setCanCreateDirectories(false);
    panel->setShouldEnable(&globalPanelShouldEnable);
    panel->setPrompt(localizedString(QLatin1String(compress ? "msg.compress" : "msg.extract")));
    panel->setMessage(localizedString(QLatin1String(compress ? "msg.launcherChooseToCompress" : "msg.launcherChooseToExtract")));
    panel->setDirectoryPath(globalGetHomePath());
    makeSheetOf(panel, window);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // Only filesSelected runs the callback, so a cancel does nothing; an empty selection is
    // ignored too.
    QObject::connect(panel, &QFileDialog::filesSelected, panel, [chosen = std::move(chosen)](const QStringList& paths) {
        if (!paths.isEmpty())
            chosen(paths);
    });
    panel->open();
    return panel;
}
