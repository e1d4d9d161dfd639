/*
 * Tests of the in-process lzip tool, run through the shared `lunzip` helper, on output names,
 * byte-identical decoding, damaged or implausible inputs, verbose and error lines, overwriting,
 * outputs that cannot be made, cancelling and command lines. Most tests copy a fixture or write
 * bytes into the test's scratch folder, decode with "-o" into the empty out folder, and then
 * compare the output with `s_text`. They also check the exit code (0, 12 for failures, 1 for a
 * cancel), the captured standard error, and that the out folder holds only the expected names.
 * Some read the shared `g_sZipResult` right after the run they concern.
 */
#include "engine/zip_engine.h"
#include "lunzip/lunzip.h"
#include "lunzip_fixture.h"
#include "support/act_at_check.h"
#include "support/same_bytes.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace lunzip_test;
using brambole::test::sameBytes;

TEST(LunzipOutputName, OneRuleForTheToolAndTheListing)
{
    // Each input path maps to the file name the tool writes. For example, "/d/a.tlz" gives "a.tar"
    // because ".tlz" becomes ".tar". "/d/a.LZ" gives "a.LZ.unknown" because upper case does not
    // match. "/d.lz/a.LZMA" shows that an ending on a folder name counts for nothing.
    struct Case { const char* in; const char* out; };
    // Endings are matched on the path, letter case counting.
    const Case cases[] = {
        {"/d/a.lz", "a"},             {"/d/a.tar.lz", "a.tar"},       {"/d/a.lzip", "a"},
        {"/d/a.lzma", "a"},           {"/d/a.tlz", "a.tar"},          {"/d/a.tar.tlz", "a.tar.tar"},
        {"/d/a.TAR.tlz", "a.TAR.tar"}, {"/d/a.LZ", "a.LZ.unknown"},   {"/d/a.TLZ", "a.TLZ.unknown"},
        {"/d.lz/a.LZMA", "a.LZMA.unknown"}, {"/d/a.tlz.lz", "a.tlz"}, {"/d/x.gz", "x.gz.unknown"},
        {"/d/x", "x.unknown"},        {"/d/a..lz", "a."},             {"/d/.tlz", ".tar"},
        {"a.lz", "a"},                {"/d/d\xc3\xa9j\xc3\xa0.lz", "d\xc3\xa9j\xc3\xa0"},
        // Names that would leave no file name are listed and told with ".unknown".
        {"/d/.lz", ".lz.unknown"},    {"/d/..lz", "..lz.unknown"},    {"/d/...lz", "...lz.unknown"},
        // A bare name no longer than the ending has none.
        {".lz", ".lz.unknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        // The whole path goes in, but only a file name comes out: "/d/a.lz" gives "a", not "/d/a".
        EXPECT_EQ(lunzipOutputName(c.in), c.out);
    }
}

TEST_F(Lunzip, DecodesLzipAndLzmaFilesByteIdentical)
{
    // `output` follows the name's ending, while `type` is the format found in the content. So
    // "odd.bin" and "t.tlz" both still decode as "lz", and only their output names differ.
    struct Case { const char* fixture; const char* name; const char* output; const char* type; };
    const Case cases[] = {
        {"single.lz", "notes.txt.lz", "notes.txt", "lz"},
        {"multi.lz", "multi.lzip", "multi", "lz"},
        {"trailing.lz", "trailing.tar.lz", "trailing.tar", "lz"},
        {"single.lz", "t.tlz", "t.tar", "lz"},
        {"single.lz", "odd.bin", "odd.bin.unknown", "lz"},
        {"single.lz", "upper.LZ", "upper.LZ.unknown", "lz"},
        {"single.lz", "t2.tar.tlz", "t2.tar.tar", "lz"},
        {"single.lzma", "legacy.lzma", "legacy", "lzma"},
        {"known.lzma", "sized.lzma", "sized", "lzma"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path in = copyFixture(c.fixture, c.name);
        // "-k" keeps the archive so the test-only run below can read it again, and "-f" allows an
        // output of the same name to be replaced.
        ASSERT_EQ(lunzip({"-k", "-f", "-d", in.string(), "-o", m_out.string()}), 0);
        EXPECT_TRUE(sameBytes(readFile(m_out / c.output), s_text));
        EXPECT_STREQ(g_sZipResult.szArchiveType, c.type);
        EXPECT_EQ(g_sZipResult.iSplitArchive, 0);
        // The total is the compressed input's size, not the decoded size.
        EXPECT_EQ(g_sZipResult.dwTotalSize.load(), fs::file_size(in));
        EXPECT_TRUE(fs::exists(in)) << "the archive is kept";

        // Filling the type with 'x' means the check after the test-only run can pass only if that
        // run wrote the type itself, not if an earlier decode left it behind.
        std::fill(std::begin(g_sZipResult.szArchiveType), std::end(g_sZipResult.szArchiveType), 'x');
        EXPECT_EQ(lunzip({"-t", in.string()}), 0);
        EXPECT_STREQ(g_sZipResult.szArchiveType, c.type);
    }
    // Only the outputs: no temporary file is left behind.
    EXPECT_EQ(namesIn(m_out), (std::set<std::string>{"notes.txt", "multi", "trailing.tar", "t.tar", "odd.bin.unknown",
                                                      "upper.LZ.unknown", "t2.tar.tar", "legacy", "sized"}));
}

TEST_F(Lunzip, AGuessedOutputNameIsToldOnlyWhenVerbose)
{
    const fs::path in = copyFixture("single.lz", "odd.bin");
    // This is the exact line expected with "-v": the input path and the full guessed output path
    // in the out folder.
    const std::string told =
        "pdlzip: Can't guess original name for '" + in.string() + "' -- using '" + (m_out / "odd.bin.unknown").string() + "'\n";
    struct Case { std::vector<std::string> verbosity; bool toldExpected; };
    const Case cases[] = {{{}, false}, {{"-v"}, true}, {{"-q"}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.verbosity.empty() ? "default" : c.verbosity.front());
        std::vector<std::string> args = c.verbosity;
        args.insert(args.end(), {"-k", "-f", "-d", in.string(), "-o", m_out.string()});
        testing::internal::CaptureStderr();
        const int result = lunzip(args);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, 0);
        // Only whether the line appears is checked, so other verbose lines around it do not
        // matter.
        EXPECT_EQ(errors.find(told) != std::string::npos, c.toldExpected) << errors;
    }
    // A known ending needs no guess, however verbose.
    const fs::path known = copyFixture("single.lz", "notes.lz");
    testing::internal::CaptureStderr();
    EXPECT_EQ(lunzip({"-v", "-k", "-f", "-d", known.string(), "-o", m_out.string()}), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("Can't guess"), std::string::npos);
}

TEST_F(Lunzip, ProgressCoversTheWholeMultimemberFile)
{
    const fs::path in = copyFixture("multi.lz", "m.lz");
    // Test mode on a multimember file.
    ASSERT_EQ(lunzip({"-t", in.string()}), 0);
    EXPECT_EQ(g_sZipResult.dwTotalSize.load(), fs::file_size(in));
    // Completed and total both equal the file's size, so progress counted every member, not just
    // the first.
    EXPECT_EQ(g_sZipResult.dwCompletedSize.load(), fs::file_size(in));
}

TEST_F(Lunzip, EmptyMemberGivesEmptyFile)
{
    const fs::path in = copyFixture("empty.lz", "nothing.lz");
    // A trailing "/" on the output folder is accepted.
    ASSERT_EQ(lunzip({"-d", in.string(), "-o", m_out.string() + "/"}), 0);
    ASSERT_TRUE(fs::exists(m_out / "nothing"));
    EXPECT_EQ(fs::file_size(m_out / "nothing"), 0u);
}

TEST_F(Lunzip, OutputTakesTheInputsModeAndTimes)
{
    const fs::path in = copyFixture("single.lz", "m.lz");
    ASSERT_EQ(::chmod(in.c_str(), 0640), 0);
    // The first entry is the access time and the second the modification time. Only the
    // modification seconds are checked below.
    const struct timespec times[2] = {{1000000000, 0}, {1200000000, 500}};
    ASSERT_EQ(::utimensat(AT_FDCWD, in.c_str(), times, 0), 0);
    ASSERT_EQ(lunzip({"-d", in.string(), "-o", m_out.string()}), 0);
    struct stat st {};
    ASSERT_EQ(::stat((m_out / "m").c_str(), &st), 0);
    // Only the permission bits are compared, masked with 07777.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_mtim.tv_sec, 1200000000);
}

// Every damaged file fails with 12, writes nothing and leaves a same-named file alone.
TEST_F(Lunzip, CorruptAndTruncatedFilesFailWithoutWriting)
{
    // The offsets below follow the lzip layout: "LZIP" magic, version byte at 4, dictionary code
    // at 5, then a 20-byte trailer. The trailer holds the CRC at size-20, the data size at size-16
    // and the member size at size-8.
    const std::string lz = readFile(s_fixtures / "single.lz");
    const std::string lzma = readFile(s_fixtures / "single.lzma");
    std::string flipped = lz;
    flipped[lz.size() / 2] = char(flipped[lz.size() / 2] ^ 0x55);
    std::string badCrc = lz;
    badCrc[lz.size() - 20] = char(badCrc[lz.size() - 20] ^ 1);
    std::string badSize = lz;
    badSize[lz.size() - 16] = char(badSize[lz.size() - 16] ^ 1);
    std::string badVersion = lz;
    // The version byte is set to 2, which the tool does not support.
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
        // Content that starts with "LZIP", or is shorter than the 13-byte lzma-alone header, is
        // named "bad.lz"; anything else is named "bad.lzma". Either way the output would be "bad".
        // For example, the empty file becomes "bad.lz" and "lzma cut" becomes "bad.lzma".
        const std::string name = c.bytes.compare(0, 4, "LZIP") == 0 || c.bytes.size() < 13 ? "bad.lz" : "bad.lzma";
        const fs::path in = m_dir / name;
        writeFile(in, c.bytes);
        // The existing "bad" shows that, even with "-f", a failed decode never replaces a file of
        // the same name.
        writeFile(m_out / "bad", "precious");

        std::vector<std::string> args = c.extra;
        args.insert(args.end(), {"-k", "-f", "-d", in.string(), "-o", m_out.string()});
        EXPECT_EQ(lunzip(args), 12);
        EXPECT_TRUE(sameBytes(readFile(m_out / "bad"), "precious"));
        EXPECT_EQ(namesIn(m_out), std::set<std::string>{"bad"});
        // After a failure the archive type is left empty.
        EXPECT_EQ(g_sZipResult.szArchiveType[0], '\0');

        std::vector<std::string> test = c.extra;
        test.insert(test.end(), {"-t", in.string()});
        // Test mode must refuse the same bytes, with the same extra options.
        EXPECT_EQ(lunzip(test), 12);
        fs::remove(in);
    }
}

