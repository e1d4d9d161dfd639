#pragma once

// The benchmark programs' memory figures, read from /proc/self.

#include <fstream>
#include <string>

namespace bench {

// A "/proc/self/status" field in KiB ("VmRSS:", "VmHWM:"), 0 when absent.
inline long long statusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string name;
    long long value = 0;
    while (status >> name) {
        if (name == field) {
            status >> value;
            return value;
        }
        status.ignore(1 << 20, '\n');
    }
    return 0;
}

// Resets the peak resident size ("VmHWM:") to the current one.
inline void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

}  // namespace bench
