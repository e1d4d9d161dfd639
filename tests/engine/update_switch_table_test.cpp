// The switches of the update group, each row run by this engine's command and by the reference 7z
// command on the same files: the exit status, the items of the archives as the reference lists them,
// and what is left of the sources (for -sdel above all).

#include "engine_test_util.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;
using brambole::test::kBrambole7z;
using brambole::test::kReference;
using brambole::test::runCapturing;
using brambole::test::runCommand;
using brambole::test::shellQuote;

namespace {

// Files for every row: a folder with a file, a file in a subfolder, a symbolic link and a second
// name of the first file.
constexpr const char* kTree =
    "mkdir -p src/d && echo hello > src/a.txt && echo bee > src/d/b && ln -s a.txt src/link && "
    "touch -h -d 2018-01-01 src/link && touch -d 2020-05-05T10:00:00.123456789 src/a.txt && "
    "touch -d 2019-01-01 src/d/b src/d src";
// kTree with access times of their own, told apart from every modification time.
const std::string kTimedTree = std::string(kTree) +
                               " && touch -a -d 2017-07-14T02:40:00.123456789 src/a.txt && "
                               "touch -a -d 2016-03-03T01:02:03.5 src/d/b && touch -a -d 2015-02-02 src/d && "
                               "touch -h -a -d 2014-01-01T00:00:00.25 src/link";
constexpr const char* kLinkedTree = "mkdir -p src && echo hello > src/a.txt && ln src/a.txt src/hard";
// An archive made by the reference before the row, and the files changed after it: a the same, b
// newer, old gone, new added, x older, same of the same time with another size.
constexpr const char* kChangedTree =
    "mkdir src && echo a > src/a && echo b > src/b && echo o > src/old && echo s > src/same && echo x > src/x && "
    "touch -d 2010-01-01 src/* src && %REF% a %ARC% src -bso0 -bsp0 && echo bb > src/b && "
    "touch -d 2030-01-01 src/b && rm src/old && echo n > src/new && touch -d 2000-01-01 src/x && "
    "echo ssss > src/same && touch -d 2010-01-01 src/same src";

struct Row {
    std::string setup;
    std::string arguments;
    std::vector<std::string> archives;  // what the row may write
    bool archiveTime = false;           // compare the archives' modification times (-stl)
    bool logLines = false;              // compare the summaries and the -bb lines of each item ("+ a", "= b")
    bool itemTimes = false;             // compare the times the items hold, by the source time each one is
};

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The reference's exit codes as this engine's command gives them: errors and command-line errors are
// the engine's result code 12.
int asOurs(int reference)
{
    return reference == 0 || reference == 1 ? reference : 12;
}

// Lines sorted and joined, each ending in a newline.
std::string sortedText(std::vector<std::string> lines)
{
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const auto& l : lines)
        out += l + "\n";
    return out;
}

// The items of an archive as the reference lists them (their times left out: the two runs are
// seconds apart), sorted, or "absent".
std::string items(const fs::path& archive, const fs::path& scratch)
{
    if (!fs::exists(archive))
        return "absent\n";
    const auto [status, text] =
        runCapturing(kReference + " l -slt " + shellQuote(archive.string()), scratch, false);
    if (status != 0)
        return "unreadable\n";
    std::vector<std::string> lines;
    std::string item;
    std::istringstream in(text.substr(std::min(text.size(), text.find("----------"))));
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Path = ", 0) == 0) {
            if (!item.empty())
                lines.push_back(item);
            item = line;
        } else if (line.rfind("Size = ", 0) == 0 || line.rfind("Attributes = ", 0) == 0 ||
                   line.rfind("Mode = ", 0) == 0 || line.rfind("Symbolic Link = ", 0) == 0 ||
                   line.rfind("Hard Link = ", 0) == 0 || line.rfind("User", 0) == 0 || line.rfind("Group", 0) == 0) {
            item += " | " + line;
        }
    }
    if (!item.empty())
        lines.push_back(item);
    return sortedText(std::move(lines));
}

