#pragma once

#include "platform/progress_sheet.h"

#include <QString>

#include <cstdint>
#include <optional>

// The figures under the progress bar: how much of how much is done, and how long the rest will take.

// Estimates the time left from the counters seen so far. Each engine command counts again from 0 (one
// archive after the other, a temporary tar first), so a total that changes or a count that goes back
// starts the estimate afresh. No estimate before kSettleMs of steady counting, nor without progress.
class TimeLeftEstimate {
public:
    static constexpr std::int64_t kSettleMs = 3000;

    // elapsedMs: a steady clock in milliseconds.
    void add(std::int64_t elapsedMs, std::uint64_t completed, std::uint64_t total);
    std::optional<std::int64_t> secondsLeft() const;

private:
    bool m_started = false;
    std::int64_t m_firstMs = 0;
    std::uint64_t m_firstCompleted = 0;
    std::int64_t m_lastMs = 0;
    std::uint64_t m_lastCompleted = 0;
    std::uint64_t m_total = 0;
};

// The share done, 0 to 100, from counters that know their total; nothing before the total is known.
std::optional<int> progressPercent(const platform::ProgressCounters& counters);

// "42% · 1.2 GB of 2.9 GB · About 3 minutes left": the sizes only where the counters count bytes, the
// time only when estimated. Empty before the job has counted its work.
QString progressFiguresText(const platform::ProgressCounters& counters, std::optional<std::int64_t> secondsLeft);

// "A few seconds left", "About 40 seconds left", "About a minute left", "About 12 minutes left",
// "About 2 h 5 min left".
QString timeLeftText(std::int64_t seconds);
