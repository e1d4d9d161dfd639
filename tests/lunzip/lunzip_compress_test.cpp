// Compress mode: levels, "-m" and "-s" with their refusals, "-F", the output's name and attributes, an
// existing output, and a cancel. The real lzip judges what the tool writes.

#include "engine/zip_engine.h"
#include "lunzip_fixture.h"
#include "support/act_at_check.h"
#include "support/same_bytes.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

using namespace lunzip_test;
using brambole::test::sameBytes;
using brambole::test::runCommand;

// Decodes the coded dictionary size, the sixth byte of an lzip member header: the low five bits
// give a power of two, and the top three bits say how many sixteenths of it to take away. For
// 1536Ki the byte is 21 plus 4 in the top bits: 2Mi minus 4 × 128Ki is 1536Ki.
std::uint32_t headerDictionarySize(const std::string& lz)
{
    // at() throws on output shorter than six bytes, so an empty or cut-off file fails the test
    // instead of reading past its end.
    const std::uint8_t coded = std::uint8_t(lz.at(5));
    const std::uint32_t base = 1u << (coded & 0x1F);
    return base - (base / 16) * (coded >> 5);
}

// lzlib and lzip share their encoder: for the same settings they write the same member, but for the
// dictionary size in the header, which lzip lowers to the size of a smaller input. That byte is left out.
std::string withoutDictionarySize(const std::string& lz)
{
    // Keeps bytes 0 to 4 and everything from byte 6 on, so only the coded dictionary size is left
    // out of the comparison.
    return lz.substr(0, 5) + lz.substr(6);
}

// Runs the system lzip on the same input. Its output goes to a ".reference" file beside the input
// and is removed once read, so the later listing of the directory shows only the tool's own files.
std::string lzipCompressed(const fs::path& in, const std::string& settings)
{
    const fs::path out = in.string() + ".reference";
    EXPECT_EQ(runCommand("lzip -c " + settings + " '" + in.string() + "' > '" + out.string() + "'"), 0);
    std::string bytes = readFile(out);
    fs::remove(out);
    return withoutDictionarySize(bytes);
}

