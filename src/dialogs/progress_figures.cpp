/*
 * Turns a job's progress counters into the line under the progress bar. progressFiguresText joins
 * three parts with a middle dot: the percent from progressPercent, a done-of-total size pair when
 * the counters count bytes, and the text from timeLeftText. TimeLeftEstimate keeps the first and
 * the latest sample of the current count. A caller feeds it through add and passes the result of
 * secondsLeft into progressFiguresText.
 */
#include "dialogs/progress_figures.h"

#include "model/strings.h"
#include "services/size_text.h"

#include <QStringList>

#include <algorithm>
#include <cstdint>

namespace {

QString msg(const char* key)
{
    return localizedString(QString::fromLatin1(key));
}

QString sizeText(std::uint64_t bytes)
{
    // Counts above INT64_MAX are clamped, so the cast to qint64 cannot turn them negative.
    return globalConvertSize(qint64(std::min<std::uint64_t>(bytes, INT64_MAX)));
}

}  // namespace

void TimeLeftEstimate::add(std::int64_t elapsedMs, std::uint64_t completed, std::uint64_t total)
{
    // A restart with a total of 0 leaves m_started false, so the next sample restarts again and
    // becomes the first one.
    const bool restart = !m_started || total != m_total || completed < m_lastCompleted;
    if (restart) {
        m_started = total > 0;
        m_firstMs = elapsedMs;
        m_firstCompleted = completed;
        m_total = total;
    }
    m_lastMs = elapsedMs;
    m_lastCompleted = completed;
}

std::optional<std::int64_t> TimeLeftEstimate::secondsLeft() const
{
    const std::int64_t spanMs = m_lastMs - m_firstMs;
    if (!m_started || spanMs < kSettleMs || m_lastCompleted <= m_firstCompleted || m_lastCompleted >= m_total)
        return std::nullopt;
    const double rate = double(m_lastCompleted - m_firstCompleted) / double(spanMs);  // per millisecond
    const double leftMs = double(m_total - m_lastCompleted) / rate;
    // Rounds to the nearest second. For example, 1000 counted in 4000 ms is 0.25 per ms, so 3000
    // left takes 12000 ms, which gives 12.
    return std::int64_t(leftMs / 1000.0 + 0.5);
}

std::optional<int> progressPercent(const platform::ProgressCounters& counters)
{
    if (counters.total == 0)
        return std::nullopt;
    const auto done = std::min(counters.completed, counters.total);
    // The 128-bit product cannot overflow for any 64-bit count. The division truncates, so 2 of 3
    // gives 66.
    return int(static_cast<unsigned __int128>(done) * 100 / counters.total);
}

QString progressFiguresText(const platform::ProgressCounters& counters, std::optional<std::int64_t> secondsLeft)
{
    const std::optional<int> percent = progressPercent(counters);
    if (!percent)
        return {};
    QStringList parts{msg("msg.progressPercent").arg(*percent)};
    if (counters.bytes)
        parts << msg("msg.progressSizeOfTotal").arg(sizeText(std::min(counters.completed, counters.total)),
                                                     sizeText(counters.total));
    if (secondsLeft)
        parts << timeLeftText(*secondsLeft);
    return parts.join(QStringLiteral(" · "));
}

QString timeLeftText(std::int64_t seconds)
{
    if (seconds < 10)
        return msg("msg.progressFewSecondsLeft");
    // Rounded to tens: 44 gives 40, 45 gives 50 and 54 gives 50.
    if (seconds < 55)
        return msg("msg.progressSecondsLeft").arg((seconds + 5) / 10 * 10);
    // Rounded to the nearest minute: 55 to 89 seconds give 1 and 90 gives 2.
    const std::int64_t minutes = (seconds + 30) / 60;
    if (minutes <= 1)
        return msg("msg.progressMinuteLeft");
    if (minutes < 60)
        return msg("msg.progressMinutesLeft").arg(minutes);
    return msg("msg.progressHoursLeft").arg(minutes / 60).arg(minutes % 60);
}
