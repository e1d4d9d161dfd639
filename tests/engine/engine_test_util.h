#pragma once

#include "engine/overwrite_question.h"
#include "engine/zip_engine.h"
#include "engine_fixtures.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace brambole::test {

inline std::string readWholeFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Writes a file, making the folders on its way.
inline void writeFile(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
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
        // Named by the entry itself: a link is listed under its own name, not its target's.
        std::string line = p.lexically_relative(root).string();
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

// Answers the engine's overwrite question with these lines, then with `atEnd`, for as long as it lives.
class ScriptedAnswers final : public brambole::engine::AnswerSource {
public:
    explicit ScriptedAnswers(std::vector<std::string> lines, Read atEnd = Read::End)
        : m_lines(std::move(lines)), m_atEnd(atEnd)
    {
        brambole::engine::setAnswerSource(this);
    }
    ~ScriptedAnswers() override { brambole::engine::setAnswerSource(nullptr); }
    ScriptedAnswers(const ScriptedAnswers&) = delete;
    ScriptedAnswers& operator=(const ScriptedAnswers&) = delete;

    Read readLine(std::string& line) override
    {
        if (m_next == m_lines.size())
            return m_atEnd;
        line = m_lines[m_next++];
        return Read::Line;
    }

private:
    std::vector<std::string> m_lines;
    Read m_atEnd;
    size_t m_next = 0;
};

// The engine's command-line tool as built.
inline const std::string kBrambole7z = std::string(BRAMBOLE_BINARY_DIR) + "/tools/brambole-7z";

// Runs a shell command line with its standard output, and error when `withErrors`, caught in a file of
// `scratch`; its exit status and what it wrote.
inline std::pair<int, std::string> runCapturing(const std::string& commandLine, const std::filesystem::path& scratch,
                                                bool withErrors)
{
    const std::filesystem::path out = scratch / "captured.txt";
    const int status =
        runCommand(commandLine + " >" + shellQuote(out.string()) + (withErrors ? " 2>&1" : " 2>/dev/null"));
    return {status, readWholeFile(out)};
}

// Runs the reference command with these (quoted) arguments, silent and without input; its exit status.
inline int reference(const std::string& arguments)
{
    return runCommand(kReference + " " + arguments + " </dev/null >/dev/null 2>&1");
}

// The item paths of the reference's technical listing ("l -slt"): a "Path = " line per item after
// the "----------" line (the lines before it are the archive's).
inline std::set<std::string> pathsOfTechnicalListing(const std::string& listing)
{
    std::set<std::string> paths;
    std::istringstream lines(listing);
    bool items = false;
    for (std::string line; std::getline(lines, line);) {
        items = items || line == "----------";
        if (items && line.rfind("Path = ", 0) == 0)
            paths.insert(line.substr(7));
    }
    return paths;
}

}  // namespace brambole::test