// The times of everything in the work folder before the command ran (reading a file may set its
// access time), by their paths from the work folder.
using SourceTimes = std::map<std::string, struct stat>;

SourceTimes sourceTimes(const fs::path& dir)
{
    // Taken once every folder has been read here: reading one sets its access time too.
    std::vector<fs::path> paths;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        paths.push_back(entry.path());
    SourceTimes times;
    for (const fs::path& path : paths) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0)
            times[path.lexically_relative(dir).string()] = st;
    }
    return times;
}

// A time as the reference lists it in UTC, with as many digits of the second as `digits`.
std::string listedTime(const timespec& time, size_t digits)
{
    std::tm parts{};
    ::gmtime_r(&time.tv_sec, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    char fraction[16];
    std::snprintf(fraction, sizeof fraction, ".%09ld", time.tv_nsec);
    return digits == 0 ? std::string(text) : text + std::string(fraction, 1 + std::min<size_t>(digits, 9));
}

// The Modified, Created and Accessed times of each item of an archive as the reference lists them,
// in the listing's order, each with its path; nullopt when the archive cannot be read.
using ListedTimes = std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>;

std::optional<ListedTimes> listedTimes(const fs::path& archive, const fs::path& scratch)
{
    const auto [status, text] =
        runCapturing("TZ=UTC " + kReference + " l -slt " + shellQuote(archive.string()), scratch, false);
    if (status != 0)
        return std::nullopt;
    ListedTimes items;
    std::istringstream in(text.substr(std::min(text.size(), text.find("----------"))));
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Path = ", 0) == 0)
            items.push_back({line.substr(7), {}});
        for (const std::string field : {"Modified", "Created", "Accessed"})
            if (!items.empty() && line.rfind(field + " = ", 0) == 0)
                items.back().second.emplace_back(field, line.substr(field.size() + 3));
    }
    return items;
}

// The times an archive held before the command, by path and field.
using OldTimes = std::map<std::string, std::map<std::string, std::string>>;

// What a listed time is: the time the archive's item of that path held before the command ("kept"),
// else a time of the item's own source ("atime", "mtime", "ctime", the change time standing for the
// creation time on this system), the field's own kind tried first, else of another source ("ctime of
// src/a.txt", for a renamed item), else the listed text itself. A kept time is told as kept even when
// a source's time equals it: whatever reads a folder between the setup and the archive's making (any
// process on the machine) gives the folder that access time, which the old item then holds too.
std::string timeName(const std::string& listed, const std::string& field, const std::string& path,
                     const SourceTimes& sources, const OldTimes& old)
{
    if (listed.empty())
        return "";
    if (auto item = old.find(path); item != old.end())
        if (auto time = item->second.find(field); time != item->second.end() && time->second == listed)
            return "kept";
    const size_t digits = listed.size() > 20 ? listed.size() - 20 : 0;
    std::vector<std::pair<std::string, timespec stat::*>> kinds = {
        {"mtime", &stat::st_mtim}, {"atime", &stat::st_atim}, {"ctime", &stat::st_ctim}};
    const std::string own = field == "Modified" ? "mtime" : field == "Accessed" ? "atime" : "ctime";
    std::stable_partition(kinds.begin(), kinds.end(), [&](const auto& kind) { return kind.first == own; });
    const auto match = [&](const struct stat& st) -> std::string {
        for (const auto& [name, member] : kinds)
            if (listedTime(st.*member, digits) == listed)
                return name;
        return "";
    };
    if (auto it = sources.find(path); it != sources.end())
        if (std::string name = match(it->second); !name.empty())
            return name;
    for (const auto& [other, st] : sources)
        if (std::string name = match(st); !name.empty())
            return name + " of " + other;
    return listed;
}

