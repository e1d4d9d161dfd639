#include "engine/zip_engine.h"
#include "lunzip/lunzip.h"
#include "lunzip_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace lunzip_test;

TEST(LunzipOutputName, OneRuleForTheToolAndTheListing)
{
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        {"a.lz", "a"},           {"a.tar.lz", "a.tar"},   {"a.lzip", "a"},         {"a.lzma", "a"},
        {"a.tlz", "a.tar"},      {"a.TLZ", "a.tar"},      {"a.tar.tlz", "a.tar"},  {"a.TAR.tlz", "a.TAR"},
        {"a.LZ", "a"},           {"a.tlz.lz", "a.tlz"},   {"x.gz", "x.gz.unknown"}, {"x", "x.unknown"},
        {".lz", ".lz.unknown"},  {"..lz", "..lz.unknown"}, {"...lz", "...lz.unknown"}, {"a..lz", "a."},
        {"", ""},
        {"d\xc3\xa9j\xc3\xa0.lz", "d\xc3\xa9j\xc3\xa0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(lunzipOutputName(c.in), c.out);
    }
}

TEST_F(Lunzip, DecodesLzipAndLzmaFilesByteIdentical)
{
    struct Case { const char* fixture; const char* name; const char* output; const char* type; };
    const Case cases[] = {
        {"single.lz", "notes.txt.lz", "notes.txt", "lz"},
        {"multi.lz", "multi.lzip", "multi", "lz"},
        {"trailing.lz", "trailing.tar.lz", "trailing.tar", "lz"},
        {"single.lz", "t.tlz", "t.tar", "lz"},
        {"single.lz", "odd.bin", "odd.bin.unknown", "lz"},
        {"single.lzma", "legacy.lzma", "legacy", "lzma"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path in = copyFixture(c.fixture, c.name);
        ASSERT_EQ(lunzip({"-k", "-f", "-d", in.string(), "-o", m_out.string()}), 0);
        EXPECT_EQ(readFile(m_out / c.output), s_text);
        EXPECT_STREQ(g_sZipResult.szArchiveType, c.type);
        EXPECT_EQ(g_sZipResult.iSplitArchive, 0);
        EXPECT_EQ(g_sZipResult.dwTotalSize.load(), fs::file_size(in));
        EXPECT_TRUE(fs::exists(in)) << "the archive is kept";

        std::fill(std::begin(g_sZipResult.szArchiveType), std::end(g_sZipResult.szArchiveType), 'x');
        EXPECT_EQ(lunzip({"-t", in.string()}), 0);
        EXPECT_STREQ(g_sZipResult.szArchiveType, c.type);
    }
    // Only the outputs: no temporary file is left behind.
    EXPECT_EQ(namesIn(m_out), (std::set<std::string>{"notes.txt", "multi", "trailing.tar", "t.tar",
                                                      "odd.bin.unknown", "legacy"}));
}

TEST_F(Lunzip, ProgressCoversTheWholeMultimemberFile)
{
    const fs::path in = copyFixture("multi.lz", "m.lz");
    ASSERT_EQ(lunzip({"-t", in.string()}), 0);
    EXPECT_EQ(g_sZipResult.dwTotalSize.load(), fs::file_size(in));
    EXPECT_EQ(g_sZipResult.dwCompletedSize.load(), fs::file_size(in));
}

TEST_F(Lunzip, EmptyMemberGivesEmptyFile)
{
    const fs::path in = copyFixture("empty.lz", "nothing.lz");
    ASSERT_EQ(lunzip({"-d", in.string(), "-o", m_out.string() + "/"}), 0);
    ASSERT_TRUE(fs::exists(m_out / "nothing"));
    EXPECT_EQ(fs::file_size(m_out / "nothing"), 0u);
}

TEST_F(Lunzip, OutputTakesTheInputsModeAndTimes)
{
    const fs::path in = copyFixture("single.lz", "m.lz");
    ASSERT_EQ(::chmod(in.c_str(), 0640), 0);
    const struct timespec times[2] = {{1000000000, 0}, {1200000000, 500}};
    ASSERT_EQ(::utimensat(AT_FDCWD, in.c_str(), times, 0), 0);
    ASSERT_EQ(lunzip({"-d", in.string(), "-o", m_out.string()}), 0);
    struct stat st {};
    ASSERT_EQ(::stat((m_out / "m").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_mtim.tv_sec, 1200000000);
}

// Every damaged file fails with 12, writes nothing and leaves a same-named file alone.
TEST_F(Lunzip, CorruptAndTruncatedFilesFailWithoutWriting)
{
    const std::string lz = readFile(s_fixtures / "single.lz");
    const std::string lzma = readFile(s_fixtures / "single.lzma");
    std::string flipped = lz;
    flipped[lz.size() / 2] = char(flipped[lz.size() / 2] ^ 0x55);
    std::string badCrc = lz;
    badCrc[lz.size() - 20] = char(badCrc[lz.size() - 20] ^ 1);
    std::string badSize = lz;
    badSize[lz.size() - 16] = char(badSize[lz.size() - 16] ^ 1);
    std::string badVersion = lz;
    badVersion[4] = 2;
    std::string badDictionary = lz;
    badDictionary[5] = 0x1E;  // 1 GiB
    const std::string multi = readFile(s_fixtures / "multi.lz");

    struct Case { const char* what; std::string bytes; std::vector<std::string> extra; };
    const Case cases[] = {
        {"empty file", "", {}},
        {"magic and two bytes", std::string("LZIP\x01\x0c", 6), {}},
        {"plain text", "this is not compressed at all, only text\n", {}},
        {"cut in the middle", lz.substr(0, lz.size() / 2), {}},
        {"cut in the trailer", lz.substr(0, lz.size() - 7), {}},
        {"flipped data byte", flipped, {}},
        {"wrong CRC", badCrc, {}},
        {"wrong data size", badSize, {}},
        {"version 2", badVersion, {}},
        {"dictionary too large", badDictionary, {}},
        {"truncated second header", lz + "LZI", {}},
        {"corrupt second header", lz + "LZIX\x01\x0c and more bytes", {}},
        {"second member cut", multi.substr(0, multi.size() - 100), {}},
        {"trailing data with -a", lz + "trailing", {"-a"}},
        {"lzma cut", lzma.substr(0, lzma.size() - 50), {}},
        {"lzma flipped", lzma.substr(0, 200) + char(lzma[200] ^ 0x40) + lzma.substr(201), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = c.bytes.compare(0, 4, "LZIP") == 0 || c.bytes.size() < 13 ? "bad.lz" : "bad.lzma";
        const fs::path in = m_dir / name;
        writeFile(in, c.bytes);
        writeFile(m_out / "bad", "precious");

        std::vector<std::string> args = c.extra;
        args.insert(args.end(), {"-k", "-f", "-d", in.string(), "-o", m_out.string()});
        EXPECT_EQ(lunzip(args), 12);
        EXPECT_EQ(readFile(m_out / "bad"), "precious");
        EXPECT_EQ(namesIn(m_out), std::set<std::string>{"bad"});
        EXPECT_EQ(g_sZipResult.szArchiveType[0], '\0');

        std::vector<std::string> test = c.extra;
        test.insert(test.end(), {"-t", in.string()});
        EXPECT_EQ(lunzip(test), 12);
        fs::remove(in);
    }
}

TEST_F(Lunzip, TrailingDataAndLooseTrailing)
{
    const std::string lz = readFile(s_fixtures / "single.lz");
    const fs::path junk = makeInput("junk.lz", lz + "some trailing bytes");
    EXPECT_EQ(lunzip({"-t", junk.string()}), 0);
    EXPECT_EQ(lunzip({"-t", "-a", junk.string()}), 12);
    // Two or three magic bytes right look like a damaged member unless trailing data is loose.
    const fs::path almost = makeInput("almost.lz", lz + "LZxP\x01\x0c more data here");
    EXPECT_EQ(lunzip({"-t", almost.string()}), 12);
    EXPECT_EQ(lunzip({"-t", "--loose-trailing", almost.string()}), 0);
}

TEST_F(Lunzip, ExistingOutputIsReplacedOnlyWithForce)
{
    const fs::path in = copyFixture("single.lz", "doc.lz");
    writeFile(m_out / "doc", "old");
    EXPECT_EQ(lunzip({"-d", in.string(), "-o", m_out.string()}), 12);
    EXPECT_EQ(readFile(m_out / "doc"), "old");
    EXPECT_EQ(namesIn(m_out), std::set<std::string>{"doc"});

    EXPECT_EQ(lunzip({"-k", "-f", "-d", in.string(), "-o", m_out.string()}), 0);
    EXPECT_EQ(readFile(m_out / "doc"), s_text);

    // A link in the output's place is replaced itself; its target is never written through.
    const fs::path target = m_dir / "target";
    writeFile(target, "target");
    fs::remove(m_out / "doc");
    fs::create_symlink(target, m_out / "doc");
    EXPECT_EQ(lunzip({"-f", "-d", in.string(), "-o", m_out.string()}), 0);
    EXPECT_FALSE(fs::is_symlink(m_out / "doc"));
    EXPECT_EQ(readFile(m_out / "doc"), s_text);
    EXPECT_EQ(readFile(target), "target");
}

TEST_F(Lunzip, CancelStopsAndRemovesThePartialOutput)
{
    const fs::path in = copyFixture("big.lz", "big.lz");
    writeFile(m_out / "big", "keep me");
    // Said on standard output, unless "-q" asks for silence (the application always passes it).
    for (const bool quiet : {false, true}) {
        SCOPED_TRACE(quiet ? "quiet" : "plain");
        std::atomic<bool> done{false};
        g_sZipResult.dwCompletedSize = 0;  // no stale progress from an earlier run may trigger the cancel
        std::thread canceller([&] {
            // The tool clears the flag when it starts; cancel once it has made progress.
            while (!done && g_sZipResult.dwCompletedSize.load() == 0)
                std::this_thread::yield();
            ZipSetCancelProcess();
        });
        std::vector<std::string> args{"-k", "-f", "-d", in.string(), "-o", m_out.string()};
        if (quiet)
            args.insert(args.begin(), "-q");
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int result = lunzip(args);
        done = true;
        canceller.join();
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, 1);
        if (quiet) {
            EXPECT_EQ(out, "");
            EXPECT_EQ(err, "");
        } else {
            EXPECT_NE(out.find("lunzip: user cancel\n"), std::string::npos);
            EXPECT_NE(out.find("LunzipMain: user cancel, quit\n"), std::string::npos);
        }
        EXPECT_EQ(readFile(m_out / "big"), "keep me");
        EXPECT_EQ(namesIn(m_out), std::set<std::string>{"big"});
    }

    // The next run starts with a cleared flag.
    EXPECT_EQ(lunzip({"-t", copyFixture("single.lz", "s.lz").string()}), 0);
}

TEST_F(Lunzip, RefusedCommandLines)
{
    const fs::path in = copyFixture("single.lz", "r.lz");
    const std::string dir = m_out.string();
    struct Case { const char* what; std::vector<std::string> args; int expected; };
    const Case cases[] = {
        {"decompress without folder", {"-d", in.string()}, 12},
        {"decompress to standard output needs no folder", {"-c", "-d", in.string()}, 0},
        {"compress a file named .lz", {in.string(), "-o", dir}, 12},
        {"unknown option", {"-d", "-Z", in.string(), "-o", dir}, 12},
        {"missing argument", {"-d", in.string(), "-o"}, 12},
        {"missing input", {"-d", (m_dir / "none.lz").string(), "-o", dir}, 12},
        {"folder as input", {"-t", m_dir.string()}, 12},
        {"missing output folder", {"-d", in.string(), "-o", (m_dir / "nowhere").string()}, 12},
        {"help", {"--help"}, 0},
        {"version", {"-V"}, 0},
        {"grouped short options", {"-kfdo", dir, in.string()}, 0},
        {"long options", {"--keep", "--force", "--decomp", in.string(), "--output=" + dir}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStdout();
        EXPECT_EQ(lunzip(c.args), c.expected);
        testing::internal::GetCapturedStdout();
    }
    EXPECT_TRUE(fs::exists(in));
    EXPECT_FALSE(fs::exists(m_dir / "r.lz.lzip"));
    EXPECT_FALSE(fs::exists(m_dir / "nowhere"));
}

TEST_F(Lunzip, OneBadFileFailsTheRunButTheGoodOnesAreWritten)
{
    const fs::path good = copyFixture("single.lz", "good.lz");
    const fs::path bad = makeInput("bad.lz", std::string("LZIP\x01\x0c", 6) + std::string(40, 'x'));
    const fs::path good2 = copyFixture("single.lzma", "good2.lzma");
    EXPECT_EQ(lunzip({"-d", good.string(), bad.string(), good2.string(), "-o", m_out.string()}), 12);
    EXPECT_EQ(namesIn(m_out), (std::set<std::string>{"good", "good2"}));
    EXPECT_EQ(readFile(m_out / "good2"), s_text);
}

}  // namespace
