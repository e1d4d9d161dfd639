// The standard streams of the brambole-7z tool: items extracted to standard output (-so), archives
// written to it, data read from standard input (-si) as a new item or as an archive of a stream
// format, and the combinations refused. Each is run beside the reference command on the same input.

#include "engine_test_util.h"
#include "support/same_bytes.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using brambole::test::kBrambole7z;
using brambole::test::kReference;
using brambole::test::readWholeFile;
using brambole::test::runCommand;
using brambole::test::shellQuote;
using brambole::test::snapshot;

namespace {


struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

// How a command gets its standard input: nothing, a file redirected to it, or a pipe from cat.
enum class Input { None, File, Pipe };

// Runs `program arguments` in `dir` and collects its exit code and both streams.
Outcome run(const fs::path& dir, const std::string& program, const std::string& arguments, Input input = Input::None,
        const std::string& inputFile = {})
{
    static const fs::path captures = brambole::test::makeScratchDir("standard-streams-captures");
    const fs::path out = captures / "out";
    const fs::path err = captures / "err";
    std::string line = "cd " + shellQuote(dir.string()) + " && ";
    if (input == Input::Pipe)
        line += "cat " + shellQuote(inputFile) + " | ";
    line += shellQuote(program) + " " + arguments;
    line += input == Input::File ? " <" + shellQuote(inputFile) : input == Input::None ? " </dev/null" : "";
    line += " >" + shellQuote(out.string()) + " 2>" + shellQuote(err.string());
    Outcome result;
    result.code = runCommand(line);
    result.out = readWholeFile(out);
    result.err = readWholeFile(err);
    return result;
}

// a.txt, b.txt (large enough for several blocks of every codec), t.7z holding both, two.tar holding
// both, b.txt.xz holding b.txt: all made by the reference command; zeroed.7z: t.7z with its start
// header zeroed, which the plug-in opens with "Headers Error" and still reads whole.
const fs::path& sample()
{
    static const fs::path dir = [] {
        const fs::path made = brambole::test::makeScratchDir("standard-streams");
        std::ofstream(made / "a.txt") << "hello\n";
        std::ofstream b(made / "b.txt");
        for (int i = 0; i < 20000; ++i)
            b << "line " << i << " of the second file, " << (i * 7919) % 10007 << "\n";
        b.close();
        // Fixed times make the archive the same every run: the zeroed copy below is opened by searching
        // for its header, and with a random header (the times are in it) that search failed now and then.
        for (const char* name : {"a.txt", "b.txt"}) {
            const timespec times[2] = {{1577836800, 0}, {1577836800, 0}};
            ::utimensat(AT_FDCWD, (made / name).c_str(), times, 0);
        }
        const std::string make = "cd " + shellQuote(made.string()) + " && (" + kReference + " a t.7z a.txt b.txt && " +
                                 kReference + " a -ttar two.tar a.txt b.txt && " + kReference +
                                 " a -txz b.txt.xz b.txt)";
        if (runCommand(make + " >/dev/null") != 0)
            throw std::runtime_error("the reference command made no samples");
        std::string zeroed = readWholeFile(made / "t.7z");
        std::fill(zeroed.begin() + 8, zeroed.begin() + 32, '\0');
        std::ofstream(made / "zeroed.7z", std::ios::binary) << zeroed;
        return made;
    }();
    return dir;
}

}  // namespace

