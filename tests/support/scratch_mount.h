#pragma once

// A small file system of its own (tmpfs), mounted on a folder for one test and unmounted when the object
// goes. Mounting needs root, which CI has; elsewhere mounted() is false and the test skips. Made
// read-only, it refuses what a read-only mount refuses even to root.

#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/mount.h>
#include <sys/statvfs.h>

namespace brambole::test {

class ScratchMount {
public:
    // `size` as tmpfs takes it ("4m").
    explicit ScratchMount(const std::string& path, const std::string& size = "4m") : m_path(path)
    {
        std::filesystem::create_directories(path);
        m_mounted = ::mount("tmpfs", path.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
    }
    ~ScratchMount()
    {
        if (m_mounted)
            ::umount2(m_path.c_str(), MNT_DETACH);
    }
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;

    bool mounted() const { return m_mounted; }
    // The bytes still free on it; -1 when it cannot be asked.
    int64_t freeBytes() const
    {
        struct statvfs fs;
        return ::statvfs(m_path.c_str(), &fs) == 0 ? int64_t(fs.f_bavail) * int64_t(fs.f_frsize) : -1;
    }
    bool makeReadOnly() { return ::mount(nullptr, m_path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0; }

private:
    std::string m_path;
    bool m_mounted = false;
};

}  // namespace brambole::test
