#include "shell/window_operation_host.h"

#include "dialogs/alerts.h"
#include "operations/zip_manager.h"
#include "platform/file_revealer.h"

void WindowOperationHost::revealFiles(const QStringList& paths)
{
    globalShowInFinder(paths);
}

void WindowOperationHost::showMessage(const QString& text)
{
    globalPopupAlertMessageInSheetModal(m_window, text);
}

bool ZipManagerJobMonitor::isWork() const
{
    return ZipManager::share().isWork();
}

std::uint32_t ZipManagerJobMonitor::completedPercent() const
{
    return ZipManager::share().getCompletedPercent();
}

void ZipManagerJobMonitor::userCancelWork()
{
    ZipManager::share().userCancelWork();
}
