#include "platform/progress_sheet.h"

#include <QMutexLocker>

#include <algorithm>
#include <atomic>

namespace platform {
namespace {

// Guards only which sheet is current; each sheet guards its own values.
QMutex g_currentMutex;
std::shared_ptr<ProgressSheetState> g_current;
std::atomic<ProgressToken> g_lastToken{0};
ProgressSheetPresenter* g_presenter = nullptr;

std::uint32_t clampPercent(std::uint32_t percent)
{
    return std::min<std::uint32_t>(percent, 100);
}

}  // namespace

ProgressSheetState::ProgressSheetState(ProgressToken token, QString title, QString message, bool supportCancel)
    : m_token(token), m_supportCancel(supportCancel), m_title(std::move(title)), m_message(std::move(message))
{
}

void ProgressSheetState::setValue(std::uint32_t percent)
{
    QMutexLocker lock(&m_mutex);
    if (!m_cancelled)
        m_value = percent;
}

void ProgressSheetState::setValue(std::uint32_t percent, const QString& message)
{
    QMutexLocker lock(&m_mutex);
    if (m_cancelled)
        return;
    m_value = percent;
    m_message = message;
}

void ProgressSheetState::setTitle(const QString& title)
{
    QMutexLocker lock(&m_mutex);
    m_title = title;
}

void ProgressSheetState::setMessage(const QString& message)
{
    QMutexLocker lock(&m_mutex);
    m_message = message;
}

void ProgressSheetState::setCounters(const ProgressCounters& counters)
{
    QMutexLocker lock(&m_mutex);
    if (!m_cancelled)
        m_counters = counters;
}

void ProgressSheetState::cancel()
{
    QMutexLocker lock(&m_mutex);
    if (m_supportCancel)
        m_cancelled = true;
}

bool ProgressSheetState::isCancelled() const
{
    QMutexLocker lock(&m_mutex);
    return m_cancelled;
}

ProgressSheetState::Snapshot ProgressSheetState::snapshot() const
{
    QMutexLocker lock(&m_mutex);
    return Snapshot{m_value, m_title, m_message, m_cancelled, m_counters};
}

void setProgressSheetPresenter(ProgressSheetPresenter* presenter)
{
    g_presenter = presenter;
}

std::shared_ptr<ProgressSheetState> currentProgressSheet()
{
    QMutexLocker lock(&g_currentMutex);
    return g_current;
}

}  // namespace platform

using namespace platform;

ProgressToken globalPopupProgressBar(const QString& strTitle, const QString& strMessage, bool bSupportCancel)
{
    auto sheet = std::make_shared<ProgressSheetState>(++g_lastToken, strTitle, strMessage, bSupportCancel);
    std::shared_ptr<ProgressSheetState> previous;
    {
        QMutexLocker lock(&g_currentMutex);
        previous = std::exchange(g_current, sheet);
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
    if (auto sheet = currentProgressSheet())
        sheet->setValue(clampPercent(iPercentValue));
}

void globalUpgradeProgressBar(std::uint32_t iPercentValue, const QString& strMessage)
{
    if (auto sheet = currentProgressSheet())
        sheet->setValue(clampPercent(iPercentValue), strMessage);
}

void globalUpgradeProgressBarTitle(const QString& strTitle)
{
    if (auto sheet = currentProgressSheet())
        sheet->setTitle(strTitle);
}

void globalUpgradeProgressCounters(const ProgressCounters& counters)
{
    if (auto sheet = currentProgressSheet())
        sheet->setCounters(counters);
}

bool globalIsUserCancelProgressBar()
{
    auto sheet = currentProgressSheet();
    return sheet && sheet->isCancelled();
}

void globalHideProgressBar(ProgressToken token)
{
    std::shared_ptr<ProgressSheetState> sheet;
    {
        QMutexLocker lock(&g_currentMutex);
        if (!g_current || g_current->token() != token)
            return;
        sheet = std::exchange(g_current, nullptr);
    }
    if (g_presenter)
        g_presenter->dismiss(sheet);
}
