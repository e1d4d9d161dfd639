#pragma once

#include "shell/job_monitor.h"

#include <atomic>

// A job as the window sees it, with the engine's cancel flag behind it.
struct FakeJob : JobMonitor {
    std::atomic<bool> working{false};
    std::atomic<std::uint32_t> percent{0};
    std::atomic<int> cancelCalls{0};
    std::atomic<bool> engineCancel{false};
    // False for a read the window makes for itself.
    std::atomic<bool> askAbout{true};

    bool isWork() const override { return working; }
    bool isWorkToAskAbout() const override { return working && askAbout; }
    std::uint32_t completedPercent() const override { return percent; }
    void userCancelWork() override
    {
        ++cancelCalls;
        engineCancel = true;
    }
};
