#include "engine_run.h"

#include "engine/zip_engine.h"
#include "lunzip/lunzip.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace brambole::fuzz {

namespace {

constexpr rlim_t kMaxFileSize = 64 << 20;

// libFuzzer installs its own handler for the signal of a file grown past the cap, which ends the
// run, after the harness's initialization: it is ignored again before every command.
void ignoreFileSizeSignal()
{
    ::signal(SIGXFSZ, SIG_IGN);
}

std::vector<char*> argumentVector(const char* program, std::vector<std::string>& args)
{
    ignoreFileSizeSignal();
    args.insert(args.begin(), program);
    std::vector<char*> pointers;
    for (std::string& a : args)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

void prepareProcess()
{
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
        ::dup2(null, STDOUT_FILENO);
        ::close(null);
    }
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    // A few kilobytes can decompress to gigabytes: a file written past the cap fails to grow (EFBIG,
    // an item error) instead of filling the disk. See ignoreFileSizeSignal() for the signal.
    rlimit size{kMaxFileSize, kMaxFileSize};
    ::setrlimit(RLIMIT_FSIZE, &size);
}

int32_t runEngine(std::vector<std::string> args)
{
    std::vector<char*> argv = argumentVector("7z", args);
    return ZipExecuteCommand(static_cast<int32_t>(argv.size() - 1), argv.data());
}

int32_t runLunzip(std::vector<std::string> args)
{
    std::vector<char*> argv = argumentVector("lunzip", args);
    return LunzipMain(static_cast<int32_t>(argv.size() - 1), argv.data());
}

void require(bool ok, const std::string& why)
{
    if (ok)
        return;
    std::fprintf(stderr, "\nfuzz: %s\n", why.c_str());
    std::fflush(stderr);
    std::abort();
}

}  // namespace brambole::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    brambole::fuzz::prepareProcess();
    return 0;
}
