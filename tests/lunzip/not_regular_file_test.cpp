// A named input that is no regular file never holds the lzip tool beyond the reach of a cancel: a FIFO
// that the mode refuses is refused at once, one that it reads waits for its writer between cancel checks.

#include "lunzip_fixture.h"
#include "support/act_at_check.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <optional>
#include <sys/stat.h>
#include <thread>

using namespace lunzip_test;

namespace {

// Runs the tool on another thread; the code, or nothing when it is still running after `limit` seconds.
// A run held in the open of the FIFO is set free by a writer that comes and goes, so that a failing
// test ends rather than hangs.
std::optional<int> runWithin(const std::vector<std::string>& args, const fs::path& fifo, int limit = 10)
{
    auto run = std::async(std::launch::async, [args] { return lunzip(args); });
    if (run.wait_for(std::chrono::seconds(limit)) == std::future_status::ready)
        return run.get();
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0)
        ::close(writer);
    run.wait();
    return std::nullopt;
}

// The lzip file of some mixed data, made in `dir`.
std::string packedData(const fs::path& dir)
{
    writeFile(dir / "data", mixedData(1000));
    return lunzip({(dir / "data").string()}) == 0 ? readFile(dir / "data.lzip") : std::string();
}

bool writeAll(int fd, const std::string& data)
{
    for (std::size_t done = 0; done < data.size();) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

}  // namespace

// A FIFO that the mode refuses is refused at once; one that it reads is waited for, as a blocking open
// would wait, but only until a cancel (the application's, or a signal's).
TEST(NotRegularFile, AFifoWithoutAWriterHoldsTheLzipToolOnlyUntilACancel)
{
    const fs::path dir = brambole::test::makeScratchDir("lunzip-fifo");
    const fs::path fifo = dir / "pipe.lz";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(dir / "out");
    const std::optional<int> refused = runWithin({"-d", "-o", (dir / "out").string(), fifo.string()}, fifo);
    ASSERT_TRUE(refused.has_value()) << "the tool waited in the open of a FIFO it refuses";
    EXPECT_NE(*refused, 0);
    const std::vector<std::vector<std::string>> reading = {{"-t", fifo.string()},
                                                           {"-c", "-d", "-o", (dir / "out").string(), fifo.string()}};
    for (const auto& args : reading) {
        SCOPED_TRACE(args.front());
        std::atomic<bool> due{false};
        brambole::test::CancelAtCheck cancel([&due] { return due.load(); });
        auto run = std::async(std::launch::async, [args] { return lunzip(args); });
        EXPECT_EQ(run.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
            << "the tool gave up on the FIFO before its writer could come";
        due = true;
        ASSERT_EQ(run.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the cancel did not end the wait";
        EXPECT_TRUE(cancel.fired());
        EXPECT_EQ(run.get(), 1);
    }
    EXPECT_TRUE(namesIn(dir / "out").empty());
}

// The usual order of a pipeline: the reader starts, its writer comes a moment later; every byte is read.
TEST(NotRegularFile, AFifoWhoseWriterComesLaterIsTestedWhole)
{
    const fs::path dir = brambole::test::makeScratchDir("lunzip-fifo-late");
    const std::string packed = packedData(dir);
    const fs::path fifo = dir / "pipe.lz";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto run = std::async(std::launch::async, [&fifo] { return lunzip({"-t", fifo.string()}); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The writer opens once the tool has the FIFO open for reading (before, there is no reader), unless
    // the tool has ended already.
    int fed = -1;
    while ((fed = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && errno == ENXIO &&
           run.wait_for(std::chrono::milliseconds(10)) == std::future_status::timeout) {
    }
    ASSERT_GE(fed, 0) << "the tool ended before its writer came: " << run.get();
    ASSERT_EQ(::fcntl(fed, F_SETFL, 0), 0);
    EXPECT_TRUE(writeAll(fed, packed));
    ::close(fed);
    EXPECT_EQ(run.get(), 0);
}

// A FIFO with its writer in place is read as a stream, as lzip reads one when testing.
TEST(NotRegularFile, AFifoWithAWriterIsStillTested)
{
    const fs::path dir = brambole::test::makeScratchDir("lunzip-fifo-fed");
    const std::string packed = packedData(dir);
    const fs::path fifo = dir / "pipe.lz";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A reader of the test's own lets the writer open and write before the tool comes; it reads nothing.
    const int idle = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(idle, 0);
    const int fed = ::open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(fed, 0);
    std::thread writer([&] {
        writeAll(fed, packed);
        ::close(fed);
    });
    const std::optional<int> code = runWithin({"-t", fifo.string()}, fifo, 120);
    writer.join();
    ::close(idle);
    EXPECT_EQ(code, std::optional<int>(0));
}
