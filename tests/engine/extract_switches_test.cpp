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
#include <fstream>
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
    // The items below the link meet it as in the archive's order: they are refused, the link is made.
    EXPECT_EQ(snapshot(work / "o"), "esc -> ../outside\n");

    EXPECT_EQ(run("x abslink.tar -spf -oo"), 12);
    EXPECT_TRUE(fs::is_empty(scratch / "elsewhere"));
}

namespace {

// Every entry below `root` as snapshot() writes it, a file with the number of names it has, so that
// a second name shows apart from a copy.
std::string treeWithNames(const fs::path& root)
{
    std::vector<std::string> lines;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path& p = it->path();
        const fs::file_status status = fs::symlink_status(p);
        std::string line = p.lexically_relative(root).string();
        if (fs::is_symlink(status))
            line += " -> " + fs::read_symlink(p).string();
        else if (fs::is_regular_file(status))
            line += " = " + brambole::test::readWholeFile(p) + " (" + std::to_string(fs::hard_link_count(p)) + ")";
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

struct LinkRun {
    int exit = -1;
    std::string tree;               // the work folder, its path written "<W>"
    std::set<std::string> errors;   // the "ERROR:" lines, the work folder's path written "<W>"
    std::string itemErrors;         // the "Sub items Errors:" line
    std::set<std::string> refused;  // the paths in the tree of the links refused as leading out
};

// Runs `program` in `work`/run on a tar of `items` ("@W" standing for `work`), the output folder
// `out` below it when not empty, beside a file only its owner reads: `work`/D/victimdir/secret.txt.
LinkRun runLinks(const fs::path& scratch, const fs::path& work, const std::string& program, const std::string& words,
                 const std::string& out, const std::vector<std::string>& items, bool reference)
{
    fs::create_directories(work / "run");
    fs::create_directories(work / "D/victimdir");
    std::ofstream(work / "D/victimdir/secret.txt") << "secret";
    fs::permissions(work / "D/victimdir/secret.txt", fs::perms::owner_read | fs::perms::owner_write);
    std::string make = kFixtures + "/link_tar.py " + shellQuote(work / "a.tar");
    for (const std::string& item : items)
        make += " " + shellQuote(replaceAll(item, "@W", work.string()));
    EXPECT_EQ(runCommand(make), 0);
    LinkRun run;
    const auto [status, output] = runCapturing("cd " + shellQuote(work / "run") + " && " + program + " x ../a.tar " +
                                                   words + (out.empty() ? "" : " -o" + out) + " -y </dev/null",
                                               scratch, true);
    run.exit = reference && status >= 2 ? 12 : status;
    fs::remove(work / "a.tar");
    const std::string outFolder = out.empty() ? "run" : "run/" + out;
    std::istringstream lines(replaceAll(output, work.string(), "<W>"));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Sub items Errors: ", 0) == 0)
            run.itemErrors = line;
        if (line.rfind("ERROR: ", 0) != 0)
            continue;
        run.errors.insert(line);
        static const std::regex dangerous(R"(^ERROR: Dangerous link path was ignored : (.*) : .*$)");
        std::smatch m;
        if (std::regex_match(line, m, dangerous))
            run.refused.insert(m[1].str().rfind("<W>/", 0) == 0 ? m[1].str().substr(4) : outFolder + "/" + m[1].str());
    }
    // Also where the path is written below the output folder ("run/<W>/D" for "run/tmp/…/D").
    run.tree = replaceAll(treeWithNames(work), work.string(), "<W>");
    return run;
}

}  // namespace

