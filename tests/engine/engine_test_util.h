#pragma once

#include "engine/zip_engine.h"
#include "engine_fixtures.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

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

// Runs the engine in process; what it wrote to standard error, with its result in `result`.
inline std::string engineErrors(const std::vector<std::string>& args, int& result)
{
    testing::internal::CaptureStderr();
    result = runEngine(args);
    return testing::internal::GetCapturedStderr();
}

// The reference 7z command, and the folder of the scripts that make fixtures.
inline const std::string kReference = BRAMBOLE_REFERENCE_7Z;
inline const std::string kFixtures = BRAMBOLE_FIXTURE_SCRIPTS;

// Runs the reference command with these (quoted) arguments, silent and without input; its exit status.
inline int reference(const std::string& arguments)
{
    return runCommand(kReference + " " + arguments + " </dev/null >/dev/null 2>&1");
}

}  // namespace brambole::test
