#pragma once

// Denial can only be observed by a process that permissions bind. CI runs as root, where they
// never deny, so these helpers run a test body in a forked child that has dropped to the
// unprivileged "nobody" ids first. Run as an ordinary user, the child keeps that user's ids,
// and folders made read-only (0555) deny it just the same.

#include "support/test_env.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace brambole::test {

inline constexpr uid_t kNobodyId = 65534;

// Runs body in a child process without privileges and returns its exit status (the body's
// return value), or -1 when the child could not be made or died.
inline int runUnprivileged(const std::function<int()>& body)
{
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        if (::geteuid() == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(kNobodyId) != 0 || ::setuid(kNobodyId) != 0)
                ::_exit(125);
        }
        ::_exit(body());
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// A new folder (mode 0755) outside the private test root, which an unprivileged child cannot
// enter. Removed when the object goes out of scope (a failure fails the test).
class ReachableDir {
public:
    ReachableDir()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/brambole-reach-XXXXXX";
        if (!::mkdtemp(templ.data()) || ::chmod(templ.c_str(), 0755) != 0)
            throw std::runtime_error("cannot make a reachable folder");
        m_path = templ;
    }
    // Its folders opened to their owner again, everything goes, without following links.
    ~ReachableDir() { removeScratchTree(m_path); }
    ReachableDir(const ReachableDir&) = delete;
    ReachableDir& operator=(const ReachableDir&) = delete;

    const std::string& path() const { return m_path; }

    // A new folder inside with the given mode; its path.
    std::string folder(const std::string& name, mode_t mode) const
    {
        const std::string p = m_path + "/" + name;
        std::filesystem::create_directories(p);
        if (::chmod(p.c_str(), mode) != 0)
            throw std::runtime_error("cannot chmod " + p);
        return p;
    }

private:
    std::string m_path;
};

}  // namespace brambole::test