// What a decoding run into the output folder returned and said on standard error.
struct Told
{
    int result;
    std::string errors;
};

// Decodes with keep and force into `out` while capturing standard error, so the caller can compare
// both the result and every message.
Told decodeInto(const fs::path& in, const fs::path& out)
{
    testing::internal::CaptureStderr();
    const int result = lunzip({"-k", "-f", "-d", in.string(), "-o", out.string()});
    return {result, testing::internal::GetCapturedStderr()};
}

// Writes the low `count` bytes of `value` into a copy at `at`, least significant byte first. For
// example, value 3 << 19 = 0x180000 with count 4 writes 00 00 18 00.
std::string withLittleEndian(std::string bytes, std::size_t at, std::uint64_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes[at + std::size_t(i)] = char(value >> (8 * i));
    return bytes;
}

// Only an lzip member, or an lzma-alone header that xz and 7-Zip both take, is decoded: zeros are no
// empty stream, a damaged start is no sound file, and an lzma stream ends its file.
TEST_F(Lunzip, OnlyLzipMembersAndPlausibleLzmaStreamsAreDecoded)
{
    const std::string lz = readFile(s_fixtures / "single.lz");
    // In lzma-alone, a properties byte comes first, then a 4-byte dictionary size at offset 1 and
    // an 8-byte uncompressed size at offset 5; the cases below patch those offsets.
    const std::string unsized = readFile(s_fixtures / "single.lzma");  // xz's: unknown size, end marker
    const std::string sized = readFile(s_fixtures / "known.lzma");     // known size, no end marker
    // Assumes its input is longer than 512 bytes, which all three fixtures are.
    const auto zeroedStart = [](std::string bytes) {
        std::fill_n(bytes.begin(), 512, '\0');
        return bytes;
    };
    const std::string badMagic = "Bad magic number (file not in lzip format).";
    const std::string dataAfter = "There are some data after the end of the payload data";
    struct Case { const char* what; std::string bytes; std::string message; };  // no message: decoded
    // 5 << 20 (5 MiB, which is 2^22 + 2^20) is refused, while 3 << 19 (1.5 MiB, which is 2^20 +
    // 2^19) is decoded. 1 << 38 bytes is the 256 GiB known size that is refused.
    const Case cases[] = {
        {"13 zero bytes", std::string(13, '\0'), badMagic},
        {"18 zero bytes: as lzma, a whole empty stream", std::string(18, '\0'), badMagic},
        {"4 KiB of zeros", std::string(4096, '\0'), badMagic},
        {"lzip member with its first 512 bytes zeroed", zeroedStart(lz), badMagic},
        {"lzma of unknown size with its first 512 bytes zeroed", zeroedStart(unsized), badMagic},
        {"lzma of known size with its first 512 bytes zeroed", zeroedStart(sized), badMagic},
        {"dictionary of 0 bytes", withLittleEndian(sized, 1, 0, 4), badMagic},
        {"dictionary of 5 MiB", withLittleEndian(sized, 1, 5 << 20, 4), badMagic},
        {"known size of 256 GiB", withLittleEndian(sized, 5, std::uint64_t(1) << 38, 8), badMagic},
        {"data after a stream of known size", sized + "junk", dataAfter},
        {"data after a stream with an end marker", unsized + "junk", dataAfter},
        {"lzip member", lz, ""},
        {"lzma of unknown size", unsized, ""},
        {"lzma of known size", sized, ""},
        {"dictionary of 2^n + 2^(n-1) bytes", withLittleEndian(sized, 1, 3 << 19, 4), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path in = makeInput("x.lzma", c.bytes);
        const fs::path out = m_out / "x";
        // The ".lzma" ending is stripped, so any output from this input would be "x" in the out
        // folder.
        const Told told = decodeInto(in, m_out);
        if (c.message.empty()) {
            EXPECT_EQ(told.result, 0);
            EXPECT_EQ(told.errors, "");
            EXPECT_TRUE(sameBytes(readFile(out), s_text));
            fs::remove(out);
        } else {
            EXPECT_EQ(told.result, 12);
            // A refusal names the input, gives the reason, then announces deleting the output that
            // would have been made.
            EXPECT_EQ(told.errors, "pdlzip: " + in.string() + ": " + c.message + "\npdlzip: Deleting output file '" +
                                       out.string() + "', if it exists.\n");
            // "-q" keeps test mode silent, so only its exit code is checked.
            EXPECT_EQ(lunzip({"-q", "-t", in.string()}), 12);
        }
        // Both branches leave the folder empty, because the decoded file was removed after its
        // check.
        EXPECT_TRUE(namesIn(m_out).empty());
    }
}

// Damage is told as lzip tells it, each failed check of a trailer with the value it holds and the one
// decoding found; the failed file's output goes with a word.
TEST_F(Lunzip, DamageIsToldWithTheStoredAndComputedValues)
{
    const std::string lz = readFile(s_fixtures / "single.lz");
    const std::size_t end = lz.size();
    // Reads `count` bytes little-endian, starting from the highest byte. For example, bytes 10 27
    // 00 ... give 0x2710 = 10000.
    const auto field = [&](std::size_t at, int count) {
        std::uint64_t value = 0;
        for (int i = count - 1; i >= 0; --i)
            value = (value << 8) | std::uint8_t(lz[at + std::size_t(i)]);
        return value;
    };
    const std::uint64_t crc = field(end - 20, 4);
    const std::uint64_t dataSize = field(end - 16, 8);
    const std::uint64_t memberSize = field(end - 8, 8);
    // A single-member file's stored member size is the whole file's size.
    ASSERT_EQ(memberSize, end);
    // Flips the lowest bit of one byte, so the stored value becomes the true value XOR 1.
    const auto flipped = [&](std::size_t at) { return withLittleEndian(lz, at, std::uint8_t(lz[at]) ^ 1, 1); };
    const auto crcMismatch = [](std::uint64_t stored, std::uint64_t computed) {
        char line[80];
        // The CRC is written as 8 upper-case hexadecimal digits, stored value first.
        std::snprintf(line, sizeof line, "CRC mismatch; stored %08X, computed %08X\n", unsigned(stored),
                      unsigned(computed));
        return std::string(line);
    };
    const auto sizeMismatch = [](const char* what, unsigned long long stored, unsigned long long computed) {
        char line[160];
        // Each size appears in decimal and in hexadecimal, stored value first, then the value
        // decoding found.
        std::snprintf(line, sizeof line, "%s size mismatch; stored %llu (0x%llX), computed %llu (0x%llX)\n", what,
                      stored, stored, computed, computed);
        return std::string(line);
    };
    struct Case { const char* what; std::string bytes; std::string told; };
    const Case cases[] = {
        {"cut in its data", lz.substr(0, end / 2), "Unexpected EOF.\n"},
        {"range coder that starts wrong", withLittleEndian(lz, 6, 0xFF, 1), "Data error.\n"},
        {"CRC", flipped(end - 20), crcMismatch(crc ^ 1, crc)},
        {"data size", flipped(end - 16), sizeMismatch("Data", dataSize ^ 1, dataSize)},
        {"member size", flipped(end - 8), sizeMismatch("Member", memberSize ^ 1, memberSize)},
        {"trailer cut after 13 bytes", lz.substr(0, end - 7),
         "Trailer truncated at trailer position 13; some checks may fail.\n" +
             sizeMismatch("Member", memberSize & 0xFF, memberSize - 7)},
        {"trailer of zeros", lz.substr(0, end - 20) + std::string(20, '\0'),
         crcMismatch(0, crc) + sizeMismatch("Data", 0, dataSize) + sizeMismatch("Member", 0, memberSize)},
        {"version 2", withLittleEndian(lz, 4, 2, 1), "Version 2 member format not supported.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path in = makeInput("x.lz", c.bytes);
        const Told told = decodeInto(in, m_out);
        EXPECT_EQ(told.result, 12);
        // Every damaged file's message is followed by the line announcing that "x" will be
        // deleted.
        EXPECT_EQ(told.errors, "pdlzip: " + in.string() + ": " + c.told + "pdlzip: Deleting output file '" +
                                   (m_out / "x").string() + "', if it exists.\n");
        EXPECT_TRUE(namesIn(m_out).empty());
    }
}

// A sound member is told from -vv up on its file's line, which "ok" ends: its ratio, then its sizes
// (-vvv), then its CRC and dictionary size (-vvvv), each with what the member itself stores.
TEST_F(Lunzip, VerboseLinesTellEachMember)
{
    const fs::path in = copyFixture("single.lz", "v.lz");
    const std::string lz = readFile(in);
    // Same little-endian reading as in the damage test, here from the fixture copied for this
    // test.
    const auto stored = [&](std::size_t at, int bytes) {
        unsigned long long v = 0;
        for (int i = bytes - 1; i >= 0; --i)
            v = v << 8 | std::uint8_t(lz[at + std::size_t(i)]);
        return v;
    };
    const unsigned long long data = stored(lz.size() - 16, 8);
    const unsigned long long member = stored(lz.size() - 8, 8);
    ASSERT_EQ(data, s_text.size());
    ASSERT_EQ(member, lz.size());
    const std::uint8_t coded = std::uint8_t(lz[5]);
    // The low 5 bits give 2^n, and the top 3 bits subtract that many sixteenths of it. For
    // example, a code of 0x34 gives n = 20 and one sixteenth: 1 MiB - 64 KiB = 983040 bytes, which
    // is 960 KiB.
    const unsigned dictionary = (1u << (coded & 0x1F)) - ((1u << (coded & 0x1F)) / 16) * (coded >> 5);
    // The expected line writes the dictionary in KiB, so the fixture's size must be a whole number
    // of KiB but not of MiB.
    ASSERT_TRUE(dictionary % (1u << 10) == 0 && dictionary % (1u << 20) != 0) << "the fixture's is told in KiB";
    char ratio[96], sizes[96], crc[96];
    // Ratio is data over member size; percentages are member over data size, and the saved share
    // is the rest of 100.
    std::snprintf(ratio, sizeof ratio, "%.3f:1, %.2f%% ratio, %.2f%% saved", double(data) / double(member),
                  100.0 * double(member) / double(data), 100.0 - 100.0 * double(member) / double(data));
    std::snprintf(sizes, sizeof sizes, ", decompressed %llu, compressed %llu", data, member);
    std::snprintf(crc, sizeof crc, ", CRC %08X, dictionary size %u KiB", unsigned(stored(lz.size() - 20, 4)),
                  dictionary >> 10);
    const std::string name = "pdlzip: " + in.string() + ": ";
    struct Case { const char* verbosity; std::string errors; };
    const Case cases[] = {
        {"-v", name + "ok\n"},
        {"-vv", name + ratio + ". ok\n"},
        {"-vvv", name + ratio + sizes + ". ok\n"},
        {"-vvvv", name + ratio + sizes + crc + ". ok\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.verbosity);
        testing::internal::CaptureStderr();
        // Test mode alone, so the only output is the verbose line on standard error.
        EXPECT_EQ(lunzip({"-t", c.verbosity, in.string()}), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.errors);
    }
    // Several files: their lines line up behind a name column as wide as the longest name.
    const fs::path longer = copyFixture("single.lz", "a-longer-name.lz");
    // The shorter name gets spaces up to the longest name's length; the longest name gets none.
    const std::string padding(longer.string().size() - in.string().size(), ' ');
    testing::internal::CaptureStderr();
    EXPECT_EQ(lunzip({"-t", "-v", in.string(), longer.string()}), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), name + padding + "ok\npdlzip: " + longer.string() + ": ok\n");
}

TEST_F(Lunzip, TrailingDataAndLooseTrailing)
{
    const std::string lz = readFile(s_fixtures / "single.lz");
    const fs::path junk = makeInput("junk.lz", lz + "some trailing bytes");
    // Trailing bytes after the last member pass by default, and "-a" turns them into a failure.
    EXPECT_EQ(lunzip({"-t", junk.string()}), 0);
    EXPECT_EQ(lunzip({"-t", "-a", junk.string()}), 12);
    // Two or three magic bytes right look like a damaged member unless trailing data is loose.
    const fs::path almost = makeInput("almost.lz", lz + "LZxP\x01\x0c more data here");
    // "LZxP" has its first two magic bytes right, so it counts as a damaged member unless trailing
    // data is loose.
    EXPECT_EQ(lunzip({"-t", almost.string()}), 12);
    EXPECT_EQ(lunzip({"-t", "--loose-trailing", almost.string()}), 0);
}

TEST_F(Lunzip, ExistingOutputIsReplacedOnlyWithForce)
{
    const fs::path in = copyFixture("single.lz", "doc.lz");
    writeFile(m_out / "doc", "old");
    // Without "-f", an existing output fails the file with 12 and is not touched.
    EXPECT_EQ(lunzip({"-d", in.string(), "-o", m_out.string()}), 12);
    EXPECT_TRUE(sameBytes(readFile(m_out / "doc"), "old"));
    EXPECT_EQ(namesIn(m_out), std::set<std::string>{"doc"});

    // With "-f", the old content is replaced by the decoded text.
    EXPECT_EQ(lunzip({"-k", "-f", "-d", in.string(), "-o", m_out.string()}), 0);
    EXPECT_TRUE(sameBytes(readFile(m_out / "doc"), s_text));

    // A link in the output's place is replaced itself; its target is never written through.
    const fs::path target = m_dir / "target";
    writeFile(target, "target");
    fs::remove(m_out / "doc");
    fs::create_symlink(target, m_out / "doc");
    // The symbolic link is replaced by a regular file, and its target keeps its bytes.
    EXPECT_EQ(lunzip({"-f", "-d", in.string(), "-o", m_out.string()}), 0);
    EXPECT_FALSE(fs::is_symlink(m_out / "doc"));
    EXPECT_TRUE(sameBytes(readFile(m_out / "doc"), s_text));
    EXPECT_EQ(readFile(target), "target");
}

// Outputs that cannot be made: the file fails with the reason, and what was started of it is deleted.
TEST_F(Lunzip, OutputThatCannotBeMade)
{
    // The folder "doc" in the out folder, holding a file "mine", must come out of every case
    // unchanged.
    const std::string out = m_out.string();
    fs::create_directory(m_out / "doc");
    writeFile(m_out / "doc" / "mine", "mine");
    struct Case { const char* what; const char* name; std::vector<std::string> options; std::string errors; };
    const Case cases[] = {
        // Nothing of the name is left: the output would be the folder itself.
        {"a name that is all ending", ".lz", {"-f"}, "pdlzip: Can't create output file '" + out + "/': Is a directory\n"},
        {"the same without -f", ".lzma", {}, "pdlzip: Can't create output file '" + out + "/': Is a directory\n"},
        {"a name that leaves the folder itself", "..lz", {"-f"},
         "pdlzip: Can't create output file '" + out + "/.': Is a directory\n"},
        {"a name that leaves the parent folder", "...lzip", {"-f"},
         "pdlzip: Can't create output file '" + out + "/..': Is a directory\n"},
        // Decoded whole, then it cannot take the name of a folder.
        {"a folder of the output's name", "doc.lz", {"-f"},
         "pdlzip: Can't create output file '" + out + "/doc': Is a directory\n"
         "pdlzip: Deleting output file '" + out + "/doc', if it exists.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = c.options;
        // Options come first, then "-d", a fresh copy of the fixture under the case's name, and
        // "-o" with the out folder.
        for (const std::string& a : {std::string("-d"), copyFixture("single.lz", c.name).string(), std::string("-o"), out})
            args.push_back(a);
        testing::internal::CaptureStderr();
        EXPECT_EQ(lunzip(args), 12);
        // Names that leave nothing fail before any decoding and say nothing about deleting. The
        // folder case decodes first, so it also tells of the deletion.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.errors);
        EXPECT_EQ(namesIn(m_out), std::set<std::string>{"doc"});
        // The folder named like the output keeps exactly what it held.
        EXPECT_EQ(namesIn(m_out / "doc"), std::set<std::string>{"mine"});
    }
}

TEST_F(Lunzip, CancelStopsAndRemovesThePartialOutput)
{
    // 1 GiB to decode: once the tool reports its first progress, a thousand steps of output are still to
    // come, so the cancel set at the tool's check of that progress lands while the output is being written,
    // however busy the machine is.
    const fs::path in = copyFixture("big.lz", "big.lz");
    // "keep me" shows that the cancelled run leaves an existing output of the same name as it was.
    writeFile(m_out / "big", "keep me");
    // Said on standard output whatever the verbosity; "-q" silences only standard error.
    for (const bool quiet : {false, true}) {
        SCOPED_TRACE(quiet ? "quiet" : "plain");
        // Progress from the previous loop's run would otherwise meet the cancel condition at once.
        g_sZipResult.dwCompletedSize = 0;  // no stale progress from an earlier run may trigger the cancel
        // The tool clears the flag when it starts; cancel once it has made progress.
        brambole::test::CancelAtCheck cancel([] { return g_sZipResult.dwCompletedSize.load() > 0; });
        std::vector<std::string> args{"-k", "-f", "-d", in.string(), "-o", m_out.string()};
        if (quiet)
            args.insert(args.begin(), "-q");
        // Standard output is captured because the cancel lines go there, even with "-q".
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int result = lunzip(args);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(cancel.fired());
        // A cancel ends with 1, not 12.
        EXPECT_EQ(result, 1);
        EXPECT_EQ(out, "lunzip: user cancel\nLunzipMain: user cancel, quit\n");
        // With "-q" even the deletion notice is silent.
        EXPECT_EQ(err, quiet ? "" : "pdlzip: Deleting output file '" + (m_out / "big").string() + "', if it exists.\n");
        EXPECT_TRUE(sameBytes(readFile(m_out / "big"), "keep me"));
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
    // Decoding needs an output folder even with "-c", and an input ending in ".lz" is refused for
    // compression.
    const Case cases[] = {
        {"decompress without folder", {"-d", in.string()}, 12},
        {"decompress to standard output without folder", {"-c", "-d", in.string()}, 12},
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
        // Captured only to keep help and version text out of the test log.
        testing::internal::GetCapturedStdout();
    }
    EXPECT_TRUE(fs::exists(in));
    // The refused compress case left no output beside its input.
    EXPECT_FALSE(fs::exists(m_dir / "r.lz.lzip"));
    // A missing output folder is not created.
    EXPECT_FALSE(fs::exists(m_dir / "nowhere"));
}

TEST_F(Lunzip, OneBadFileFailsTheRunButTheGoodOnesAreWritten)
{
    const fs::path good = copyFixture("single.lz", "good.lz");
    // The header is valid but is followed by 40 bytes of 'x', so this member is damaged.
    const fs::path bad = makeInput("bad.lz", std::string("LZIP\x01\x0c", 6) + std::string(40, 'x'));
    const fs::path good2 = copyFixture("single.lzma", "good2.lzma");
    // The run goes on after the bad file, and its overall result is 12.
    EXPECT_EQ(lunzip({"-d", good.string(), bad.string(), good2.string(), "-o", m_out.string()}), 12);
    // Both good files are written, and nothing is left for the bad one.
    EXPECT_EQ(namesIn(m_out), (std::set<std::string>{"good", "good2"}));
    EXPECT_TRUE(sameBytes(readFile(m_out / "good2"), s_text));
}

}  // namespace
