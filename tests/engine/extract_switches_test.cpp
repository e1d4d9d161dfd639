// The front end's switches of the extract, test and list commands, each row run by this engine's tool
// and by the reference command on copies of the same tars: the exit status, the tree written, the
// lines that name each item (-bb), the timing lines (-bt) and the names a listing gives.

#include "engine_test_util.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using brambole::test::kBrambole7z;
using brambole::test::kFixtures;
using brambole::test::kReference;
using brambole::test::runCapturing;
using brambole::test::runCommand;
using brambole::test::shellQuote;
using brambole::test::snapshot;

namespace {

struct SwitchRun {
    int exit = -1;
    std::string tree;   // everything in the work folder, its own path written "<dir>"
    std::string lines;  // the item lines of -bb and the labels of -bt's lines, in order
    std::set<std::string> listed;
};

std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// `program` runs in the work folder `dir`, which holds its own abs.tar (naming a path inside it) and
// gets a copy of the other tars.
SwitchRun runIn(const fs::path& scratch, const fs::path& dir, const std::string& program, const std::string& words,
                bool reference)
{
    for (const auto& tar : fs::directory_iterator(scratch / "tars"))
        fs::copy_file(tar.path(), dir / tar.path().filename());
    SwitchRun run;
    const auto [status, output] =
        runCapturing("cd " + shellQuote(dir) + " && " + program + " " + words + " -y </dev/null", scratch, false);
    run.exit = reference && status >= 2 ? 12 : status;  // every error is 12 on this engine's tool
    static const std::regex timeLine(R"(^(Kernel |User   |Process|Global ) Time = +\d+\.\d{3} = +\d+%$)");
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (line.rfind("- ", 0) == 0 || line.rfind("T ", 0) == 0 || line.rfind(". ", 0) == 0)
            run.lines += line + "\n";
        else if (std::regex_match(line, m, timeLine))
            run.lines += m[1].str() + " Time\n";
        else if (line.find(" Time =") != std::string::npos)
            run.lines += "malformed: " + line + "\n";
    }
    const bool listing = words.rfind("l ", 0) == 0;
    if (listing && reference) {
        // The reference's table cuts nothing off with -slt: a "Path = " line per item.
        run.listed = brambole::test::pathsOfTechnicalListing(
            runCapturing("cd " + shellQuote(dir) + " && " + program + " " + words + " -slt", scratch, false).second);
    } else if (listing) {
        std::istringstream listed(output);
        for (std::string line; std::getline(listed, line);)
            if (std::count(line.begin(), line.end(), '\t') >= 4)
                run.listed.insert(line.substr(line.rfind('\t') + 1));
    }
    // The archives by name only (that they are still there), then what the command wrote.
    std::vector<std::string> archives = {"abs.tar", "abslink.tar"};
    for (const auto& tar : fs::directory_iterator(scratch / "tars"))
        archives.push_back(tar.path().filename().string());
    std::sort(archives.begin(), archives.end());
    for (const std::string& archive : archives)
        if (fs::remove(dir / archive))
            run.tree += archive + "\n";
    run.tree += replaceAll(snapshot(dir), dir.string(), "<dir>");
    return run;
}

}  // namespace