// The times of an archive before the command, where there is one.
OldTimes oldTimes(const fs::path& archive, const fs::path& scratch)
{
    OldTimes old;
    if (!fs::exists(archive))
        return old;
    if (const auto items = listedTimes(archive, scratch))
        for (const auto& [path, fields] : *items)
            old[path].insert(fields.begin(), fields.end());
    return old;
}

// The times held before the command, with a renamed item's times under its new name as well: a time
// the rename carried over is then told as kept. Named instead after whichever source holds the same
// time, it would read as the first of the sources changed in that clock tick, which differs from run to
// run (a folder and a file touched one after the other often share one).
OldTimes renamedAlike(OldTimes old, const std::string& arguments)
{
    std::istringstream words(arguments);
    std::string command, archive;
    if (!(words >> command >> archive) || command != "rn")
        return old;
    std::vector<std::string> names;
    for (std::string word; words >> word;)
        if (!word.starts_with('-'))
            names.push_back(word);
    for (size_t i = 0; i + 1 < names.size(); i += 2)
        if (auto item = old.find(names[i]); item != old.end())
            old[names[i + 1]] = item->second;
    return old;
}

// The Modified, Created and Accessed lines of each item of an archive as the reference lists them,
// each time named by timeName, sorted.
std::string itemTimes(const fs::path& archive, const fs::path& scratch, const SourceTimes& sources,
                      const OldTimes& old)
{
    if (!fs::exists(archive))
        return "";
    const auto items = listedTimes(archive, scratch);
    if (!items)
        return "unreadable\n";
    std::vector<std::string> lines;
    for (const auto& [path, fields] : *items) {
        std::string item = "times of " + path;
        for (const auto& [field, listed] : fields)
            item += " | " + field + " = " + timeName(listed, field, path, sources, old);
        lines.push_back(item);
    }
    return sortedText(std::move(lines));
}

// The sources left on disk: names, kinds and contents.
std::string sourcesLeft(const fs::path& dir)
{
    return brambole::test::snapshot(dir / "src");
}

struct Outcome {
    int status = 0;
    std::string archives;
    std::string left;
    std::vector<timespec> times;
    std::string log;
};

// The per-item lines of -bb in the output, sorted: a zip writer takes the items in the order it is
// given them, which differs between the two (old items first here, by name there).
// The summaries in their order (what the scan found, what the archive drops, keeps and gets, how
// many files were read), then the item lines, sorted.
std::string itemLogLines(const std::string& output)
{
    std::vector<std::string> lines;
    std::string summaries;
    std::istringstream in(output);
    bool scanned = false;
    for (std::string line; std::getline(in, line); scanned = line == "Scanning the drive:") {
        if (line.size() > 2 && line[1] == ' ' && std::string_view("+U=R.AD").find(line[0]) != std::string_view::npos)
            lines.push_back(line);
        else if (scanned || line.starts_with("Delete data from archive: ") || line.starts_with("Keep old data in archive: ") ||
                 line.starts_with("Add new data to archive: ") || line.starts_with("Files read from disk: "))
            summaries += line + "\n";
    }
    return summaries + sortedText(std::move(lines));
}

Outcome run(const Row& row, bool reference, const fs::path& dir)
{
    fs::create_directories(dir);
    const std::string archive = row.archives.empty() ? std::string() : row.archives.front();
    std::string setup = replaced(replaced(row.setup, "%REF%", kReference), "%ARC%", archive);
    EXPECT_EQ(runCommand("cd " + shellQuote(dir.string()) + " && " + setup), 0) << setup;
    const std::string program = reference ? kReference : kBrambole7z;
    const SourceTimes sources = row.itemTimes ? sourceTimes(dir) : SourceTimes();
    std::map<std::string, OldTimes> old;
    if (row.itemTimes)
        for (const std::string& name : row.archives)
            old[name] = renamedAlike(oldTimes(dir / name, dir), row.arguments);
    Outcome outcome;
    if (row.logLines) {
        const auto [status, text] =
            runCapturing("cd " + shellQuote(dir.string()) + " && " + program + " " + row.arguments + " </dev/null",
                         dir.parent_path(), false);
        outcome.status = status;
        outcome.log = itemLogLines(text);
    } else {
        outcome.status = runCommand("cd " + shellQuote(dir.string()) + " && " + program + " " + row.arguments +
                                    " </dev/null >/dev/null 2>&1");
    }
    for (const std::string& name : row.archives) {
        outcome.archives += name + ":\n" + items(dir / name, dir);
        if (row.itemTimes)
            outcome.archives += itemTimes(dir / name, dir, sources, old[name]);
        struct stat st {};
        if (row.archiveTime && ::stat((dir / name).c_str(), &st) == 0)
            outcome.times.push_back(st.st_mtim);
    }
    outcome.left = sourcesLeft(dir);
    return outcome;
}

