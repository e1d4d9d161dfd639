#pragma once

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace brambole::test {

// One busy loop per processor for as long as it lives: on a loaded machine the window manager and the
// event loop interleave as they do on a user's busy desktop.
class BusyProcessors {
public:
    BusyProcessors()
    {
        for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i)
            m_loops.emplace_back([this] {
                volatile unsigned long spin = 0;
                while (!m_stop.load(std::memory_order_relaxed))
                    spin = spin + 1;
            });
    }
    ~BusyProcessors()
    {
        m_stop = true;
        for (std::thread& loop : m_loops)
            loop.join();
    }
    BusyProcessors(const BusyProcessors&) = delete;
    BusyProcessors& operator=(const BusyProcessors&) = delete;

private:
    std::atomic_bool m_stop{false};
    std::vector<std::thread> m_loops;
};

}  // namespace brambole::test
