#include "test_env.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace brambole::test {
namespace {

std::string g_root;

void removeRoot()
{
    if (g_root.empty() || std::getenv("BRAMBOLE_KEEP_TEST_DIRS"))
        return;
    std::error_code ec;
    // remove_all never follows symbolic links, so a link a test made cannot reach outside.
    std::filesystem::remove_all(g_root, ec);
}

std::string makeDir(const std::string& name, mode_t mode)
{
    std::string path = g_root + "/" + name;
    if (::mkdir(path.c_str(), mode) != 0 || ::chmod(path.c_str(), mode) != 0)
        throw std::runtime_error("cannot create " + path);
    return path;
}

}  // namespace

void setUpPrivateEnvironment()
{
    if (!g_root.empty())
        return;
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/brambole-test-XXXXXX";
    if (!::mkdtemp(templ.data()))
        throw std::runtime_error("mkdtemp failed");
    g_root = templ;
    std::atexit(removeRoot);

    ::setenv("XDG_CONFIG_HOME", makeDir("config", 0700).c_str(), 1);
    ::setenv("XDG_DATA_HOME", makeDir("data", 0700).c_str(), 1);
    ::setenv("XDG_CACHE_HOME", makeDir("cache", 0700).c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", makeDir("runtime", 0700).c_str(), 1);
    ::setenv("HOME", makeDir("home", 0700).c_str(), 1);
    ::setenv("LANG", "C.UTF-8", 1);
    ::unsetenv("LC_ALL");
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The fixture scripts import one another; their byte-code caches would land in the source tree.
    ::setenv("PYTHONDONTWRITEBYTECODE", "1", 1);
}

const std::string& privateRoot()
{
    return g_root;
}

std::string makeScratchDir(const std::string& hint)
{
    std::string templ = g_root + "/" + hint + "-XXXXXX";
    if (!::mkdtemp(templ.data()))
        throw std::runtime_error("mkdtemp failed");
    return templ;
}

int runCommand(const std::string& commandLine)
{
    int status = std::system(commandLine.c_str());
    if (status == -1)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace brambole::test