TEST(ExtractSwitches, RunAsTheReferenceRunsThem)
{
    const std::vector<std::string> rows = {
        // -spe: a root folder named like the output folder is not written twice; anything else
        // (no -o, a file of that name, another item beside it, a test) leaves the paths alone.
        "x root.tar -spe -oroot",
        "x root.tar -spe -oroot/",
        "x root.tar -spe -oout/root",
        "x root.tar -spe -oroot root/sub",
        "x nodir.tar -spe -oroot",
        "x mixed.tar -spe -oroot",
        "x fileroot.tar -spe -oroot",
        "x root.tar -spe -oother",
        "x root.tar -spe",
        "x links.tar -spe -otop",
        "e nodir.tar -spe -oroot",
        "t root.tar -spe",
        // Links: -snl and -snh change nothing on extraction; -snld20 lets targets lead out.
        "x links.tar -snl -oo",
        "x links.tar -snh -oo",
        "x links.tar -snl -snh -oo",
        "x danger.tar -snld20 -oo",
        "x danger.tar -snld20 -snl -oo",
        "x danger.tar -snld99 -oo",
        "x lk.7z -oo",
        "x lk.7z -snl -snh -oo",
        "x lk.zip -snl -oo",
        "t lk.7z -snl -snh",
        // -spf: absolute paths are written where they point (".." parts still dropped); -spf2 is
        // the default here.
        "x abs.tar -spf -oo",
        "e abs.tar -spf -oo",
        "x abs.tar -spf2 -oo",
        "x abs.tar -oo",
        // "e" makes the folders of folder items too; an empty folder gives way to a file of its name
        // (with -y), a folder holding anything does not.
        "e clash.tar -oo",
        "e root.tar -oo",
        "x folders.tar -oo",
        // The log levels name each item; -bt times the command.
        "x root.tar -bb0 -oo",
        "x root.tar -bb -oo",
        "x root.tar -bb1 -oo",
        "x root.tar -bb2 -oo",
        "x root.tar -bb3 -oo",
        "e nodir.tar -bb1 -oo",
        "t links.tar -bb1",
        "t root.tar -bb3",
        "x solid.7z -bb2 -oo c.txt",
        "x solid.7z -bb1 -oo c.txt",
        "t solid.7z -bb3 b.txt",
        "x root.tar -bt -oo",
        "t root.tar -bt",
        "t root.tar -bt -bso0",
        "l root.tar -bt",
        // Switches for other systems or other commands: accepted, nothing changes.
        "x links.tar -slp -oo",
        "x links.tar -sccUTF-8 -oo",
        "x links.tar -sccWIN -oo",
        "x links.tar -sccDOS -oo",
        "x links.tar -scc -oo",
        "x utf8.tar -sccUTF-8 -bb1 -oo",
        "x utf8.tar -sccWIN -bb1 -oo",
        "x utf8.tar -sccDOS -bb1 -oo",
        "x links.tar -ssw -oo",
        "x links.tar -sni -oo",
        "x links.tar -sns -oo",
        "x links.tar -sns- -oo",
        "x links.tar -snz -oo",
        "x links.tar -seml -oo",
        "x links.tar -ad -oo",
        "x links.tar -spd -oo",
        "x root.tar -spd -oo 'root/*.txt'",
        "x root.tar -oo 'root/*.txt'",
        "x links.tar -stl -oo",
        "x links.tar -sdel -oo",
        "x links.tar -ssp -oo",
        "x links.tar -sse -oo",
        "t links.tar -snl -snh -slp -sccUTF-8 -ssw -sni",
        "l links.tar -snl -snh -slp -sccUTF-8 -ssw -sni -spe",
        "l root.tar -spf",
        // -an: the archives come from -ai alone, a plain -air name searched in every folder.
        "x -an -air!links.tar -oo",
        "l -an -air!root.tar",
        "t -an",
        "x -an root.tar -oo",
    };
    const fs::path scratch = brambole::test::makeScratchDir("extract-switches");
    std::string make = kFixtures + "/switch_archives.py " + shellQuote(scratch / "tars");
    fs::create_directories(scratch / "tars");
    const auto workDir = [&](size_t row, const char* side) { return scratch / (std::to_string(row) + side); };
    for (size_t row = 0; row < rows.size(); ++row)
        make += " " + shellQuote(workDir(row, "-ours")) + " " + shellQuote(workDir(row, "-theirs"));
    ASSERT_EQ(runCommand(make), 0);
    // Links stored by the reference's -snl and -snh, and a solid block of three files.
    ASSERT_EQ(runCommand("cd " + shellQuote(scratch / "tars") + " && mkdir -p ../src/lk && cd ../src &&"
                         " echo a >lk/a.txt && ln -s a.txt lk/in && ln lk/a.txt lk/hard && echo b >b.txt &&"
                         " echo c >c.txt && " + kReference + " a -snl -snh ../tars/lk.7z lk >/dev/null && " +
                         kReference + " a -snl ../tars/lk.zip lk >/dev/null && " + kReference +
                         " a -ms=on ../tars/solid.7z lk/a.txt b.txt c.txt >/dev/null"),
              0);
    for (size_t row = 0; row < rows.size(); ++row) {
        const std::string& words = rows[row];
        SCOPED_TRACE(words);
        const SwitchRun ours = runIn(scratch, workDir(row, "-ours"), kBrambole7z, words, false);
        const SwitchRun theirs = runIn(scratch, workDir(row, "-theirs"), kReference, words, true);
        EXPECT_EQ(ours.exit, theirs.exit);
        EXPECT_EQ(ours.tree, theirs.tree);
        EXPECT_EQ(ours.lines, theirs.lines);
        EXPECT_EQ(ours.listed, theirs.listed);
    }
}

