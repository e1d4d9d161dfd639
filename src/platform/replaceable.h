#pragma once

#include <atomic>

namespace platform {

// The slot behind each desktop service: the real implementation unless a replacement (a test's
// fake) is installed. Reading and replacing are safe from any thread; the replacement's owner
// keeps it alive while it is installed.
template <class Service>
class Replaceable {
public:
    explicit Replaceable(Service& real) : m_real(real) {}

    Service& get() const
    {
        Service* replacement = m_replacement.load();
        return replacement ? *replacement : m_real;
    }

    // nullptr restores the real implementation.
    void replace(Service* replacement) { m_replacement.store(replacement); }

private:
    Service& m_real;
    std::atomic<Service*> m_replacement{nullptr};
};

}  // namespace platform
