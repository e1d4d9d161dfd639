#pragma once

// Small helpers for the file-service tests: a fresh folder per test and quick ways to fill it.

#include "support/test_env.h"

#include <QString>

#include <filesystem>
#include <fstream>
#include <string>

namespace brambole::test {

class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& hint = "files") : m_root(makeScratchDir(hint)) {}

    // The absolute path of a name inside the folder ("" for the folder itself).
    QString at(const std::string& relative = std::string()) const
    {
        return QString::fromStdString(relative.empty() ? m_root : m_root + "/" + relative);
    }
    std::string path(const std::string& relative) const { return m_root + "/" + relative; }

    void file(const std::string& relative, const std::string& content = std::string()) const
    {
        std::filesystem::create_directories(std::filesystem::path(path(relative)).parent_path());
        std::ofstream(path(relative)) << content;
    }
    void folder(const std::string& relative) const { std::filesystem::create_directories(path(relative)); }
    void link(const std::string& target, const std::string& relative) const
    {
        std::filesystem::create_symlink(target, path(relative));
    }
    bool has(const std::string& relative) const
    {
        std::error_code ec;
        return std::filesystem::exists(std::filesystem::symlink_status(path(relative), ec));
    }
    std::string read(const std::string& relative) const
    {
        std::ifstream in(path(relative));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::string m_root;
};

}  // namespace brambole::test
