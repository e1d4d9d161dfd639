// The command-line tools sent SIGINT, SIGTERM or SIGHUP while they write: they remove their own
// partial files, leave the user's files as they were, and end as the reference commands do.

#include "engine_test_util.h"
#include "support/same_bytes.h"
#include "support/signal_at_write.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using brambole::test::folderNames;
using brambole::test::readWholeFile;
using brambole::test::runCommand;
using brambole::test::shellQuote;

namespace {

const std::string kTools = std::string(BRAMBOLE_BINARY_DIR) + "/tools/";

// Runs the tool (its output to /dev/null, its error text to `errors`) and sends `signalNumber` while its
// first write to a partial file (a name starting with `partial` in `watched`) that already holds data
// waits, so that the signal arrives mid-write however fast the rest would go and however busy the
// machine is; returns its wait status, or a negative value (signalAtWrite) when no signal was sent.
int interruptMidWrite(const std::vector<std::string>& command, const fs::path& watched, const std::string& partial,
                      int signalNumber, const fs::path& errors)
{
    const fs::path folder = fs::canonical(watched);  // as the descriptor's link names it
    const int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    const int errorText = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int status = brambole::test::signalAtWrite(
        command, nothing, nothing, errorText,
        [&](const brambole::test::WrittenFile& file) {
            const fs::path path(file.path);
            return path.parent_path() == folder && path.filename().string().rfind(partial, 0) == 0 && file.size > 0;
        },
        signalNumber);
    ::close(errorText);
    ::close(nothing);
    return status;
}

}  // namespace

TEST(ToolSignals, AnInterruptedToolLeavesNoPartialFile)
{
    const fs::path dir = brambole::test::makeScratchDir("tool-signals");
    const fs::path out = dir / "out";
    fs::create_directories(out);
    ASSERT_EQ(runCommand("cd " + shellQuote(dir) + " && head -c 24000000 /dev/urandom > big.bin && " +
                         brambole::test::kReference + " a -mx=0 stored.7z big.bin >/dev/null && " +
                         "head -c 64000000 /dev/urandom > data && lzip -0 data"),
              0);
    std::ofstream(out / "big.bin") << "the user's own\n";
    const struct {
        const char* what;
        std::vector<std::string> command;
        const char* partial;
        int signalNumber;
        int exitCode;
        std::vector<std::string> errorLines;  // in this order, each on a line of its own
    } cases[] = {
        {"compressing", {kTools + "brambole-7z", "a", "-mx=9", "--", (out / "new.7z").string(), (dir / "big.bin").string()},
         ".new.7z.", SIGINT, 255, {"Break signaled"}},
        {"replacing a file", {kTools + "brambole-7z", "x", "-y", "-o" + out.string(), "--", (dir / "stored.7z").string()},
         ".brambole-part-", SIGTERM, 255, {"Break signaled"}},
        // The handler's line first, then the clean-up's.
        {"decoding an lzip file", {kTools + "brambole-lunzip", "-k", "-f", "-d", (dir / "data.lz").string(), "-o", out.string()},
         ".lunzip-", SIGHUP, 1,
         {"pdlzip: Control-C or similar caught, quitting.", "pdlzip: Deleting output file '" + (out / "data").string() + "', if it exists."}},
        // Quiet: the handler's line is a message like the others, and none is shown.
        {"decoding an lzip file quietly",
         {kTools + "brambole-lunzip", "-q", "-k", "-f", "-d", (dir / "data.lz").string(), "-o", out.string()},
         ".lunzip-", SIGINT, 1, {}},
    };
    const fs::path errorsFile = dir / "errors.txt";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int status = interruptMidWrite(c.command, out, c.partial, c.signalNumber, errorsFile);
        ASSERT_NE(status, brambole::test::kWritesNotWatched) << "the tool's writes could not be watched";
        ASSERT_NE(status, brambole::test::kToolHung) << "the tool did not end";
        ASSERT_NE(status, brambole::test::kSignalNotSent) << "the tool ended before it wrote anything";
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode);
        const std::string errors = readWholeFile(errorsFile);
        if (c.errorLines.empty()) {
            EXPECT_EQ(errors, "");
        }
        std::vector<std::string> lines;
        std::istringstream in(errors);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        auto at = lines.begin();
        for (const std::string& line : c.errorLines) {
            at = std::find(at, lines.end(), line);
            ASSERT_TRUE(at != lines.end()) << line << "\n--- not next in ---\n" << errors;
        }
        EXPECT_EQ(folderNames(out), std::vector<std::string>{"big.bin"});
        EXPECT_TRUE(brambole::test::sameBytes(readWholeFile(out / "big.bin"), "the user's own\n"));
    }
}