void compareWithReference(const std::vector<Row>& rows)
{
    const fs::path scratch = brambole::test::makeScratchDir("switches");
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.arguments);
        const Outcome theirs = run(row, true, scratch / (std::to_string(i) + "-reference"));
        const Outcome ours = run(row, false, scratch / (std::to_string(i) + "-ours"));
        EXPECT_EQ(ours.status, asOurs(theirs.status));
        EXPECT_EQ(ours.archives, theirs.archives);
        EXPECT_EQ(ours.left, theirs.left);
        EXPECT_EQ(ours.log, theirs.log);
        ASSERT_EQ(ours.times.size(), theirs.times.size());
        for (size_t t = 0; t < ours.times.size(); ++t) {
            EXPECT_EQ(ours.times[t].tv_sec, theirs.times[t].tv_sec);
            EXPECT_EQ(ours.times[t].tv_nsec, theirs.times[t].tv_nsec);
        }
    }
}

// A file that can be listed but not opened for reading, even by root: a write-only attribute of the
// kernel's sysfs. Empty when there is none.
std::string unreadableFile()
{
    for (const char* candidate : {"/sys/class/zram-control/hot_remove", "/sys/kernel/mm/ksm/run"}) {
        struct stat st {};
        if (::stat(candidate, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0777) == 0200 && st.st_size > 0)
            return candidate;
    }
    return {};
}

}  // namespace

// Links, times, paths and archive names.
TEST(UpdateSwitchTable, LinksTimesPathsAndNames)
{
    const std::string abs = brambole::test::makeScratchDir("absolute");
    const std::string absTree = "rm -rf " + shellQuote(abs) + "/* && mkdir -p " + shellQuote(abs + "/d") +
                                " && echo x > " + shellQuote(abs + "/a") + " && echo y > " + shellQuote(abs + "/d/b") +
                                " && " + kTree;
    const std::vector<Row> rows = {
        {kTree, "a a.tar src", {"a.tar"}},
        {kTree, "a a.tar src -snl", {"a.tar"}},
        {kTree, "a a.7z src -snl -snh", {"a.7z"}},
        {kLinkedTree, "a a.tar src -snh", {"a.tar"}},
        {kLinkedTree, "a a.7z src -snh", {"a.7z"}},
        {std::string(kTree) + " && (chown 1234:2345 src/d/b 2>/dev/null; true)", "a a.tar src -snoi -snon", {"a.tar"}},
        {std::string(kTree) + " && (chown 1234:2345 src/d/b 2>/dev/null; true)", "a a.tar src -snon", {"a.tar"}},
        // The scan's sizes and the count of what was read, links and folders among them.
        {kTree, "a a.7z src", {"a.7z"}, false, true},
        {kTree, "a a.tar src -snl-", {"a.tar"}, false, true},
        {kLinkedTree, "a a.tar src -snh", {"a.tar"}, false, true},
        {kTree, "a a.7z src -stl", {"a.7z"}, true},
        {kTree, "a a.tar src -stl", {"a.tar"}, true},
        {absTree, "a a.7z " + shellQuote(abs + "/a") + " ./src/./a.txt " + shellQuote(abs + "/../" +
             fs::path(abs).filename().string() + "/d") + " -spf", {"a.7z"}},
        {absTree, "a a.7z " + shellQuote(abs + "/a") + " ./src/./a.txt " + shellQuote(abs + "/../" +
             fs::path(abs).filename().string() + "/d") + " -spf2", {"a.7z"}},
        {absTree, "a a.7z " + shellQuote(abs + "/a") + " src", {"a.7z"}},
        {kTree, "a foo src -sae", {"foo", "foo.7z"}},
        {kTree, "a foo.zip src -saa", {"foo.zip", "foo.zip.7z"}},
        {kTree, "a -tzip foo.7z src -saa", {"foo.7z", "foo.7z.zip"}},
        {kTree, "a foo.tar src -sas", {"foo.tar", "foo.tar.7z"}},
        {kTree, "a b.7z src -an", {"b.7z", ".7z"}},
        {kTree, "a -t7z src -an", {".7z"}},
        {kTree, "a a.7z src -sni", {"a.7z"}},
        {kTree, "a a.7z src -sns", {"a.7z"}},
        // Switches that change nothing here.
        {kTree, "a a.7z src -sns- -ssw -ssp -slp -sccUTF-8 -scsWIN -seml -ad -stm1 -snoi -snon -snz -spe -bt -bb3 -ba",
         {"a.7z"}},
        // Malformed switches.
        {kTree, "a a.7z src -stl-", {"a.7z"}},
        {kTree, "a a.7z src -sax", {"a.7z"}},
        {kTree, "a a.7z src -spf3", {"a.7z"}},
        {kTree, "a a.7z src -bso0 -bso0", {"a.7z"}},
    };
    compareWithReference(rows);
}

