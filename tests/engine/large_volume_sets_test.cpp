// Volume sets of thousands of volumes under the open-file limit of a login (1,024), beside the
// reference command: a 7z set of over 3,000 volumes and a zip split into 3,000 parts (made by hand:
// `zip -s` makes no part under 64 KiB). And a volume that is there but cannot be opened, which is told
// with its own reason, never as a missing volume or a damaged archive.

#include "engine_test_util.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using brambole::test::kBrambole7z;
using brambole::test::kFixtures;
using brambole::test::kReference;
using brambole::test::runCapturing;
using brambole::test::runCommand;
using brambole::test::shellQuote;
using brambole::test::snapshot;

namespace {

std::string whySkipped()
{
    if (!fs::exists(kReference))
        return kReference + " is not installed";
    if (runCommand("command -v python3 >/dev/null 2>&1") != 0)
        return "python3 is not installed (scripts/install-deps installs it)";
    return {};
}

// `program` run with `words` in a fresh `out` folder, with `before` in front of it (a limit, dropped
// rights); its exit as this engine's code (the reference's 2 is this engine's 12), and what it wrote.
std::pair<int, std::string> run(const std::string& before, const std::string& program, const std::string& words,
                                const fs::path& out)
{
    fs::remove_all(out);
    fs::create_directories(out);
    auto [status, output] = runCapturing("cd " + shellQuote(out) + " && " + before + program + " " + words + " </dev/null",
                                         out.parent_path(), true);
    if (program == kReference && status == 2)
        status = 12;
    return {status, output};
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The 7z set of `bytes` random bytes in volumes of 512 bytes (v.7z.001 on), and a zip split into
// `parts` parts (zs.z01 on, and zs.zip), in `dir`.
void makeSets(const fs::path& dir, int bytes, int parts)
{
    ASSERT_EQ(runCommand("cd " + shellQuote(dir) + " && head -c " + std::to_string(bytes) + " /dev/urandom > r.bin && " +
                         kReference + " a -mx0 -v512b v.7z r.bin >/dev/null && rm r.bin"),
              0);
    ASSERT_EQ(runCommand("python3 " + shellQuote(kFixtures + "/split_zip_parts.py") + " " + shellQuote(dir) + " zs " +
                         std::to_string(parts)),
              0);
}

}  // namespace

// Listed, tested and extracted from the part a user would choose (for the split zip also from a middle
// part), as the reference does it under the same limit: the same exit, the same files, no complaint.
TEST(LargeVolumeSets, ThousandsOfVolumesAreReadUnderTheLoginOpenFileLimit)
{
    if (const std::string why = whySkipped(); !why.empty())
        GTEST_SKIP() << why;
    const fs::path dir = brambole::test::makeScratchDir("large-sets");
    makeSets(dir, 1600000, 3000);
    ASSERT_TRUE(fs::exists(dir / "v.7z.3000"));
    ASSERT_TRUE(fs::exists(dir / "zs.z3000"));
    const std::string limit = "ulimit -n 1024 && ";
    const struct {
        const char* archive;
        const char* lastItem;  // as the listing shows it
    } sets[] = {{"v.7z.001", "\tr.bin\n"}, {"zs.zip", "\tf/2999.txt\n"}, {"zs.z1500", "\tf/2999.txt\n"}};
    for (const auto& set : sets) {
        for (const std::string command : {"l", "t", "x"}) {
            SCOPED_TRACE(std::string(set.archive) + " " + command);
            const std::string words = command + " " + shellQuote(dir / set.archive);
            const auto [ourStatus, ourOutput] = run(limit, kBrambole7z, words, dir / "ours");
            const auto [theirStatus, theirOutput] = run(limit, kReference, words, dir / "theirs");
            EXPECT_EQ(theirStatus, 0) << theirOutput;
            EXPECT_EQ(ourStatus, 0) << ourOutput;
            EXPECT_FALSE(contains(ourOutput, "ERROR")) << ourOutput;
            EXPECT_FALSE(contains(ourOutput, "WARNING")) << ourOutput;
            if (command == "l") {
                EXPECT_TRUE(contains(ourOutput, set.lastItem)) << ourOutput;
            }
            if (command == "x") {
                EXPECT_EQ(snapshot(dir / "ours"), snapshot(dir / "theirs"));
                EXPECT_FALSE(fs::is_empty(dir / "ours"));
            }
        }
    }
}

// A part kept from the user (mode 000, read without the rights root has to pass over it) or no file to
// read (a FIFO put in its place): l, t and x fail, naming the part and the reason, and never say a
// volume is missing or the archive damaged. The reference fails the same way where it can be asked (it
// would wait on the FIFO).
TEST(LargeVolumeSets, AVolumeThatCannotBeOpenedIsToldWithItsReason)
{
    if (const std::string why = whySkipped(); !why.empty())
        GTEST_SKIP() << why;
    const fs::path dir = brambole::test::makeScratchDir("unreadable-volume");
    makeSets(dir, 4000, 5);
    const std::string unprivileged = ::geteuid() == 0 ? "setpriv --inh-caps=-dac_override,-dac_read_search "
                                                        "--bounding-set=-dac_override,-dac_read_search "
                                                      : "";
    const struct {
        const char* name;
        const char* archive;
        const char* part;
        bool fifo;  // else mode 000
        const char* reason;
    } cases[] = {
        {"7z set, part kept from the user", "v.7z.001", "v.7z.005", false, "Permission denied"},
        {"split zip, part kept from the user", "zs.zip", "zs.z03", false, "Permission denied"},
        {"split zip from its first part", "zs.z01", "zs.z03", false, "Permission denied"},
        {"7z set, a FIFO for a part", "v.7z.001", "v.7z.003", true, "Not a regular file"},
        {"split zip, a FIFO for a part", "zs.zip", "zs.z04", true, "Not a regular file"},
    };
    for (const auto& c : cases) {
        const fs::path part = dir / c.part;
        const fs::path kept = dir / "kept";
        fs::copy_file(part, kept, fs::copy_options::overwrite_existing);
        if (c.fifo) {
            fs::remove(part);
            ASSERT_EQ(::mkfifo(part.c_str(), 0644), 0);
        } else {
            fs::permissions(part, fs::perms::none);
        }
        for (const std::string command : {"l", "t", "x"}) {
            SCOPED_TRACE(std::string(c.name) + " " + command);
            const std::string words = command + " " + shellQuote(dir / c.archive);
            const auto [ourStatus, ourOutput] = run(unprivileged, kBrambole7z, words, dir / "ours");
            EXPECT_EQ(ourStatus, 12) << ourOutput;
            EXPECT_TRUE(contains(ourOutput, part.string() + " : " + c.reason)) << ourOutput;
            for (const char* wrong : {"Missing volume", "Unexpected end", "Headers Error", "Can not open the file as ["})
                EXPECT_FALSE(contains(ourOutput, wrong)) << ourOutput;
            if (!c.fifo) {
                const auto [theirStatus, theirOutput] = run(unprivileged, kReference, words, dir / "theirs");
                EXPECT_EQ(theirStatus, 12) << theirOutput;
                EXPECT_TRUE(contains(theirOutput, c.reason)) << theirOutput;
            }
        }
        fs::remove(part);
        fs::rename(kept, part);
    }
}
