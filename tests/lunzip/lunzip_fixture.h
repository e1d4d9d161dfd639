#pragma once

// What the lzip tool's tests share: file helpers, the in-process run, and the `Lunzip` fixture with its
// lzip files made by tests/fixtures/make-lzip-fixtures.sh.

#include "lunzip/lunzip.h"

#include "support/test_env.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace lunzip_test {

namespace fs = std::filesystem;

inline std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeFile(const fs::path& p, const std::string& bytes)
{
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::set<std::string> namesIn(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

// Runs the tool with its own copy of the strings, as the application does (they must be writable).
inline int lunzip(const std::vector<std::string>& args)
{
    std::vector<std::string> copies{"lunzip"};
    copies.insert(copies.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : copies)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    return LunzipMain(int(copies.size()), argv.data());
}

// Data of every kind a compressor meets: text, incompressible bytes, long runs, repeated binary records.
inline std::string mixedData(std::size_t randomBytes = 100000)
{
    std::mt19937 random(20240607);
    const char* const words[] = {"archive", "member", "trailer", "bramble", "\xc3\xa9t\xc3\xa9", "0123", "x"};
    std::string data;
    while (data.size() < 200000)
        data += std::string(words[random() % 7]) + (random() % 9 == 0 ? "\n" : " ");
    for (std::size_t i = 0; i < randomBytes; ++i)
        data += char(random());
    data += std::string(50000, '\0');
    for (int i = 0; i < 2000; ++i)
        data += std::string("\x01\x02record", 8) + char(i) + char(i >> 8);
    return data;
}

// Points `fd` at `target` (standard input or output of this process) while it lives.
class Redirect
{
public:
    Redirect(int fd, int target) : m_fd(fd), m_saved(::dup(fd))
    {
        std::fflush(stdout);
        ::dup2(target, fd);
    }
    Redirect(const Redirect&) = delete;
    Redirect& operator=(const Redirect&) = delete;
    ~Redirect()
    {
        std::fflush(stdout);
        ::dup2(m_saved, m_fd);
        ::close(m_saved);
    }

private:
    int m_fd;
    int m_saved;
};

class Lunzip : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_fixtures = brambole::test::makeScratchDir("lzip-fixtures");
        const std::string script = std::string(BRAMBOLE_FIXTURE_SCRIPTS) + "/make-lzip-fixtures.sh";
        ASSERT_EQ(brambole::test::runCommand("bash '" + script + "' '" + s_fixtures.string() + "'"), 0);
        s_text = readFile(s_fixtures / "text");
        ASSERT_GT(s_text.size(), 200000u);
    }

    void SetUp() override
    {
        m_dir = brambole::test::makeScratchDir("lzip");
        m_out = m_dir / "out";
        fs::create_directory(m_out);
    }

    // A copy of a fixture under a new name in the test's folder.
    fs::path copyFixture(const char* fixture, const std::string& name)
    {
        const fs::path p = m_dir / name;
        fs::copy_file(s_fixtures / fixture, p);
        return p;
    }

    fs::path makeInput(const std::string& name, const std::string& bytes)
    {
        const fs::path p = m_dir / name;
        writeFile(p, bytes);
        return p;
    }

    static inline fs::path s_fixtures;
    static inline std::string s_text;
    fs::path m_dir;
    fs::path m_out;
};

}  // namespace lunzip_test
