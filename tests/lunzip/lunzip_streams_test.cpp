// Standard input and output: "-c" in every mode, standard input read once ("-" or no name), the
// terminal refusals, and the command interrupted while it reads a stalled pipe or writes a file.

#include "lunzip_fixture.h"
#include "support/signal_at_write.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>

namespace {

using namespace lunzip_test;
using brambole::test::runCommand;

// What the real lzip decodes from `lz` (multimember included); "<failed>" when it refuses it.
std::string lzipDecoded(const fs::path& scratch, const std::string& lz)
{
    const fs::path in = scratch / "check.lz";
    const fs::path out = scratch / "check.out";
    writeFile(in, lz);
    const int status = runCommand("lzip -d -c '" + in.string() + "' > '" + out.string() + "'");
    std::string decoded = status == 0 ? readFile(out) : "<failed>";
    fs::remove(in);
    fs::remove(out);
    return decoded;
}

// Runs the tool in-process with `input` on standard input (through a pipe fed by another thread when
// `piped`, else as an open file) and its standard output into a file; `output` gets what it wrote.
int runWithStreams(const fs::path& scratch, const std::vector<std::string>& args, const std::string& input,
                   bool piped, std::string& output)
{
    const fs::path outPath = scratch / "stdout";
    const int out = ::open(outPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    int in = -1;
    int feed = -1;
    if (piped) {
        int ends[2];
        EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        in = ends[0];
        feed = ends[1];
    } else {
        writeFile(scratch / "stdin", input);
        in = ::open((scratch / "stdin").c_str(), O_RDONLY | O_CLOEXEC);
    }
    // A tool that stops reading early must not take the test down with SIGPIPE.
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &previous);
    std::thread feeder([&] {
        if (feed < 0)
            return;
        for (std::size_t done = 0; done < input.size();) {
            const ssize_t n = ::write(feed, input.data() + done, input.size() - done);
            if (n <= 0)
                break;  // the tool stopped reading
            done += std::size_t(n);
        }
        ::close(feed);
    });
    int result = 0;
    {
        const Redirect stdinRedirect(STDIN_FILENO, in);
        const Redirect stdoutRedirect(STDOUT_FILENO, out);
        result = lunzip(args);
    }
    ::close(in);
    feeder.join();
    ::sigaction(SIGPIPE, &previous, nullptr);
    ::close(out);
    output = readFile(outPath);
    fs::remove(outPath);
    fs::remove(scratch / "stdin");
    return result;
}

TEST_F(Lunzip, StandardInputAndStandardOutput)
{
    const std::string mixed = mixedData();
    const std::string single = readFile(s_fixtures / "single.lz");
    const std::string multi = readFile(s_fixtures / "multi.lz");
    const std::string trailing = readFile(s_fixtures / "trailing.lz");
    const std::string lzma = readFile(s_fixtures / "single.lzma");
    const std::string a = makeInput("a.txt", s_text).string();
    const std::string b = makeInput("b.bin", mixed).string();
    const std::string lz = copyFixture("multi.lz", "m.lz").string();
    const std::string out = m_out.string();
    // Decoding needs its folder even where its output would go to standard output.
    const std::string noFolder = "lunzip not set store dir path ...\n";
    // `expected` is what lzip decodes from the output when `compressed`, else the output itself.
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string input;
        bool piped;
        int result;
        std::string expected;
        bool compressed;
    };
    const Case cases[] = {
        {"compress, no name, from a file", {}, mixed, false, 0, mixed, true},
        {"compress '-' from a pipe", {"-"}, mixed, true, 0, mixed, true},
        {"standard input is read once", {"-9", "-", "", "-"}, s_text, true, 0, s_text, true},
        {"compress nothing", {}, "", true, 0, "", true},
        {"compress two files with -c", {"-c", a, b}, "", false, 0, s_text + mixed, true},
        {"decode a multimember pipe", {"-d", "-o", out}, multi, true, 0, s_text, false},
        {"decode trailing data from a pipe", {"-d", "-o", out}, trailing, true, 0, s_text, false},
        {"decode lzma-alone from a pipe", {"-d", "-o", out, "-"}, lzma, true, 0, s_text, false},
        {"decode a file on standard input", {"-d", "-o", out}, single, false, 0, s_text, false},
        {"decode files with -c", {"-c", "-d", "-o", out, lz, lz}, "", false, 0, s_text + s_text, false},
        {"decode a pipe with -c", {"-c", "-d", "-o", out}, single, true, 0, s_text, false},
        {"decode a pipe without a folder", {"-d"}, multi, true, 12, noFolder, false},
        {"decode files with -c without a folder", {"-dc", lz, lz}, "", false, 12, noFolder, false},
        {"decode an empty pipe", {"-d", "-o", out}, "", true, 12, "", false},
        {"test a pipe", {"-t"}, multi, true, 0, "", false},
        {"test with -c writes nothing", {"-t", "-c", lz}, "", false, 0, "", false},
        {"test trailing data with -a", {"-t", "-a"}, trailing, true, 12, "", false},
        {"test nothing at all", {"-t"}, "", false, 12, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string output;
        testing::internal::CaptureStderr();
        EXPECT_EQ(runWithStreams(m_dir, c.args, c.input, c.piped, output), c.result);
        testing::internal::GetCapturedStderr();
        if (c.compressed)
            EXPECT_TRUE(lzipDecoded(m_dir, output) == c.expected);
        else
            EXPECT_TRUE(output == c.expected) << output.size() << " bytes instead of " << c.expected.size();
        // Standard output was the only output: nothing beside the inputs, nothing in the folder.
        EXPECT_EQ(namesIn(m_dir), (std::set<std::string>{"out", "a.txt", "b.bin", "m.lz"}));
        EXPECT_TRUE(namesIn(m_out).empty());
    }

    // Once only, whatever names stand for it: the same bytes as one member of the same input.
    std::string once;
    std::string twice;
    ASSERT_EQ(runWithStreams(m_dir, {"-"}, s_text, true, once), 0);
    ASSERT_EQ(runWithStreams(m_dir, {"-", "-"}, s_text, true, twice), 0);
    EXPECT_TRUE(once == twice);
}

TEST_F(Lunzip, CompressedDataNeverComesFromOrGoesToATerminal)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(terminal, 0);
    const fs::path text = makeInput("t.txt", s_text);
    const fs::path lz = copyFixture("single.lz", "s.lz");
    const int file = ::open(lz.c_str(), O_RDONLY | O_CLOEXEC);
    const std::string reading = "pdlzip: I won't read compressed data from a terminal.\n";
    const std::string writing =
        "pdlzip: I won't write compressed data to a terminal.\nTry 'lunzip --help' for more information.\n";
    struct Case { const char* what; std::vector<std::string> args; bool terminalIn; std::string errors; };
    const Case cases[] = {
        {"decode from a terminal", {"-d", "-o", m_out.string()}, true, reading},
        {"test from a terminal", {"-t", "-"}, true, reading},
        {"compress to a terminal", {}, false, writing},
        {"compress a file to a terminal", {"-c", text.string()}, false, writing},
        {"quietly", {"-q", "-c", text.string()}, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStderr();
        int result = 0;
        {
            const Redirect in(STDIN_FILENO, c.terminalIn ? terminal : file);
            const Redirect out(STDOUT_FILENO, c.terminalIn ? file : terminal);
            result = lunzip(c.args);
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.errors);
        EXPECT_EQ(result, 12);
        EXPECT_EQ(namesIn(m_dir), (std::set<std::string>{"out", "t.txt", "s.lz"}));
        EXPECT_TRUE(namesIn(m_out).empty());
    }
    ::close(file);
    ::close(terminal);
    ::close(master);
}

// Starts brambole-lunzip with `args`, its standard input from `input`, its standard output into
// `output`; once `started(pid)` holds sends `signalNumber` and returns its wait status: -1 when it ended
// before or had not started within 20 s, -2 when it was still running 20 s after the signal (it is
// killed where it does not end by itself).
int interruptTool(const std::vector<std::string>& args, int input, const fs::path& output,
                  const std::function<bool(pid_t)>& started, int signalNumber)
{
    std::vector<std::string> command{std::string(BRAMBOLE_BINARY_DIR) + "/tools/brambole-lunzip"};
    command.insert(command.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : command)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(input, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    // Waits until `until()` holds; false when the child ended or 20 s went by first.
    int status = 0;
    bool ended = false;
    const auto waitFor = [&](const std::function<bool()>& until) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!until()) {
            if (::waitpid(child, &status, WNOHANG) == child) {
                ended = true;
                return false;
            }
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    };
    int result = -1;
    if (waitFor([&] { return started(child); })) {
        ::kill(child, signalNumber);
        waitFor([] { return false; });  // until it ends, or 20 s
        result = ended ? status : -2;
    }
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    return result;
}

// Whether the process sleeps (its state in /proc is "S"), as it does blocked in a read.
bool sleeping(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t end = line.rfind(')');  // the command name may hold anything up to there
    return end != std::string::npos && line.compare(end, 3, ") S") == 0;
}

TEST_F(Lunzip, AnInterruptedCommandEndsAndLeavesNoPartialFile)
{
    const fs::path data = makeInput("noise.bin", mixedData(8 << 20));
    const fs::path output = m_out / "stdout";

    // Compressing into a file, signalled while its first write to its partial file after some data
    // waits (so mid-file, however busy the machine is).
    const int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    const fs::path folder = fs::canonical(m_dir);  // as the descriptor's link names it
    int status = brambole::test::signalAtWrite(
        {std::string(BRAMBOLE_BINARY_DIR) + "/tools/brambole-lunzip", "-9", data.string()}, nothing, nothing, nothing,
        [&](const brambole::test::WrittenFile& file) {
            const fs::path path(file.path);
            return path.parent_path() == folder && path.filename().string().rfind(".lunzip-", 0) == 0 &&
                   file.size > 0;
        },
        SIGTERM);
    ::close(nothing);
    ASSERT_NE(status, brambole::test::kWritesNotWatched) << "the tool's writes could not be watched";
    ASSERT_NE(status, brambole::test::kToolHung) << "the tool did not end";
    ASSERT_NE(status, brambole::test::kSignalNotSent) << "it ended before the signal";
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(namesIn(m_dir), (std::set<std::string>{"out", "noise.bin"}));

    // Decoding a pipe that stalls half-way, stopped once decoded data came out and it sleeps in the wait
    // for more input: the signal ends that wait.
    fs::remove(output);
    const std::string lz = readFile(s_fixtures / "single.lz");
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ASSERT_EQ(::write(ends[1], lz.data(), lz.size() / 2), ssize_t(lz.size() / 2));
    const auto waitingForInput = [&](pid_t pid) {
        return fs::exists(output) && fs::file_size(output) > 0 && sleeping(pid) &&
               (std::this_thread::sleep_for(std::chrono::milliseconds(20)), sleeping(pid));
    };
    status = interruptTool({"-d", "-o", m_out.string()}, ends[0], output, waitingForInput, SIGINT);
    ::close(ends[0]);
    ::close(ends[1]);
    ASSERT_NE(status, -1) << "it ended before the signal";
    ASSERT_NE(status, -2) << "the signal did not end the read";
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(namesIn(m_out), std::set<std::string>{"stdout"});
}

}  // namespace