// Each case gives the tool's arguments, the lzip settings that should produce the same member, and
// the dictionary size its header should hold.
TEST_F(Lunzip, LevelsAndSettingsCompressAsLzipDoes)
{
    const std::string data = mixedData();
    struct Case { std::vector<std::string> args; const char* lzipSettings; std::uint32_t dictionary; };
    // "-9 -s 12" and "-s 12 -9" differ only in order, and the later option wins. A bare "-s 12"
    // means 2^12 = 4Ki. "-2" gives 3 << 19 = 1536Ki.
    const Case cases[] = {
        {{"-0"}, "-s 64Ki -m 5", 1u << 16},
        {{}, "-s 8Mi -m 36", 1u << 23},
        {{"-6"}, "-s 8Mi -m 36", 1u << 23},
        {{"-9"}, "-s 32Mi -m 273", 1u << 25},
        {{"-2"}, "-s 1536Ki -m 6", 3u << 19},
        {{"--fast"}, "-s 64Ki -m 5", 1u << 16},
        {{"-s", "16", "-m", "10"}, "-s 64Ki -m 10", 1u << 16},
        {{"-9", "-s", "12"}, "-s 4Ki -m 273", 1u << 12},                 // the last one given counts
        {{"-s", "12", "-9"}, "-s 32Mi -m 273", 1u << 25},
        {{"--match-length=273", "--dictionary-size=3Mi"}, "-s 3Mi -m 273", 3u << 20},
    };
    for (const auto& c : cases) {
        const std::string what = c.args.empty() ? "(default)" : c.args.front() + " ...";
        SCOPED_TRACE(what);
        // The input is written again for each case. Its mode and times are set to known values so
        // the output can be checked for having copied them.
        const fs::path in = makeInput("mixed.bin", data);
        ASSERT_EQ(::chmod(in.c_str(), 0640), 0);
        // The first entry is the access time and the second the modification time. Only the second
        // one's seconds are checked below.
        const struct timespec times[2] = {{1000000000, 0}, {1200000000, 500}};
        ASSERT_EQ(::utimensat(AT_FDCWD, in.c_str(), times, 0), 0);
        std::vector<std::string> args = c.args;
        args.push_back(in.string());
        ASSERT_EQ(lunzip(args), 0);

        const fs::path out = m_dir / "mixed.bin.lzip";
        const std::string lz = readFile(out);
        EXPECT_EQ(headerDictionarySize(lz), c.dictionary);
        EXPECT_EQ(runCommand("lzip -t -q '" + out.string() + "'"), 0);
        EXPECT_EQ(runCommand("lzip -d -c '" + out.string() + "' | cmp -s - '" + in.string() + "'"), 0);
        EXPECT_TRUE(withoutDictionarySize(lz) == lzipCompressed(in, c.lzipSettings))
            << "not what lzip " << c.lzipSettings << " writes";
        EXPECT_TRUE(sameBytes(readFile(in), data)) << "the input is kept";
        // After a complete run, both progress counters should equal the input's size.
        EXPECT_EQ(g_sZipResult.dwTotalSize.load(), data.size());
        EXPECT_EQ(g_sZipResult.dwCompletedSize.load(), data.size());
        struct stat st {};
        ASSERT_EQ(::stat(out.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        EXPECT_EQ(st.st_mtim.tv_sec, 1200000000);
        // Besides the fixture's "out", only the input and its output may remain, with no temporary
        // or reference file left behind.
        EXPECT_EQ(namesIn(m_dir), (std::set<std::string>{"out", "mixed.bin", "mixed.bin.lzip"}));
        fs::remove(out);
    }
}

// For "-s", 12 to 27 count as powers of two and 4096 or more as bytes. Ki-style and kB-style
// multipliers are accepted, and a "B" may follow a multiplier but not a bare number.
TEST_F(Lunzip, NumbersForMatchLengthAndDictionarySize)
{
    const fs::path in = makeInput("n.txt", s_text);
    const std::string hint = "Try 'lunzip --help' for more information.\n";
    const std::string bad = "pdlzip: Bad or missing numerical argument.\n" + hint;
    const std::string multiplier = "pdlzip: Bad multiplier in numerical argument.\n";
    const std::string limits = "pdlzip: Numerical argument out of limits.\n";
    struct Case { std::vector<std::string> args; std::string errors; std::uint32_t dictionary; };
    // The bounds come from the cases. "-m" accepts 5 to 273. "-s" accepts 4Ki up to 128Mi, so 27
    // and 128Mi both give 1 << 27, while 28, 4095 and 129Mi are refused. The dictionary value is
    // unused whenever errors are expected.
    const Case cases[] = {
        {{"-m", "5"}, "", 1u << 23},
        {{"-m", "273"}, "", 1u << 23},
        {{"-m", "0x10"}, "", 1u << 23},
        {{"-s", "12"}, "", 1u << 12},
        {{"-s", "27"}, "", 1u << 27},
        {{"-s", "4096"}, "", 1u << 12},
        {{"-s", "64Ki"}, "", 1u << 16},
        {{"-s", "0x10000"}, "", 1u << 16},
        {{"-s128Mi"}, "", 1u << 27},
        {{"--dictionary-size=3Mi"}, "", 3u << 20},
        {{"-s", "64KiB"}, "", 1u << 16},
        {{"-s", "1MB"}, "", 1u << 20},
        {{"-s", "64kB"}, "", 1u << 16},
        {{"--dictionary-size=2MiB"}, "", 2u << 20},
        {{"-m", "1kB"}, limits, 0},
        {{"-m", "273B"}, multiplier, 0},
        {{"-s", "64KB"}, multiplier, 0},
        {{"-s", "64kiB"}, multiplier, 0},
        {{"-s", "4096B"}, multiplier, 0},
        {{"-m", "4"}, limits, 0},
        {{"-m", "274"}, limits, 0},
        {{"-m", "5Ki"}, limits, 0},
        {{"-m", "abc"}, bad, 0},
        {{"-m", ""}, bad, 0},
        {{"--match-length=-"}, bad, 0},
        {{"-s", "11"}, limits, 0},
        {{"-s", "28"}, limits, 0},
        {{"-s", "4095"}, limits, 0},
        {{"-s", "4k"}, limits, 0},
        {{"-s", "129Mi"}, limits, 0},
        {{"-s", "-5"}, limits, 0},
        {{"-s", "1Yi"}, limits, 0},
        {{"-s", "99999999999999999999"}, limits, 0},
        {{"-s", "4K"}, multiplier, 0},
        {{"-s", "4ki"}, multiplier, 0},
        {{"-s", "4Kix"}, multiplier, 0},
        {{"-s", "4096 "}, multiplier, 0},
        {{"-s", "12e"}, multiplier, 0},
        {{"-s", "Ki"}, bad, 0},
        // Told, then counted as 0, which the encoder refuses.
        {{"-m", "4", "-s", "12"}, limits, 0},
        {{"-s", "4K", "-m", "x"}, multiplier + bad, 0},
    };
    for (const auto& c : cases) {
        std::string what;
        for (const std::string& a : c.args)
            what += "[" + a + "]";
        SCOPED_TRACE(what);
        std::vector<std::string> args = c.args;
        args.push_back(in.string());
        testing::internal::CaptureStderr();
        const int result = lunzip(args);
        const fs::path out = m_dir / "n.txt.lzip";
        // A bad number does not stop the run. The parse messages are followed by the encoder
        // refusing the value and the note about deleting the output. Several bad numbers are told
        // in order, and the help hint comes only with the "bad or missing" message.
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  c.errors.empty() ? c.errors
                                   : c.errors + "pdlzip: internal error: invalid argument to encoder.\n"
                                                "pdlzip: Deleting output file '" + out.string() + "', if it exists.\n");
        if (c.errors.empty()) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(headerDictionarySize(readFile(out)), c.dictionary);
            EXPECT_EQ(runCommand("lzip -t -q '" + out.string() + "'"), 0);
        } else {
            // Every refused number ends the run with status 12.
            EXPECT_EQ(result, 12);
        }
        fs::remove(out);
        // Whether or not an output was written, nothing besides the input may remain once it is
        // removed.
        EXPECT_EQ(namesIn(m_dir), (std::set<std::string>{"out", "n.txt"}));
    }
}

