#pragma once

#include "engine/zip_engine.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace brambole::test {

inline std::string readWholeFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Runs one engine command ("7z" is put first) with a fresh writable vector, as the application
// does, and returns its result code.
inline int runEngine(std::vector<std::string> args)
{
    args.insert(args.begin(), "7z");
    std::vector<char*> pointers;
    for (auto& a : args)
        pointers.push_back(a.data());
    return ZipExecuteCommand(static_cast<int32_t>(pointers.size()), pointers.data());
}

// The names in a folder, sorted.
inline std::vector<std::string> folderNames(const std::filesystem::path& dir)
{
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Every entry below `root`, with link targets and file contents, for before/after comparisons.
inline std::string snapshot(const std::filesystem::path& root)
{
    namespace fs = std::filesystem;
    std::string out;
    if (!fs::exists(fs::symlink_status(root)))
        return out;
    std::vector<std::string> lines;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path& p = it->path();
        std::string line = fs::relative(p, root).string();
        if (fs::is_symlink(fs::symlink_status(p)))
            line += " -> " + fs::read_symlink(p).string();
        else if (fs::is_regular_file(fs::symlink_status(p)))
            line += " = " + brambole::test::readWholeFile(p);
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    for (auto& l : lines)
        out += l + "\n";
    return out;
}

// A path quoted for sh.
inline std::string shellQuote(const std::string& text)
{
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

}  // namespace brambole::test
