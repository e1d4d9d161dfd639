/*
 * Holds the process-wide hooks of the launcher: a folder picker, a view tracker and a
 * LauncherServices object, each in a file-local global. The default LauncherServices forwards its
 * job calls to ZipManager::share() and shows its busy message through the manager's host. The
 * setters only swap a pointer or the tracker, and nothing here deletes what is installed, so an
 * installed picker or services object must outlive its use. refuseWhileBusy uses the services to
 * decide whether a request goes ahead now, is refused with the busy message, or is queued to run
 * after the current job.
 */
#include "operations/launcher_services.h"

#include "model/strings.h"
#include "operations/operation_host.h"
#include "services/access_check.h"
#include "services/file_system_calls.h"

namespace {

FolderPicker* g_picker = nullptr;
LauncherServices* g_services = nullptr;
ViewTracker g_viewTracker;

}  // namespace

FolderPicker* folderPicker()
{
    return g_picker;
}

void setFolderPicker(FolderPicker* picker)
{
    g_picker = picker;
}

void setViewTracker(ViewTracker tracker)
{
    g_viewTracker = std::move(tracker);
}

std::function<QWidget*()> followView(QWidget* view)
{
    // Without a tracker, or for a null view, the returned function gives back the view pointer
    // exactly as captured.
    if (g_viewTracker && view)
        return g_viewTracker(view);
    return [view] { return view; };
}

bool LauncherServices::isWork() const
{
    return ZipManager::share().isWork();
}

bool LauncherServices::isWorkOnScreen() const
{
    return ZipManager::share().isWorkOnScreen();
}

void LauncherServices::afterWork(std::function<void()> act)
{
    ZipManager::share().afterWork(std::move(act));
}

bool LauncherServices::executeUncompressOperate(const QList<UncompressFileInfo>& sFileInfos, bool bDeleteTempFile,
                                                UncompressCompletion completionHandler)
{
    return ZipManager::share().executeUncompressOperate(sFileInfos, bDeleteTempFile, std::move(completionHandler));
}

bool LauncherServices::executeCompressOperate(const CompressFileInfo& sCompressInfo, CompressCompletion completionHandler)
{
    return ZipManager::share().executeCompressOperate(sCompressInfo, std::move(completionHandler));
}

bool LauncherServices::executeTestOperate(const UncompressFileInfo& sFileInfo, TestCompletion completionHandler)
{
    return ZipManager::share().executeTestOperate(sFileInfo, std::move(completionHandler));
}

void LauncherServices::tellBusy()
{
    const QString text = localizedString(QStringLiteral("msg.operationIsRunning"));
    // With no host installed, the message is printed as a console line instead.
    if (OperationHost* host = ZipManager::share().host())
        host->showMessage(text);
    else
        services::fs::printLine(text);
}

bool LauncherServices::checkAccess(const QString& strDirPath)
{
    return globalCheckAccessPermission(strDirPath, ReadWriteAccess::readAndWrite);
}

void LauncherServices::chooseFolder(const FolderPanelRequest& request, std::function<void(const QString&)> onChosen)
{
    if (FolderPicker* picker = folderPicker())
        picker->chooseFolder(request, std::move(onChosen));
    else
        services::fs::printLine(QStringLiteral("No folder panel is installed; nothing chosen"));
}

LauncherServices& launcherServices()
{
    // Built on first call, and used whenever no services object is installed, including after
    // setLauncherServices(nullptr).
    static LauncherServices defaults;
    return g_services ? *g_services : defaults;
}

void setLauncherServices(LauncherServices* services)
{
    g_services = services;
}

// True means the caller must not go ahead now: either the busy message was shown for a job on
// screen, or `again` was queued behind the job. False means go ahead, which is also the answer
// when a job runs off screen but no `again` was given.
bool refuseWhileBusy(std::function<void()> again)
{
    LauncherServices& services = launcherServices();
    if (!services.isWork())
        return false;
    if (services.isWorkOnScreen()) {
        services.tellBusy();
        return true;
    }
    if (!again)
        return false;
    services.afterWork(std::move(again));
    return true;
}