// The states and actions of -u, other archives ("!name") and "-u-", for 7z, tar and zip.
TEST(UpdateSwitchTable, UpdateActions)
{
    std::vector<Row> rows;
    for (const std::string command : {"a", "u"})
        for (const std::string actions : {"", "-up0", "-uq0", "-ur0", "-ux2", "-uy1", "-uz2", "-uw0", "-uq3", "-ur3",
                                          "-u-", "-u- -up0q0r2x1y2z1w2!b.7z", "-uq0!c.7z"})
            rows.push_back({kChangedTree, command + " a.7z src " + actions, {"a.7z", "b.7z", "c.7z"}});
    // The formats that store times more coarsely, and know no anti-items.
    for (const std::string archive : {"a.tar", "a.zip"})
        for (const std::string actions : {"", "-uw0", "-uq3", "-ur3"})
            rows.push_back({kChangedTree, "u " + archive + " src " + actions, {archive}});
    rows.push_back({kChangedTree, "d a.7z src/b -ur3", {"a.7z"}});
    rows.push_back({kChangedTree, "a a.7z src -uq4", {"a.7z"}});
    rows.push_back({kChangedTree, "rn a.7z src/a src/z -u!b.7z", {"a.7z", "b.7z"}});
    // "-u-" alone writes nothing, so an archive that is not there is no error.
    rows.push_back({kChangedTree, "d none.7z src/b -u-", {"none.7z"}});
    rows.push_back({kChangedTree, "a none.7z src -u-", {"none.7z"}});
    compareWithReference(rows);
}

// -bb1 to -bb3 on each update command: the lines naming what the writer does with each item, the
// items copied unchanged ("="), repacked ("R"), and skipped (".") among them, and the folders a tar
// writer asks data for; and at every level the summaries of the scan and of the archive's items.
TEST(UpdateSwitchTable, LogLevels)
{
    std::vector<Row> rows;
    for (const std::string archive : {"a.7z", "a.zip", "a.tar"})
        for (const std::string level : {"", "-bb1", "-bb2", "-bb3"})
            for (const std::string& command : {"u " + archive + " src", "a " + archive + " src/new", "d " + archive + " src/b",
                                              "rn " + archive + " src/a src/z"})
                rows.push_back({kChangedTree, command + " " + level, {archive}, false, true});
    compareWithReference(rows);
}