// What -snld20 and -spf let through is no more than they say: a link may lead out of the output
// folder, and an absolute path is written where it points, but nothing is ever written through a
// link, one the archive made or one that was there (where the reference follows a link that was there).
TEST(ExtractSwitches, NothingIsWrittenThroughALink)
{
    const fs::path scratch = brambole::test::makeScratchDir("extract-switches-links");
    const fs::path work = scratch / "work";
    ASSERT_EQ(runCommand(kFixtures + "/switch_archives.py " + shellQuote(scratch) + " " + shellQuote(work)), 0);
    fs::create_directories(scratch / "outside");
    fs::create_directories(scratch / "elsewhere");
    fs::create_directory_symlink(scratch / "elsewhere", work / "lnk");
    const auto run = [&](const std::string& words) {
        return runCommand("cd " + shellQuote(work) + " && " + kBrambole7z + " " + words + " -y >/dev/null 2>&1");
    };

    EXPECT_EQ(run("x ../escape.tar -snld20 -oo"), 12);
    EXPECT_TRUE(fs::is_empty(scratch / "outside"));
    // Links are made last: the items below it had made esc a folder, so the link was not made.
    EXPECT_EQ(snapshot(work / "o"), "esc\nesc/evil.txt = evil\nesc/evil2 -> x\n");

    EXPECT_EQ(run("x abslink.tar -spf -oo"), 12);
    EXPECT_TRUE(fs::is_empty(scratch / "elsewhere"));
}

// An extraction sets the modification and access times the archive holds, on files, folders and links,
// whatever -m says; a time the archive does not hold is the time of the extraction ("now"). A stored
// creation time cannot be set here, and neither program sets the change time.
TEST(ExtractSwitches, StoredTimesAreSet)
{
    const fs::path scratch = brambole::test::makeScratchDir("extract-times");
    const std::string tree =
        "mkdir -p src/d && echo hello > src/a.txt && echo bee > src/d/b && ln -s a.txt src/link && "
        "touch -d 2020-05-05T10:00:00.123456789 src/a.txt && touch -d 2019-01-01 src/d/b src/d src && "
        "touch -h -d 2018-01-01T00:00:00.75 src/link";
    // Set again before each archive is made: making one reads the files.
    const std::string accessTimes =
        "touch -a -d 2017-07-14T02:40:00.123456789 src/a.txt && touch -a -d 2016-03-03T01:02:03.5 src/d/b && "
        "touch -a -d 2015-02-02 src/d && touch -h -a -d 2014-01-01T00:00:00.25 src/link";
    const std::vector<std::pair<std::string, std::string>> archives = {
        {"all.7z", "-mtc -mta"},
        {"all.zip", "-mtc -mta"},
        {"pax.tar", "-mm=pax -mtp=3 -mtc -mta"},
        {"seconds.tar", "-mm=pax -mtc -mta"},
        {"mtime.7z", ""},
        {"atime.7z", "-mtm=off -mta"},
    };
    std::string make = "cd " + shellQuote(scratch) + " && " + tree;
    for (const auto& [name, switches] : archives)
        make += " && " + accessTimes + " && " + kReference + " a -snl " + switches + " " + name + " src >/dev/null";
    ASSERT_EQ(runCommand(make), 0);

    const std::vector<std::string> rows = {
        "x all.7z", "e all.7z", "x all.zip", "x pax.tar", "x seconds.tar", "x mtime.7z", "x atime.7z",
        "x all.7z -mta=off -mtm=off",
    };
    // The entries either command may write, named rather than listed: reading a folder sets its
    // access time.
    const std::vector<std::string> entries = {"src", "src/a.txt", "src/d", "src/d/b", "src/link",
                                              "a.txt", "d", "b", "link"};
    timespec start{};
    ::clock_gettime(CLOCK_REALTIME, &start);
    const auto timeText = [&](const timespec& time) {
        return time.tv_sec >= start.tv_sec ? std::string("now")
                                           : std::to_string(time.tv_sec) + "." + std::to_string(time.tv_nsec);
    };
    const auto extracted = [&](const std::string& program, const std::string& words, const std::string& side) {
        const fs::path dir = scratch / (words + side);
        fs::create_directories(dir);
        EXPECT_EQ(runCommand("cd " + shellQuote(scratch) + " && " + program + " " + words + " -snl -y -o" +
                             shellQuote(dir) + " </dev/null >/dev/null 2>&1"),
                  0);
        std::string out;
        for (const std::string& entry : entries) {
            struct stat st {};
            if (::lstat((dir / entry).c_str(), &st) == 0)
                out += entry + " m=" + timeText(st.st_mtim) + " a=" + timeText(st.st_atim) + "\n";
        }
        return out;
    };
    for (const std::string& words : rows) {
        SCOPED_TRACE(words);
        const std::string theirs = extracted(kReference, words, "-theirs");
        EXPECT_NE(theirs, "");
        EXPECT_EQ(extracted(kBrambole7z, words, "-ours"), theirs);
    }
}