// "-spf" writes the items whose paths are absolute where they point, and judges their links as without
// it: a hard link names an item below the output folder (where the reference looks for its target),
// and a symbolic link of an item written by its absolute path is made only when -snld20 lets links
// lead out; the links of the other items are as ever. Run as root, a refused hard link would have
// given a root-only file a second name. Each row runs beside the reference: the same exit, tree and
// item errors, and every error line of the reference's among ours (it counts some without a line).
// The reference leaves an empty file where it refused a symbolic link, this engine nothing.
TEST(ExtractSwitches, AbsolutePathsJudgeLinksAsWithoutThem)
{
    struct Row {
        std::string words;
        std::string out;
        std::vector<std::string> items;
    };
    const std::vector<std::string> outward = {"@W/D/dest/h:hard:@W/D/victimdir/secret.txt",
                                              "@W/D/dest/s:sym:../victimdir/secret.txt"};
    const std::vector<std::string> crossed = {"D/a.txt:file:aaa", "@W/D/h:hard:D/a.txt", "D/h2:hard:@W/D/b.txt",
                                              "@W/D/b.txt:file:bbb"};
    const std::vector<std::string> among = {"@W/D/a.txt:file:aaa", "@W/D/h:hard:@W/D/a.txt", "@W/D/s:sym:a.txt",
                                            "D/x.txt:file:x", "D/hx:hard:D/x.txt", "D/sx:sym:x.txt",
                                            "D/u:sym:../../x"};
    // An absolute target, which links that may lead out take from the output folder.
    std::vector<std::string> amongAbsolute = among;
    amongAbsolute.push_back("@W/D/e:sym:/etc/hostname");
    const std::vector<Row> rows = {
        // A second name of a file outside the output folder, and a link to it beside it.
        {"-spf", "", outward},
        {"-spf -snld", "", outward},
        {"-spf -snld20", "", outward},
        // Without -spf, the hard link alone (the reference also refuses any symbolic link of an item
        // whose path is absolute, where this engine makes one whose target stays in the output folder).
        {"-spf2", "", {outward[0]}},
        {"", "", {outward[0]}},
        // A hard link to an item this extraction wrote below the output folder is made, one to an
        // item it wrote by its absolute path is not.
        {"-spf", "", crossed},
        {"-spf", "o", crossed},
        {"-spf -aou", "", crossed},
        // Links among the absolute items and among the others.
        {"-spf", "", among},
        {"-spf -snld20", "", amongAbsolute},
        {"-spf -snld20", "o", amongAbsolute},
    };
    const fs::path scratch = brambole::test::makeScratchDir("absolute-links");
    for (size_t row = 0; row < rows.size(); ++row) {
        const Row& r = rows[row];
        SCOPED_TRACE(r.words + (r.out.empty() ? "" : " -o" + r.out) + ", row " + std::to_string(row));
        const LinkRun ours = runLinks(scratch, scratch / (std::to_string(row) + "-ours"), kBrambole7z, r.words,
                                      r.out, r.items, false);
        LinkRun theirs = runLinks(scratch, scratch / (std::to_string(row) + "-theirs"), kReference, r.words, r.out,
                                  r.items, true);
        EXPECT_EQ(ours.exit, theirs.exit);
        EXPECT_EQ(ours.itemErrors, theirs.itemErrors);
        for (const std::string& error : theirs.errors)
            EXPECT_TRUE(ours.errors.count(error)) << error;
        for (const std::string& path : ours.refused)
            theirs.tree = replaceAll(theirs.tree, path + " =  (1)\n", "");
        EXPECT_EQ(ours.tree, theirs.tree);
        EXPECT_NE(ours.tree.find("D/victimdir/secret.txt = secret (1)\n"), std::string::npos);
    }
}

// An output folder 2,000 folders deep is made, as the reference makes it (a walk by whole paths
// stopped at a thousand missing folders).
TEST(ExtractSwitches, AnOutputFolderThousandsOfFoldersDeep)
{
    const fs::path scratch = brambole::test::makeScratchDir("deep-output");
    ASSERT_EQ(runCommand(kFixtures + "/link_tar.py " + shellQuote(scratch / "a.tar") + " f.txt:file:deep"), 0);
    std::string deep = "a";
    for (int i = 1; i < 2000; ++i)
        deep += "/a";
    for (const auto& [program, side] : {std::pair{kBrambole7z, "ours"}, std::pair{kReference, "theirs"}}) {
        SCOPED_TRACE(side);
        fs::create_directory(scratch / side);
        const std::string in = "cd " + shellQuote(scratch / side) + " && ";
        EXPECT_EQ(runCommand(in + program + " x ../a.tar -o" + deep + " -y </dev/null >/dev/null 2>&1"), 0);
        // Read by its path below the side's folder, which stays within the system's limit on a path.
        EXPECT_EQ(runCapturing(in + "cat " + deep + "/f.txt", scratch, false).second, "deep");
    }
    // Deeper than a login's 1,024 descriptors: removed one level at a time, as any scratch tree is.
    EXPECT_TRUE(brambole::test::removeScratchTree(scratch));
}

// An extraction sets the modification and access times the archive holds, on files, folders and links,
// whatever -m says. An item that holds no modification time gets the archive file's own (a 7z made
// without them, an xz, which stores none); an access time the archive does not hold is the time of the
// extraction ("now"). A stored creation time cannot be set here, and neither program sets the change
// time.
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
    // The archives' own times are far from the extraction's, so that no "now" can stand for one.
    make += " && " + kReference + " a -txz a.txt.xz src/a.txt >/dev/null && touch -d 2013-03-03T03:03:03.25 " +
            "all.7z all.zip pax.tar seconds.tar mtime.7z atime.7z a.txt.xz";
    ASSERT_EQ(runCommand(make), 0);

    const std::vector<std::string> rows = {
        "x all.7z", "e all.7z", "x all.zip", "x pax.tar", "x seconds.tar", "x mtime.7z", "x atime.7z",
        "x all.7z -mta=off -mtm=off", "x a.txt.xz",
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
