#pragma once

// Holds a running engine command at its first cancel check at which `due` holds, until the user's
// cancel has reached the manager: what the test does meanwhile (a click on Cancel, another archive
// opened) lands while the command runs, however busy the machine is, and the check it waits at then
// sees the cancel. The hold ends at the latest after a minute, or when the object goes (a test that
// stops early).

#include "operations/zip_manager.h"
#include "support/act_at_check.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <utility>

namespace brambole::test {

class HoldUntilCancelled {
public:
    explicit HoldUntilCancelled(std::function<bool()> due)
        : m_hook(std::move(due), [this] {
              const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
              while (!m_released.load() && !ZipManager::share().isUserCancelWork() &&
                     std::chrono::steady_clock::now() < until)
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
          })
    {
    }
    ~HoldUntilCancelled() { m_released = true; }
    HoldUntilCancelled(const HoldUntilCancelled&) = delete;
    HoldUntilCancelled& operator=(const HoldUntilCancelled&) = delete;

    // Whether the command reached the hold.
    bool held() const { return m_hook.fired(); }

private:
    std::atomic<bool> m_released{false};
    // Declared last, so it goes first: its destructor waits for a hold already released.
    ActAtCheck m_hook;
};

}  // namespace brambole::test