// "x"/"e" with -so write the items' data and nothing else to standard output, exactly as the
// reference command does, whether the archive is a file or standard input. An archive opened with
// warnings ends with the warning code (the reference's is 0), and what it is about goes to standard
// error, as the messages are silenced.
TEST(StandardStreams, ItemsGoToStandardOutputAsTheReferenceWritesThem)
{
    const fs::path& dir = sample();
    const struct {
        const char* arguments;
        Input input;
        const char* inputFile;
        int code = 0;         // ours
        const char* err = "";  // in our standard error; "" when it must be empty
    } cases[] = {
        {"x -so t.7z a.txt", Input::None, ""},
        {"e -so t.7z b.txt", Input::None, ""},
        {"x -so t.7z", Input::None, ""},
        // the messages go to standard error instead
        {"x -so -bso2 t.7z b.txt", Input::None, "", 0, "Everything is Ok"},
        {"x -si -ttar -so b.txt", Input::Pipe, "two.tar"},
        {"x -si -ttar -so", Input::File, "two.tar"},
        {"e -si -txz -so", Input::Pipe, "b.txt.xz"},
        {"t -so t.7z", Input::None, ""},
        {"x -so zeroed.7z", Input::None, "", 1,
         "\nWARNINGS:\nHeaders Error\n\nArchives with Warnings: 1\n\nWarnings: 1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Outcome ours = run(dir, kBrambole7z, c.arguments, c.input, c.inputFile);
        const Outcome theirs = run(dir, kReference, c.arguments, c.input, c.inputFile);
        EXPECT_EQ(ours.code, c.code) << ours.err;
        EXPECT_EQ(theirs.code, 0) << theirs.err;
        EXPECT_TRUE(ours.out == theirs.out) << ours.out.size() << " bytes, the reference's " << theirs.out.size();
        if (*c.err)
            EXPECT_NE(ours.err.find(c.err), std::string::npos) << ours.err;
        else
            EXPECT_EQ(ours.err, "");
    }
    EXPECT_TRUE(brambole::test::sameBytes(run(dir, kBrambole7z, "x -so t.7z b.txt").out, readWholeFile(dir / "b.txt")));
}

// "a" with -so writes a stream-format archive to standard output: the same bytes as the reference
// command's, which decode back to the sources; the archive named is not made.
TEST(StandardStreams, ArchivesGoToStandardOutputAsTheReferenceWritesThem)
{
    const fs::path& dir = sample();
    const std::string b = readWholeFile(dir / "b.txt");
    const struct {
        const char* arguments;
        Input input;
        const char* decode;
        std::string decoded;
    } cases[] = {
        {"a -so -txz out.xz b.txt", Input::None, "xz -dc", b},
        {"a -so -tgzip out.gz b.txt", Input::None, "gzip -dc", b},
        {"a -so -tbzip2 out.bz2 b.txt", Input::None, "bzip2 -dc", b},
        {"a -so -ttar out.tar a.txt b.txt", Input::None, "tar -xOf -", "hello\n" + b},
        {"a -so -tzip out.zip b.txt", Input::None, "python3 -c 'import sys, zipfile, io; "
                                                   "sys.stdout.write(zipfile.ZipFile(io.BytesIO(sys.stdin.buffer.read()))"
                                                   ".read(\"b.txt\").decode())'",
         b},
        {"a -so out.xz b.txt", Input::None, "xz -dc", b},  // the type from the name
        {"a -sib.txt -so -txz out.xz", Input::Pipe, "xz -dc", b},
        {"a -sib.txt -so -ttar out.tar", Input::File, "tar -xOf -", b},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Outcome ours = run(dir, kBrambole7z, c.arguments, c.input, (dir / "b.txt").string());
        const Outcome theirs = run(dir, kReference, c.arguments, c.input, (dir / "b.txt").string());
        EXPECT_EQ(ours.code, 0) << ours.err;
        EXPECT_EQ(ours.err, "");
        EXPECT_EQ(theirs.code, 0) << theirs.err;
        // A stream from a pipe has no time of its own: both take the moment they read it.
        if (c.input != Input::Pipe) {
            EXPECT_TRUE(ours.out == theirs.out) << ours.out.size() << " bytes, the reference's " << theirs.out.size();
        }
        std::ofstream(dir / "streamed.bin", std::ios::binary) << ours.out;
        EXPECT_EQ(brambole::test::captureCommand(std::string(c.decode) + " <" + shellQuote((dir / "streamed.bin").string())),
                  c.decoded);
        EXPECT_FALSE(fs::exists(dir / "out.xz") || fs::exists(dir / "out.gz") || fs::exists(dir / "out.bz2") ||
                     fs::exists(dir / "out.tar") || fs::exists(dir / "out.zip"));
    }
}

// "a -si[NAME]" stores standard input as NAME, or without a name under the archive's name less its
// extension, as the reference command names it; a redirected file keeps its size and mode, a pipe's
// data is a plain file.
TEST(StandardStreams, StandardInputIsStoredUnderItsName)
{
    const fs::path& dir = sample();
    const struct {
        const char* switches;
        const char* archive;
        Input input;
        const char* name;
    } cases[] = {
        {"-sinamed.txt", "named.7z", Input::File, "named.txt"},
        {"-sinamed.txt", "piped.7z", Input::Pipe, "named.txt"},
        {"-si", "backup.tar.7z", Input::Pipe, "backup.tar"},
        {"-si -tgzip", "plain", Input::File, "plain"},
        {"-sidir/inner.txt -ttar", "inner.tar", Input::File, "dir/inner.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.switches) + " " + c.archive);
        const fs::path ours = dir / "ours";
        const fs::path theirs = dir / "theirs";
        fs::remove_all(ours);
        fs::remove_all(theirs);
        fs::create_directories(ours);
        fs::create_directories(theirs);
        const std::string arguments = std::string("a ") + c.switches + " " + c.archive;
        EXPECT_EQ(run(ours, kBrambole7z, arguments, c.input, (dir / "b.txt").string()).code, 0);
        EXPECT_EQ(run(theirs, kReference, arguments, c.input, (dir / "b.txt").string()).code, 0);
        const fs::path made = fs::directory_iterator(ours)->path();
        EXPECT_EQ(made.filename(), fs::directory_iterator(theirs)->path().filename());
        const Outcome listed = run(dir, kBrambole7z, "l -- " + shellQuote(made.string()));
        EXPECT_EQ(listed.code, 0) << listed.err;
        EXPECT_NE(listed.out.find("\t" + std::to_string(fs::file_size(dir / "b.txt")) + "\t" + c.name + "\n"),
                  std::string::npos)
            << listed.out;
        const std::string referenceListing =
            brambole::test::captureCommand(kReference + " l -slt -- " + shellQuote(made.string()));
        EXPECT_NE(referenceListing.find(std::string("Path = ") + c.name + "\n"), std::string::npos);
        // Not the pipe's own type: extracted, it is a file.
        EXPECT_EQ(referenceListing.find("prw"), std::string::npos) << referenceListing;
        EXPECT_TRUE(brambole::test::sameBytes(run(dir, kReference, "x -so -- " + shellQuote(made.string())).out,
                                              readWholeFile(dir / "b.txt")));
    }
}

// "h -si" digests what standard input holds, as one row named "[Content]" (the reference's with its
// headers off), whatever names the command line gives: the current folder is not looked at. A file
// redirected to it is read from where the reading stands.
TEST(StandardStreams, StandardInputIsHashedAsOneRow)
{
    const fs::path& dir = sample();
    const std::string b = (dir / "b.txt").string();
    const std::string empty = (dir / "empty-input").string();
    std::ofstream{empty};
    const struct {
        const char* arguments;
        Input input;
        const std::string& file;
    } cases[] = {
        {"h -si", Input::Pipe, b},
        {"h -si", Input::File, b},
        {"h -si", Input::File, empty},
        {"h -si -scrcSHA256 -scrcCRC32", Input::Pipe, b},
        {"h -si -scrc*", Input::File, b},
        {"h -si a.txt missing.txt", Input::Pipe, b},
        {"h -sinamed.txt -r", Input::Pipe, b},
        {"h -si -x!*.txt", Input::File, b},
        {"h -si -bso0", Input::Pipe, b},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.arguments) + (c.input == Input::Pipe ? " | " : " < ") + c.file);
        const Outcome ours = run(dir, kBrambole7z, c.arguments, c.input, c.file);
        const Outcome theirs = run(dir, kReference, std::string(c.arguments) + " -ba", c.input, c.file);
        EXPECT_EQ(ours.code, theirs.code) << ours.err;
        EXPECT_EQ(ours.out, theirs.out);
        EXPECT_EQ(ours.err, theirs.err);
    }
    // Part of a file already read by another program before: the rest is the item.
    const std::string partly = "(dd bs=1000 count=1 of=/dev/null 2>/dev/null; ";
    const auto rest = [&](const std::string& program) {
        return brambole::test::captureCommand("cd " + shellQuote(dir.string()) + " && " + partly + program +
                                              " h -si -ba) <" + shellQuote(b));
    };
    EXPECT_EQ(rest(kBrambole7z), rest(kReference));
    EXPECT_NE(rest(kBrambole7z).find(" " + std::to_string(fs::file_size(b) - 1000) + "  [Content]\n"),
              std::string::npos);
    // A folder cannot be read: no row, and the command fails.
    const Outcome folder = run(dir, kBrambole7z, "h -si", Input::File, dir.string());
    EXPECT_NE(folder.code, 0);
    EXPECT_EQ(folder.out, "");
    EXPECT_NE(folder.err.find("Is a directory"), std::string::npos) << folder.err;
}

