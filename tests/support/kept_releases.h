#pragma once

// Stands for the release thread while it lives: the trees the panes let go of are kept, untouched,
// until the test runs their release (runHanded), so that a test can tell what was freed on its own
// thread from what was handed over.

#include "model/background_release.h"

#include <utility>
#include <vector>

namespace brambole::test {

class KeptReleases {
public:
    KeptReleases() : m_before(setBackgroundRelease(&keep)) {}
    ~KeptReleases()
    {
        runHanded();
        setBackgroundRelease(m_before);
    }
    KeptReleases(const KeptReleases&) = delete;
    KeptReleases& operator=(const KeptReleases&) = delete;

    // How many releases were handed over and not yet run.
    static size_t handed() { return jobs().size(); }
    static void runHanded()
    {
        for (const auto& [release, context] : std::exchange(jobs(), {}))
            release(context);
    }

private:
    using Job = std::pair<void (*)(void*), void*>;
    static std::vector<Job>& jobs()
    {
        static std::vector<Job> list;
        return list;
    }
    static void keep(void (*release)(void* context), void* context) { jobs().emplace_back(release, context); }

    BackgroundRelease m_before;
};

}  // namespace brambole::test