// -mtm, -mtc and -mta in their forms, with -mtp and the tar forms: the times each writer stores, the
// change time standing for the creation time; the times an update keeps and a rename carries over.
TEST(UpdateSwitchTable, StoredTimes)
{
    std::vector<Row> rows;
    for (const std::string archive : {"a.7z", "a.zip", "a.tar"})
        for (const std::string times : {"", "-mtc=on -mta=on", "-mtc -mta -mtm=off", "-mtc=on -mta=off", "-mtc- -mta+",
                                        "-mtc=on -mta=on -mtp=1"})
            rows.push_back({kTimedTree, "a " + archive + " src " + times, {archive}, false, false, true});
    for (const std::string times : {"-mm=pax -mtc=on -mta=on", "-mm=pax -mtp=3 -mtc -mta", "-mm=posix -mta=on",
                                    "-mm=pax -mtm=off -mta=on", "-mm=gnu -mtc=on -mta=on"})
        rows.push_back({kTimedTree, "a a.tar src " + times, {"a.tar"}, false, false, true});
    rows.push_back({kTimedTree, "a a.7z src -snl -mta=on", {"a.7z"}, false, false, true});
    // An archive that holds them already: what is kept, what a new item gets, what a renamed one keeps.
    for (const std::string archive : {"a.7z", "a.zip", "a.tar"}) {
        // The new file beside the folder, whose change time would change with it.
        const std::string timedArchive = kTimedTree + " && %REF% a %ARC% src -mtc -mta " +
                                         (archive == "a.tar" ? "-mm=pax " : "") + "-bso0 -bsp0 && echo n > new";
        rows.push_back({timedArchive, "u " + archive + " src new", {archive}, false, false, true});
        rows.push_back({timedArchive, "rn " + archive + " src/a.txt src/z.txt", {archive}, false, false, true});
    }
    compareWithReference(rows);
}

// -sdel deletes what went into the archive once it is in place, and nothing else: not a file "u" kept
// the archive's copy of, not a file a failed command left out.
TEST(UpdateSwitchTable, DeleteAfterCompressing)
{
    std::vector<Row> rows = {
        {kTree, "a a.7z src -sdel", {"a.7z"}},
        {kTree, "a a.tar src/d -sdel", {"a.tar"}},
        {kTree, "a a.7z src/a.txt src/link -sdel", {"a.7z"}},
        {kTree, "a a.7z src -sdel -x!src/d/b", {"a.7z"}},
        {kChangedTree, "a a.7z src -sdel", {"a.7z"}},
        {kChangedTree, "a a.7z src -sdel -uq0", {"a.7z"}},
        {kChangedTree, "a a.7z src -sdel -u- -up0q0!b.7z", {"a.7z", "b.7z"}},
        // Where some file on disk would not be compressed, nothing is written or deleted.
        {kChangedTree, "u a.7z src -sdel", {"a.7z"}},
        {kChangedTree, "a a.7z src -sdel -u- -up0q0r2x1y2z1w2!b.7z", {"a.7z", "b.7z"}},
        {kChangedTree, "d a.7z src/a -sdel", {"a.7z"}},
        // Only one archive may be written.
        {kChangedTree, "a a.7z src -sdel -up0q0!b.7z", {"a.7z", "b.7z"}},
        {kTree, "a a.7z src -sdel -u-", {"a.7z"}},
        {kTree, "a a.7z src -sdel -sni", {"a.7z"}},
    };
    const std::string unreadable = unreadableFile();
    if (!unreadable.empty()) {
        rows.push_back({kTree, "a a.7z src " + unreadable + " -sdel", {"a.7z"}});
        rows.push_back({kTree, "a a.7z src " + unreadable + " -sdel -sse", {"a.7z"}});
    }
    compareWithReference(rows);
}

