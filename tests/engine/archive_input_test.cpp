// What the engine takes as an archive: only regular files, refused at once otherwise (a FIFO would
// block the open or the reads for ever), and what opening one costs when no format takes it.

#include "engine/zip_engine.h"

#include "engine_test_util.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;
using brambole::test::runCommand;
using brambole::test::runEngine;
using brambole::test::shellQuote;

namespace {

using brambole::test::kReference;

// Opens the writing end of each FIFO once a few seconds have passed, so that a command blocked on
// one of them goes on (reading nothing) and the test fails instead of hanging; counts the times it
// had to.
class FifoRescue {
public:
    explicit FifoRescue(std::vector<fs::path> fifos) : m_fifos(std::move(fifos))
    {
        m_thread = std::thread([this] {
            const auto start = std::chrono::steady_clock::now();
            while (!m_done) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                if (std::chrono::steady_clock::now() - start < std::chrono::seconds(3))
                    continue;
                for (const fs::path& fifo : m_fifos) {
                    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                    if (fd >= 0) {
                        ++m_rescues;
                        ::close(fd);
                    }
                }
            }
        });
    }
    ~FifoRescue()
    {
        m_done = true;
        m_thread.join();
    }
    int rescues() const { return m_rescues; }

private:
    std::vector<fs::path> m_fifos;
    std::atomic<bool> m_done{false};
    std::atomic<int> m_rescues{0};
    std::thread m_thread;
};

// A bound Unix socket at `path`; the descriptor stays open for the test's run.
int makeSocket(const fs::path& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

// A FIFO, a socket and a device are no archives: list, test and extract refuse each at once, and a
// volume set whose second volume is a FIFO is a set with a missing volume.
TEST(ArchiveInput, OnlyRegularFilesAreOpened)
{
    const fs::path dir = brambole::test::makeScratchDir("not-regular");
    ASSERT_EQ(::mkfifo((dir / "pipe.7z").c_str(), 0600), 0);
    // A short name: a socket's path has a small limit.
    const fs::path socketPath = fs::path("/tmp") / ("brambole-sock-" + std::to_string(::getpid()));
    fs::remove(socketPath);
    const int socketFd = makeSocket(socketPath);
    ASSERT_GE(socketFd, 0);
    ASSERT_EQ(runCommand("head -c 3000 /dev/urandom > " + shellQuote(dir / "data.bin") + " && cd " +
                         shellQuote(dir) + " && " + kReference + " a -mx=0 -v1k vol.7z data.bin >/dev/null"),
              0);
    fs::remove(dir / "vol.7z.002");
    ASSERT_EQ(::mkfifo((dir / "vol.7z.002").c_str(), 0600), 0);

    FifoRescue rescue({dir / "pipe.7z", dir / "vol.7z.002"});
    const std::string paths[] = {(dir / "pipe.7z").string(), socketPath.string(), "/dev/null",
                                 (dir / "vol.7z.001").string()};
    for (const std::string& path : paths) {
        for (const char* command : {"l", "t", "x"}) {
            SCOPED_TRACE(std::string(command) + " " + path);
            testing::internal::CaptureStderr();
            const int result = runEngine({command, "-y", "-o" + (dir / "out").string(), "--", path});
            const std::string errors = testing::internal::GetCapturedStderr();
            EXPECT_EQ(result, ZIP_RESULT_FAILED);
            if (std::string(command) == "l" && path != paths[3]) {
                EXPECT_NE(errors.find(path + " is not a file"), std::string::npos) << errors;
            }
        }
    }
    EXPECT_EQ(rescue.rescues(), 0);
    ::close(socketFd);
    fs::remove(socketPath);
}

// A file that no format takes is searched for an archive after leading data; the search reads at
// most the file, not a window of several MiB for every open. Measured as the peak memory of the
// command against that of listing a small zip.
TEST(ArchiveInput, SearchingASmallFileCostsNoLargeWindow)
{
    const fs::path dir = brambole::test::makeScratchDir("search-window");
    std::ofstream(dir / "junk.bin") << std::string(1000, 'j');
    ASSERT_EQ(runCommand("cd " + shellQuote(dir) + " && python3 -c \"import zipfile\n"
                         "zipfile.ZipFile('small.zip', 'w').writestr('a.txt', 'a')\""),
              0);
    const std::string tool = std::string(BRAMBOLE_BINARY_DIR) + "/tools/brambole-7z";
    const auto peakKiB = [&](const std::string& archive) {
        const fs::path peak = dir / (archive + ".peak");
        EXPECT_EQ(runCommand("python3 -c \"import resource, subprocess, sys\n"
                             "subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)\n"
                             "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)\" " +
                             shellQuote(tool) + " l -- " + shellQuote((dir / archive).string()) + " > " +
                             shellQuote(peak)),
                  0);
        return std::stol("0" + brambole::test::readWholeFile(peak));
    };
    const long zip = peakKiB("small.zip");
    const long junk = peakKiB("junk.bin");
    EXPECT_LT(junk - zip, 2048) << "zip " << zip << " KiB, junk " << junk << " KiB";
}
