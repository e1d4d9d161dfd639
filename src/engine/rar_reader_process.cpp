#include "engine/rar_reader_process.h"

#include "engine/standard_streams.h"
#include "engine/unique_fd.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace brambole::engine {

using namespace brambole::plugin;

namespace {

// Address space for the reader beyond what the process holds already: a floor that holds the
// default RAR5 dictionary twice over (libarchive keeps a filtered copy of the window), and more for
// an archive that holds more, up to a ceiling no real RAR decoder needs.
constexpr uint64_t kBaseReaderMemory = 128ull << 20;
constexpr uint64_t kMaxReaderMemory = 2ull << 30;
// Processor time: a floor, and a second more for every so many bytes the archive holds (far slower
// than libarchive decodes).
constexpr uint64_t kBaseReaderSeconds = 2;
constexpr uint64_t kBytesPerReaderSecond = 4ull << 20;

uint64_t addressSpaceInUse()
{
    unsigned long long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%llu", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return pages * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
}

// Lowers a limit of this process to `soft` and `hard`, never above what it was.
bool lowerLimit(int resource, rlim_t soft, rlim_t hard)
{
    struct rlimit limit{};
    if (::getrlimit(resource, &limit) != 0)
        return false;
    limit.rlim_max = std::min(limit.rlim_max, hard);
    limit.rlim_cur = std::min({limit.rlim_cur, soft, limit.rlim_max});
    return ::setrlimit(resource, &limit) == 0;
}

// The whole of `size` bytes, or false at the pipe's end.
bool readAll(int fd, void* data, size_t size)
{
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

void sendReaderMessage(int fd, ReaderMessage type, uint32_t number, uint64_t offset, const void* data, size_t size)
{
    const ReaderMessageHead head{type, number, offset, size};
    if (writeAll(fd, &head, sizeof head) != sizeof head || (size > 0 && writeAll(fd, data, size) != size))
        ::_exit(1);
}

void sendReaderMessage(int fd, ReaderMessage type, uint32_t number, std::string_view text)
{
    sendReaderMessage(fd, type, number, 0, text.data(), text.size());
}

ReaderProcess::~ReaderProcess()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        reap();
    }
    if (m_in >= 0)
        ::close(m_in);
}

int ReaderProcess::reap()
{
    int status = 0;
    while (m_pid > 0 && ::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
    return status;
}

bool ReaderProcess::start(uint64_t held, const std::function<void(int out)>& read)
{
    const uint64_t memory = addressSpaceInUse() + std::min(kBaseReaderMemory + 4 * held, kMaxReaderMemory);
    const uint64_t seconds = kBaseReaderSeconds + held / kBytesPerReaderSecond;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return false;
    UniqueFd readEnd(ends[0]);
    UniqueFd writeEnd(ends[1]);
    const pid_t pid = ::fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        readEnd.reset();
        ::signal(SIGPIPE, SIG_IGN);
        ::signal(SIGXCPU, SIG_DFL);
        if (!lowerLimit(RLIMIT_CORE, 0, 0) || !lowerLimit(RLIMIT_AS, memory, memory) ||
            !lowerLimit(RLIMIT_CPU, seconds, seconds + 1))
            ::_exit(1);
        read(writeEnd.get());
        ::_exit(0);
    }
    m_pid = pid;
    m_in = readEnd.release();
    return true;
}

HRESULT ReaderProcess::waitReadable(const std::function<HRESULT()>& idle)
{
    struct pollfd ready{m_in, POLLIN, 0};
    for (;;) {
        const int n = ::poll(&ready, 1, 200);
        if (n > 0 || (n < 0 && errno != EINTR))
            return S_OK;
        if (HRESULT status = idle(); status != S_OK)
            return status;
    }
}

bool ReaderProcess::receive(ReaderMessageHead& head, std::string& bytes)
{
    if (!readAll(m_in, &head, sizeof head))
        return false;
    bytes.resize(static_cast<size_t>(head.length));
    return head.length == 0 || readAll(m_in, bytes.data(), bytes.size());
}

std::string ReaderProcess::stoppedReason()
{
    const int status = reap();
    if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL))
        return "reading took longer than the archive's size allows";
    return "the RAR reader failed";
}

}  // namespace brambole::engine