// "h" reads its sources as the update group does: -spf and -spf2 change the names it prints, as the
// reference prints them with its headers off (the rows sorted: each program reads folders in its own
// order).
TEST(UpdateSwitchTable, HashNamesFollowThePathSwitches)
{
    const fs::path dir = brambole::test::makeScratchDir("hash");
    ASSERT_EQ(runCommand("cd " + shellQuote(dir.string()) + " && mkdir -p src/d && echo a > src/a && echo b > src/d/b"), 0);
    const std::string src = shellQuote((dir / "src").string());
    for (const std::string& arguments :
         std::vector<std::string>{"h src", "h " + src + " -spf", "h " + src + " -spf2", "h ./src/../src -spf"}) {
        SCOPED_TRACE(arguments);
        const auto rows = [&](const std::string& program) {
            const auto [status, text] = runCapturing("cd " + shellQuote(dir.string()) + " && " + program + " " +
                                                         arguments + " -ba", dir / "..", false);
            EXPECT_EQ(status, 0);
            std::vector<std::string> lines;
            std::istringstream in(text);
            for (std::string line; std::getline(in, line);)
                lines.push_back(line);
            std::sort(lines.begin(), lines.end());
            return lines;
        };
        const auto theirs = rows(kReference);
        EXPECT_EQ(theirs.size(), 4u);
        EXPECT_EQ(rows(kBrambole7z), theirs);
    }
}

// A new archive's folders that do not exist yet are made, as the reference makes them, for one file,
// volumes, an archive named by its format and an update; a folder that cannot be made is told as the
// reference tells it, by the file it could not create, and nothing is left. With -so no folder is made.
TEST(UpdateSwitchTable, ArchivesInFoldersThatDoNotExistYet)
{
    const std::string withFile = std::string(kTree) + " && echo f > file";
    compareWithReference({
        {kTree, "a nd/sub/x.7z src", {"nd/sub/x.7z"}},
        {kTree, "u nd/sub/x.zip src", {"nd/sub/x.zip"}},
        {kTree, "a -v1k nd/sub/x.7z src", {"nd/sub/x.7z.001"}},
        {kTree, "a -tzip nd/sub/x src", {"nd/sub/x.zip"}},
        {withFile, "a file/sub/x.7z src", {"file/sub/x.7z"}},
    });

    const fs::path scratch = brambole::test::makeScratchDir("new-folders");
    // Without the right to pass over folder permissions, which root has.
    const std::string unprivileged = ::geteuid() == 0 ? "setpriv --inh-caps=-dac_override,-dac_read_search "
                                                        "--bounding-set=-dac_override,-dac_read_search "
                                                      : "";
    const struct {
        std::string setup;
        std::string arguments;
    } failures[] = {
        {withFile, "a file/sub/x.7z src"},
        {std::string(kTree) + " && mkdir fixed && chmod 555 fixed", "a fixed/new/x.7z src"},
        {kTree, "a -so -ttar nd/sub/x.tar src"},
    };
    for (size_t i = 0; i < std::size(failures); ++i) {
        const auto& c = failures[i];
        SCOPED_TRACE(c.arguments);
        const auto outcome = [&](const std::string& program, const std::string& side) {
            const fs::path dir = scratch / (std::to_string(i) + side);
            fs::create_directories(dir);
            EXPECT_EQ(runCommand("cd " + shellQuote(dir.string()) + " && " + c.setup), 0);
            const fs::path errors = scratch / "errors.txt";
            const int status = runCommand("cd " + shellQuote(dir.string()) + " && " + unprivileged + program + " " +
                                          c.arguments + " -bso0 </dev/null >/dev/null 2>" + shellQuote(errors.string()));
            ::chmod((dir / "fixed").c_str(), 0755);
            return std::tuple(asOurs(status), brambole::test::readWholeFile(errors), brambole::test::snapshot(dir));
        };
        EXPECT_EQ(outcome(kBrambole7z, "-ours"), outcome(kReference, "-reference"));
    }
}
