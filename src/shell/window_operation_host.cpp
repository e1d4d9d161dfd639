#include "shell/window_operation_host.h"

#include "dialogs/alerts.h"
#include "operations/zip_manager.h"
#include "platform/file_revealer.h"
#include "services/app_sound.h"

void WindowOperationHost::revealFiles(const QStringList& paths)
{
    globalShowInFinder(paths);
}

void WindowOperationHost::showMessage(const QString& text)
{
    globalPopupAlertMessageInSheetModal(m_window, text);
}

QString WindowOperationHost::soundName(qint64 audioIndex) const
{
    return APPSound::share().getSoundName(audioIndex);
}

void WindowOperationHost::playSound(const QString& soundName)
{
    APPSound::share().playSound(soundName);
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