// Decoding and testing do not use the numbers: a bad one is told and the run goes on.
TEST_F(Lunzip, BadNumbersDoNotStopDecodingOrTesting)
{
    // Decoding with "-d" and testing with "-t" both print the bad number's message and still
    // succeed. Only the first case writes "n" into m_out, and that file is checked once after the
    // loop.
    const fs::path in = copyFixture("single.lz", "n.lz");
    struct Case { std::vector<std::string> args; const char* errors; };
    const Case cases[] = {
        {{"-d", "-o", m_out.string(), "-s", "4K"}, "pdlzip: Bad multiplier in numerical argument.\n"},
        {{"-t", "-m", "1"}, "pdlzip: Numerical argument out of limits.\n"},
        {{"-t", "--match-length=-"},
         "pdlzip: Bad or missing numerical argument.\nTry 'lunzip --help' for more information.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        std::vector<std::string> args = c.args;
        args.push_back(in.string());
        testing::internal::CaptureStderr();
        EXPECT_EQ(lunzip(args), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.errors);
    }
    EXPECT_TRUE(sameBytes(readFile(m_out / "n"), s_text));
}

// Inputs already carrying an lzip-style ending are refused with status 12 and no output unless
// "-F" is given. The match is case-sensitive ("b.LZ" is compressed) and looks only at the last
// ending ("a.lz.txt" is compressed).
TEST_F(Lunzip, KnownEndingsAreCompressedOnlyWithRecompress)
{
    struct Case { const char* name; const char* ending; };
    const Case cases[] = {
        {"a.lz", ".lz"}, {"a.tar.lz", ".lz"}, {"a.tlz", ".tlz"}, {"a.lzip", ".lzip"},
        {"a.lzma", ".lzma"}, {".lz", ".lz"}, {"b.LZ", nullptr}, {"a.gz", nullptr}, {"a.lz.txt", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path in = makeInput(c.name, s_text);
        const fs::path out = in.string() + ".lzip";
        testing::internal::CaptureStderr();
        const int result = lunzip({in.string()});
        const std::string errors = testing::internal::GetCapturedStderr();
        if (c.ending) {
            EXPECT_EQ(result, 12);
            EXPECT_EQ(errors, "pdlzip: Input file '" + in.string() + "' already has '" + c.ending + "' suffix.\n");
            EXPECT_FALSE(fs::exists(out));
            // The retry with "-F" ensures both branches leave an output for the decompression
            // check below.
            EXPECT_EQ(lunzip({"-F", in.string()}), 0);
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(errors, "");
        }
        // The output name is always the input's name plus ".lzip", even for "a.tlz".
        EXPECT_EQ(runCommand("lzip -d -c '" + out.string() + "' | cmp -s - '" + in.string() + "'"), 0);
        fs::remove(in);
        fs::remove(out);
    }
}

// The name in this test's suite runs again where renames cannot refuse to replace (tests/CMakeLists.txt).
TEST_F(Lunzip, ExistingOutputOfACompressionIsReplacedOnlyWithForce)
{
    const fs::path in = makeInput("doc.txt", s_text);
    const fs::path out = m_dir / "doc.txt.lzip";
    writeFile(out, "old");
    testing::internal::CaptureStderr();
    // Without "-f", an existing output is left as it was, the run ends with status 12, and a
    // "skipping" message is printed.
    EXPECT_EQ(lunzip({in.string()}), 12);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "pdlzip: Output file '" + out.string() + "' already exists, skipping.\n");
    EXPECT_TRUE(sameBytes(readFile(out), "old"));
    EXPECT_EQ(namesIn(m_dir), (std::set<std::string>{"out", "doc.txt", "doc.txt.lzip"}));

    // A link in the output's place is replaced itself; its target is never written through.
    const fs::path target = m_dir / "target";
    writeFile(target, "target");
    fs::remove(out);
    // A symlink now stands where the output goes. With "-f", the link is replaced by a regular
    // file, and the target keeps its own contents.
    fs::create_symlink(target, out);
    EXPECT_EQ(lunzip({"-f", in.string()}), 0);
    EXPECT_FALSE(fs::is_symlink(out));
    EXPECT_EQ(runCommand("lzip -d -c '" + out.string() + "' | cmp -s - '" + in.string() + "'"), 0);
    EXPECT_EQ(readFile(target), "target");
}

TEST_F(Lunzip, CancelDuringCompressionRemovesTheOutput)
{
    // Incompressible data at the slowest level: far more work than the cancel leaves time for.
    const fs::path in = makeInput("noise.bin", mixedData(8 << 20));
    const fs::path out = m_dir / "noise.bin.lzip";
    writeFile(out, "keep me");
    // g_sZipResult is shared with other runs, so the counter is cleared here. A value left from
    // before would make the cancel predicate true before this run has done any work.
    g_sZipResult.dwCompletedSize = 0;
    // Set at the tool's own check of its first progress, so it lands mid-way however busy the machine is.
    brambole::test::CancelAtCheck cancel([] { return g_sZipResult.dwCompletedSize.load() > 0; });
    testing::internal::CaptureStdout();
    const int result = lunzip({"-9", "-f", in.string()});
    // Both cancel messages go to stdout, and the run ends with status 1.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "lunzip: user cancel\nLunzipMain: user cancel, quit\n");
    EXPECT_TRUE(cancel.fired());
    EXPECT_EQ(result, 1);
    // Even with "-f", the cancelled run leaves the old output untouched and no other file beside
    // it.
    EXPECT_TRUE(sameBytes(readFile(out), "keep me"));
    EXPECT_EQ(namesIn(m_dir), (std::set<std::string>{"out", "noise.bin", "noise.bin.lzip"}));
    // Progress stopped short of the input's size, so the cancel really came mid-way.
    EXPECT_LT(g_sZipResult.dwCompletedSize.load(), fs::file_size(in));
}

}  // namespace