// An archive of a stream format read from standard input with -t: extracted, tested and listed as
// the reference command does (items to disk alike).
TEST(StandardStreams, ArchivesAreReadFromStandardInput)
{
    const fs::path& dir = sample();
    const struct {
        const char* arguments;
        const char* input;
        const char* listed;  // what "l" lists, or "" when not listed here
    } cases[] = {
        {"x -si -ttar", "two.tar", "a.txt\nb.txt\n"},
        {"x -si -ttar b.txt", "two.tar", "b.txt\n"},
        {"e -si -txz", "b.txt.xz", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const fs::path ours = dir / "ours";
        const fs::path theirs = dir / "theirs";
        fs::remove_all(ours);
        fs::remove_all(theirs);
        const Outcome extracted = run(dir, kBrambole7z, std::string(c.arguments) + " -oours", Input::Pipe, c.input);
        EXPECT_EQ(extracted.code, 0) << extracted.err;
        EXPECT_EQ(run(dir, kReference, std::string(c.arguments) + " -otheirs", Input::Pipe, c.input).code, 0);
        EXPECT_EQ(snapshot(ours), snapshot(theirs));
        EXPECT_FALSE(snapshot(ours).empty());

        std::string test = c.arguments;
        test[0] = 't';
        const Outcome tested = run(dir, kBrambole7z, test, Input::Pipe, c.input);
        EXPECT_EQ(tested.code, 0) << tested.err;
        EXPECT_NE(tested.out.find("Everything is Ok"), std::string::npos);
        if (*c.listed) {
            std::string list = c.arguments;
            list[0] = 'l';
            const Outcome listed = run(dir, kBrambole7z, list, Input::Pipe, c.input);
            EXPECT_EQ(listed.code, 0) << listed.err;
            std::string names;
            for (size_t start = 0; start < listed.out.size();) {
                const size_t end = listed.out.find('\n', start);
                names += listed.out.substr(listed.out.rfind('\t', end) + 1, end - listed.out.rfind('\t', end));
                start = end + 1;
            }
            EXPECT_EQ(names, c.listed);
        }
    }
}

// The combinations the reference command refuses are refused with its words (the tool's exit code
// is its result code for every failure); one it takes silently is refused here with a reason.
TEST(StandardStreams, RefusedCombinationsSayWhy)
{
    const fs::path& dir = sample();
    const struct {
        const char* arguments;
        Input input;
        const char* inputFile;
        bool terminal;          // standard output is a terminal
        const char* ours;       // in our standard error
        const char* reference;  // in the reference's output, or "" when it does not refuse
    } cases[] = {
        {"x -so -bsp1 t.7z", Input::None, "", false, "I won't write data and program's messages to same stream",
         "I won't write data and program's messages to same stream"},
        {"a -so -txz out.xz b.txt", Input::None, "", true, "I won't write compressed data to a terminal",
         "I won't write compressed data to a terminal"},
        // The 7z writer seeks back to its start header: no stream that cannot seek takes it.
        {"a -so -t7z out.7z b.txt", Input::None, "", false, "System ERROR:", "System ERROR:"},
        // A tar header holds the size, which a pipe does not tell in advance.
        {"a -si -ttar out.tar", Input::Pipe, "b.txt", false, "System ERROR:", "System ERROR:"},
        // Handlers that need to seek do not read standard input, and without -t none is chosen.
        {"x -si -t7z -oout", Input::Pipe, "t.7z", false, "Can not open the file as archive",
         "Cannot open the file as archive"},
        {"x -si -oout", Input::Pipe, "two.tar", false, "Can not open the file as archive",
         "Cannot open the file as archive"},
        // The reference stores standard input alone and drops the names without a word.
        {"a -si out.7z a.txt", Input::File, "b.txt", false, "File names can not be given with -si", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const auto runHere = [&](const std::string& program) {
            if (!c.terminal)
                return run(dir, program, c.arguments, c.input, c.inputFile);
            // script(1) gives the command a terminal; its output and errors arrive together.
            Outcome result = run(dir, "script", "-qec " + shellQuote(shellQuote(program) + " " + c.arguments) + " /dev/null");
            result.err = result.out;
            return result;
        };
        const Outcome ours = runHere(kBrambole7z);
        EXPECT_EQ(ours.code, 12);
        EXPECT_NE(ours.err.find(c.ours), std::string::npos) << ours.err;
        const Outcome theirs = runHere(kReference);
        if (*c.reference) {
            EXPECT_NE(theirs.code, 0);
            EXPECT_NE((theirs.out + theirs.err).find(c.reference), std::string::npos) << theirs.out << theirs.err;
        } else {
            EXPECT_EQ(theirs.code, 0);
        }
        for (const char* made : {"out.xz", "out.7z", "out.tar", "out"})
            fs::remove_all(dir / made);
    }
}
