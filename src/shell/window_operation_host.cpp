#include "shell/window_operation_host.h"

#include "dialogs/alerts.h"
#include "dialogs/item_problems_alert.h"
#include "operations/zip_manager.h"
#include "platform/file_revealer.h"

void WindowOperationHost::revealFiles(const QStringList& paths)
{
    // A job's result, shown as the settings say: a failure is told once, with the setting that stops it.
    globalShowInFinder(paths, platform::DesktopAct::jobResult);
}

void WindowOperationHost::revealRequestedFiles(const QStringList& paths)
{
    // No setting turns these off: a failure names none. Told once in the run like a job's result: with
    // no file manager every extraction of chosen items would end in the same alert, long after it, over
    // what the user does by then.
    globalShowInFinder(paths, platform::DesktopAct::actionResult);
}

void WindowOperationHost::showMessage(const QString& text)
{
    globalPopupAlertMessageInSheetModal(m_window, text);
}

void WindowOperationHost::showItemProblems(const QString& title, const QString& message, const QStringList& lines,
                                           bool failed)
{
    showItemProblemsAlert(m_window, title, message, lines, failed ? AlertKind::error : AlertKind::warning);
}

bool ZipManagerJobMonitor::isWork() const
{
    return ZipManager::share().isWork();
}

bool ZipManagerJobMonitor::isWorkToAskAbout() const
{
    return ZipManager::share().isWorkToAskAbout();
}

std::uint32_t ZipManagerJobMonitor::completedPercent() const
{
    return ZipManager::share().getCompletedPercent();
}

void ZipManagerJobMonitor::userCancelWork()
{
    ZipManager::share().userCancelWork();
}
