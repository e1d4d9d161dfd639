// Streams of several members (gzip -c >>, bzip2 and xz streams one after the other) are sound: every
// member checks, so "t", "x", "e" and "-so" pass as the reference command passes them, with all the
// data. Data after the last member that is no member is still the item's error, as the reference tells
// it. The size a gzip lists is its last member's trailer, modulo 4 GiB, and bounds nothing: an item is
// checked against the size its handler knows once it is decoded.

#include "engine/extract_callback.h"
#include "engine/plugin/property_ids.h"
#include "engine/zip_engine.h"

#include "engine_test_util.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using brambole::test::kBrambole7z;
using brambole::test::kReference;
using brambole::test::readWholeFile;
using brambole::test::runCapturing;
using brambole::test::runCommand;
using brambole::test::shellQuote;

namespace {

// The lines of a command's output that tell the outcome: errors with the item they name, and the
// summary's counts. The reference names an item's failure in words, this engine by its number, and
// the reference repeats a count after the archive's own report.
std::set<std::string> outcomeLines(const std::string& output)
{
    std::set<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("ERROR: ", 0) == 0) {
            const size_t item = line.rfind(" : ");
            lines.insert("ERROR : " + (item == std::string::npos ? std::string() : line.substr(item + 3)));
        } else if (line == "Everything is Ok" || line.rfind("Archives with Errors:", 0) == 0 ||
                   line.rfind("Sub items Errors:", 0) == 0) {
            lines.insert(line);
        }
    }
    return lines;
}

}  // namespace

TEST(StreamMembers, SeveralMembersAreSoundAndATailIsTheItemsError)
{
    const fs::path dir = brambole::test::makeScratchDir("stream-members");
    const std::string in = "cd " + shellQuote(dir) + " && ";
    ASSERT_EQ(runCommand(in + "printf 'one\\n' >m1 && printf 'second member\\n' >m2 && "
                              "for t in gzip bzip2 xz; do $t -c m1 >m.$t && $t -c m2 >>m.$t && "
                              "cp m.$t tail.$t && printf 'garbage\\n' >>tail.$t; done && "
                              "mv m.gzip members.gz && mv m.bzip2 members.bz2 && mv m.xz members.xz && "
                              "mv tail.gzip tail.gz && mv tail.bzip2 tail.bz2 && "
                              "gzip -t members.gz && bzip2 -t members.bz2 && xz -t members.xz"),
              0);
    const std::string whole = "one\nsecond member\n";
    const struct {
        const char* archive;
        bool sound;
    } cases[] = {
        {"members.gz", true}, {"members.bz2", true}, {"members.xz", true},
        {"tail.gz", false},   {"tail.bz2", false},   {"tail.xz", false},
    };
    for (const auto& c : cases) {
        const std::string archive = shellQuote(dir / c.archive);
        for (const std::string command : {"t", "x", "e", "e -so"}) {
            SCOPED_TRACE(command + " " + c.archive);
            const bool toStdOut = command == "e -so";
            const fs::path ours = dir / ("ours-" + command.substr(0, 1) + (toStdOut ? "so-" : "-") + c.archive);
            const fs::path theirs = dir / ("theirs-" + command.substr(0, 1) + (toStdOut ? "so-" : "-") + c.archive);
            // With -so the data goes to a file of its own and the messages to the error stream.
            const auto commandLine = [&](const std::string& program, const std::string& names, const fs::path& to) {
                return toStdOut ? "(" + program + " " + command + " -bso2 " + names + " >" + shellQuote(to) + ")"
                                : program + " " + command + " -o" + shellQuote(to) + " " + names;
            };
            const auto [status, output] = runCapturing(commandLine(kBrambole7z, "-- " + archive, ours), dir, true);
            const auto [theirStatus, theirOutput] = runCapturing(commandLine(kReference, archive, theirs), dir, true);
            EXPECT_EQ(theirStatus, c.sound ? 0 : 2) << theirOutput;
            EXPECT_EQ(status, c.sound ? 0 : 12) << output;
            EXPECT_EQ(outcomeLines(output), outcomeLines(theirOutput)) << output << theirOutput;
            // Written whole: the reference keeps what the members hold, a tail left out, and so does
            // this engine. The one file is named by the gzip header, or else by the archive.
            if (command == "t")
                continue;
            const auto written = [&](const fs::path& where) {
                if (toStdOut)
                    return readWholeFile(where);
                const std::vector<std::string> names = brambole::test::folderNames(where);
                return names.size() == 1 ? readWholeFile(where / names.front()) : std::string("<not one file>");
            };
            EXPECT_EQ(written(ours), whole);
            EXPECT_EQ(written(theirs), whole);
        }
    }
}

// Against the size the handler gives once the item is decoded, an item whose written size differs
// from its listed one is sound; only a size that neither tells is a short or overlong item.
TEST(StreamMembers, TheWrittenSizeRule)
{
    using namespace brambole::engine;
    using namespace brambole::plugin;
    constexpr uint64_t kGiB = uint64_t(1) << 30;
    const struct {
        const char* name;
        uint64_t written;
        uint64_t listed;
        std::optional<uint64_t> decoded;
        brambole::plugin::Int32 result;
    } cases[] = {
        {"written as listed", 5, 5, std::nullopt, kOpResOK},
        {"a 7z item cut short", 3, 5, 5, kOpResUnexpectedEnd},
        {"a 7z item run on", 7, 5, 5, kOpResDataAfterEnd},
        {"a gzip of two members", 8, 4, 8, kOpResOK},
        {"a gzip of 5 GiB lists its size modulo 4 GiB", 5 * kGiB, kGiB, 5 * kGiB, kOpResOK},
        {"a handler that names no size once decoded", 8, 4, std::nullopt, kOpResDataAfterEnd},
        {"a size that neither tells", 6, 4, 8, kOpResDataAfterEnd},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(writtenSizeResult(c.written, c.listed, c.decoded), c.result);
    }
}
