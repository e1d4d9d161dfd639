/*
 * Keeps one current progress sheet, shared between jobs on worker threads and a presenter.
 * globalPopupProgressBar makes a sheet with a fresh token, makes it current and passes it to the
 * presenter. The update functions write to whichever sheet is current. globalHideProgressBar
 * clears the sheet only when given its token, so a job that hides late cannot remove a newer job's
 * sheet. Each controller locks its own mutex for every read and write.
 */
#include "platform/progress_sheet.h"

#include <QMutexLocker>

#include <algorithm>
#include <atomic>

namespace platform {
namespace {

// Guards only which sheet is current; each sheet guards its own values.
QMutex g_currentMutex;
// A shared pointer lets a presenter or a worker that holds a sheet keep it alive after another
// sheet replaces it.
std::shared_ptr<GlobalProgressBarController> g_sProgressBarController;
// The increment is atomic, so concurrent popups get distinct tokens; the first is 1, so 0 names no
// sheet.
std::atomic<ProgressToken> g_lastToken{0};
// While this is null, sheets are still tracked and updated, but nothing presents or dismisses
// them.
ProgressSheetPresenter* g_presenter = nullptr;

std::uint32_t clampPercent(std::uint32_t percent)
{
    // For example, 150 becomes 100 and 42 stays 42.
    return std::min<std::uint32_t>(percent, 100);
}

}  // namespace

void GlobalProgressBarController::supportCancelOperate(bool bSupportCancel)
{
    QMutexLocker lock(&m_mutex);
    m_bSupportCancel = bSupportCancel;
}

bool GlobalProgressBarController::supportCancel() const
{
    QMutexLocker lock(&m_mutex);
    return m_bSupportCancel;
}

void GlobalProgressBarController::updateTitle(const QString& strTitle)
{
    QMutexLocker lock(&m_mutex);
    m_strTitle = strTitle;
}

void GlobalProgressBarController::updateMessage(const QString& strMessage)
{
    QMutexLocker lock(&m_mutex);
    m_strMessage = strMessage;
}

void GlobalProgressBarController::updateIndicator(std::uint32_t iValue)
{
    QMutexLocker lock(&m_mutex);
    // Once the user has cancelled, the indicator stays where it was while the job winds down.
    if (!m_bUserCancel)
        m_iIndicatorValue = iValue;
}

void GlobalProgressBarController::updateIndicator(std::uint32_t iValue, const QString& strMessage)
{
    QMutexLocker lock(&m_mutex);
    // After a cancel, the message is kept along with the value.
    if (m_bUserCancel)
        return;
    m_iIndicatorValue = iValue;
    m_strMessage = strMessage;
}

void GlobalProgressBarController::cancel()
{
    QMutexLocker lock(&m_mutex);
    // A sheet that does not support cancelling ignores the request, so isUserCancel stays false
    // for it.
    if (m_bSupportCancel)
        m_bUserCancel = true;
}

bool GlobalProgressBarController::isUserCancel() const
{
    QMutexLocker lock(&m_mutex);
    return m_bUserCancel;
}

void GlobalProgressBarController::setOnScreen(bool bOnScreen)
{
    QMutexLocker lock(&m_mutex);
    m_bOnScreen = bOnScreen;
}

bool GlobalProgressBarController::isOnScreen() const
{
    QMutexLocker lock(&m_mutex);
    return m_bOnScreen;
}

GlobalProgressBarController::Snapshot GlobalProgressBarController::snapshot() const
{
    QMutexLocker lock(&m_mutex);
    // All four values are read under one lock, so the presenter never mixes states from before and
    // after an update.
    return Snapshot{m_iIndicatorValue, m_strTitle, m_strMessage, m_bUserCancel};
}

void setProgressSheetPresenter(ProgressSheetPresenter* presenter)
{
    g_presenter = presenter;
}

std::shared_ptr<GlobalProgressBarController> currentProgressSheet()
{
    QMutexLocker lock(&g_currentMutex);
    return g_sProgressBarController;
}

}  // namespace platform

using namespace platform;

ProgressToken globalPopupProgressBar(const QString& strTitle, const QString& strMessage, bool bSupportCancel)
{
    auto sheet = std::make_shared<GlobalProgressBarController>(++g_lastToken);
    sheet->supportCancelOperate(bSupportCancel);
    sheet->updateTitle(strTitle);
    sheet->updateMessage(strMessage);
    std::shared_ptr<GlobalProgressBarController> previous;
    {
        QMutexLocker lock(&g_currentMutex);
        // The swap is done under the lock; the presenter is called only after the lock is
        // released.
        previous = std::exchange(g_sProgressBarController, sheet);
    }
    // A sheet left up by a job that never hid it would otherwise hang on the window for good.
    if (previous && g_presenter)
        g_presenter->dismiss(previous);
    if (g_presenter)
        g_presenter->present(sheet);
    return sheet->token();
}

void globalUpgradeProgressBar(std::uint32_t iPercentValue)
{
    // With no current sheet, the update is dropped.
    if (auto sheet = currentProgressSheet())
        sheet->updateIndicator(clampPercent(iPercentValue));
}

void globalUpgradeProgressBar(std::uint32_t iPercentValue, const QString& strMessage)
{
    if (auto sheet = currentProgressSheet())
        sheet->updateIndicator(clampPercent(iPercentValue), strMessage);
}

void globalUpgradeProgressBarTitle(const QString& strTitle)
{
    if (auto sheet = currentProgressSheet())
        sheet->updateTitle(strTitle);
}

bool globalIsUserCancelProgressBar()
{
    auto sheet = currentProgressSheet();
    // False when no sheet is current.
    return sheet && sheet->isUserCancel();
}

void globalHideProgressBar(ProgressToken token)
{
    std::shared_ptr<GlobalProgressBarController> sheet;
    {
        QMutexLocker lock(&g_currentMutex);
        // A different token means a newer popup has already replaced and dismissed this sheet.
        if (!g_sProgressBarController || g_sProgressBarController->token() != token)
            return;
        sheet = std::exchange(g_sProgressBarController, nullptr);
    }
    // Dismissing happens outside the lock, like in globalPopupProgressBar.
    if (g_presenter)
        g_presenter->dismiss(sheet);
}
