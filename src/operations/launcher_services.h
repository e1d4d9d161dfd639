#pragma once

// What the extract, compress and package launchers need around them, behind one seam so that tests
// can stand in for the operations manager, the folder check and the folder panel.
//
// The application installs nothing: by default the manager is ZipManager::share(), the access test is
// globalCheckAccessPermission, messages go to the manager's host, and folders are chosen through the
// FolderPicker the window layer installs (without one, a launcher that needs a panel does nothing).

#include "operations/zip_manager.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// A folder panel: one folder at a time, new folders allowed, "/" and the system folders refused.
struct FolderPanelRequest {
    QWidget* sViewController = nullptr;  // the panel is a sheet on this view's window (nullptr: main window)
    QString strDefaultDirPath;           // where it opens
    QString strPrompt;                   // the confirm button's text, localized
};

// Shows the folder panel and, once the user confirmed a folder, keeps a grant for it and checks that it
// may be written; `onChosen` runs (on the GUI thread, later) only with a folder that passed. A cancelled
// panel or a folder that fails the check (the user is told in the window) calls nothing.
class FolderPicker {
public:
    virtual ~FolderPicker() = default;
    virtual void chooseFolder(const FolderPanelRequest& request, std::function<void(const QString& folder)> onChosen) = 0;
};

// The installed picker, or nullptr. The caller keeps ownership.
FolderPicker* folderPicker();
void setFolderPicker(FolderPicker* picker);

// Follows a view while what was chosen in it waits for a job: the view as long as it lives, nullptr once
// it has gone (its window closed). The window layer installs the tracker; without one a view is taken to
// live for the whole run.
using ViewTracker = std::function<std::function<QWidget*()>(QWidget* view)>;
void setViewTracker(ViewTracker tracker);
std::function<QWidget*()> followView(QWidget* view);

class LauncherServices {
public:
    virtual ~LauncherServices() = default;

    // ---- the operations manager ----
    virtual bool isWork() const;
    // A job holds the engine and the user sees it (see ZipManager::isWorkOnScreen).
    virtual bool isWorkOnScreen() const;
    // Runs `act` once the job that holds the engine has ended (see ZipManager::afterWork).
    virtual void afterWork(std::function<void()> act);
    virtual bool executeUncompressOperate(const QList<UncompressFileInfo>& sFileInfos, bool bDeleteTempFile,
                                          UncompressCompletion completionHandler);
    virtual bool executeCompressOperate(const CompressFileInfo& sCompressInfo, CompressCompletion completionHandler);
    virtual bool executeTestOperate(const UncompressFileInfo& sFileInfo, TestCompletion completionHandler);

    // ---- the user ----
    // Tells the user that a job runs and this request was not started.
    virtual void tellBusy();
    // Whether the folder may be written (and read).
    virtual bool checkAccess(const QString& strDirPath);
    virtual void chooseFolder(const FolderPanelRequest& request, std::function<void(const QString& folder)> onChosen);
};

// The services in use; tests install a fake (nullptr restores the default). The caller keeps ownership.
LauncherServices& launcherServices();
void setLauncherServices(LauncherServices* services);

// The busy rule every entry point follows, before it shows a panel or builds a request. While a job the
// user sees holds the engine (its progress sheet is on screen) the request is refused: true, and the
// user told. While a job out of sight holds it (one of a moment: an entry read for the preview, a
// listing that asks a password), nothing is refused: with `again` (the entry point itself, with what
// was chosen at the click) true is returned and `again` runs once that job has ended; without it
// false, and the job the caller then asks for waits for that one (ZipManager::runJob).
bool refuseWhileBusy(std::function<void()> again = {});
