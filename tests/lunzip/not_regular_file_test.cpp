// A named input that is no regular file never holds the lzip tool in its open: a FIFO without a writer
// ends the run at once, whatever the mode, while a FIFO that a writer feeds is still read when testing.

#include "lunzip_fixture.h"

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

}  // namespace

TEST(NotRegularFile, AFifoWithoutAWriterEndsTheLzipToolAtOnce)
{
    const fs::path dir = brambole::test::makeScratchDir("lunzip-fifo");
    const fs::path fifo = dir / "pipe.lz";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(dir / "out");
    const std::vector<std::vector<std::string>> runs = {
        {"-t", fifo.string()},
        {"-d", "-o", (dir / "out").string(), fifo.string()},
        {"-c", "-d", fifo.string()},
    };
    for (const auto& args : runs) {
        SCOPED_TRACE(args.front());
        const std::optional<int> code = runWithin(args, fifo);
        ASSERT_TRUE(code.has_value()) << "the tool waited in the open of the FIFO";
        EXPECT_NE(*code, 0);
    }
    EXPECT_TRUE(namesIn(dir / "out").empty());
}

// A FIFO with its writer in place is read as a stream, as lzip reads one when testing.
TEST(NotRegularFile, AFifoWithAWriterIsStillTested)
{
    const fs::path dir = brambole::test::makeScratchDir("lunzip-fifo-fed");
    writeFile(dir / "data", mixedData(1000));
    ASSERT_EQ(lunzip({(dir / "data").string()}), 0);
    const std::string packed = readFile(dir / "data.lzip");
    const fs::path fifo = dir / "pipe.lz";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A reader of the test's own lets the writer open and write before the tool comes; it reads nothing.
    const int idle = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(idle, 0);
    const int fed = ::open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(fed, 0);
    std::thread writer([&] {
        for (std::size_t done = 0; done < packed.size();) {
            const ssize_t n = ::write(fed, packed.data() + done, packed.size() - done);
            if (n <= 0)
                break;
            done += std::size_t(n);
        }
        ::close(fed);
    });
    const std::optional<int> code = runWithin({"-t", fifo.string()}, fifo, 120);
    writer.join();
    ::close(idle);
    EXPECT_EQ(code, std::optional<int>(0));
}
