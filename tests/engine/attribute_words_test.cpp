// Items whose attribute or mode word says folder while the handler says file: a 7z item with data and the
// DOS folder bit or a Unix folder mode, an ISO file whose Rock Ridge mode is a folder's, and a 7z's 0x8001
// (the Unix flag over mode 0, read-only). Each command is run by the engine's tool and the reference
// command side by side, under two user masks.

#include "engine_test_util.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using brambole::test::kBrambole7z;
using brambole::test::kFixtures;
using brambole::test::kReference;
using brambole::test::runCapturing;
using brambole::test::runCommand;
using brambole::test::shellQuote;

namespace {

// Every entry below `root`: its path, kind, permission bits and, for a file, its size; a link's target
// follows "l", `root` in it written "<O>".
std::string tree(const fs::path& root)
{
    std::set<std::string> lines;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0)
            continue;
        std::ostringstream line;
        line << it->path().lexically_relative(root).string();
        if (S_ISLNK(st.st_mode)) {
            std::string target = fs::read_symlink(it->path()).string();
            if (target.rfind(root.string(), 0) == 0)
                target.replace(0, root.string().size(), "<O>");
            lines.insert(line.str() + " l " + target);
            continue;
        }
        const char* kind = S_ISDIR(st.st_mode) ? " d " : S_ISREG(st.st_mode) ? " f " : " ? ";
        line << kind << std::oct << (st.st_mode & 07777) << std::dec;
        if (S_ISREG(st.st_mode))
            line << ' ' << st.st_size;
        lines.insert(line.str());
    }
    std::string out;
    for (const std::string& l : lines)
        out += l + "\n";
    return out;
}

// What `tool` makes of `archive` under the mask, with the switches: the trees of x and e, and the exit
// status of each command with what -so wrote. With `userLink`, the output folder holds the user's link
// "ulink" to a folder beside it before each extraction.
std::string outcome(const std::string& tool, const std::string& mask, const fs::path& dir, const std::string& archive,
                    const std::string& switches = {}, bool userLink = false)
{
    const std::string path = shellQuote((dir / archive).string()) + (switches.empty() ? "" : " " + switches);
    std::string text;
    for (const std::string command : {"x", "e"}) {
        const fs::path out = dir / "out";
        fs::remove_all(out);
        fs::create_directories(out);
        if (userLink) {
            fs::create_directories(dir / "elsewhere");
            fs::create_directory_symlink("../elsewhere", out / "ulink");
        }
        const int status = runCommand("umask " + mask + " && cd " + shellQuote(out.string()) + " && " + tool + " " +
                                      command + " -y " + path + " </dev/null >/dev/null 2>&1");
        text += command + " exit " + std::to_string(status) + "\n" + tree(out);
        if (userLink)
            EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
    }
    text += "t exit " + std::to_string(runCommand(tool + " t " + path + " </dev/null >/dev/null 2>&1")) + "\n";
    const auto [status, streamed] = runCapturing(tool + " x -so " + path + " </dev/null", dir, false);
    return text + "-so exit " + std::to_string(status) + ": " + streamed + "\n";
}

// The item lines of the reference's listing table as "date time attributes size name".
std::set<std::string> referenceListing(const std::string& listing)
{
    std::set<std::string> items;
    std::istringstream lines(listing);
    int rules = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("-------------------", 0) == 0)
            ++rules;
        else if (rules == 1 && line.size() > 53) {
            std::istringstream size(line.substr(26, 12));
            std::string bytes;
            size >> bytes;
            items.insert(line.substr(0, 19) + " " + line.substr(20, 5) + " " + bytes + " " + line.substr(53));
        }
    }
    return items;
}

// The same of the tab-separated lines of the engine's tool (date, attributes, file or folder, size, name);
// each name with its kind is added to `kinds`.
std::set<std::string> toolListing(const std::string& listing, std::string& kinds)
{
    std::set<std::string> items;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream parts(line);
        for (std::string field; std::getline(parts, field, '\t');)
            fields.push_back(field);
        if (fields.size() != 5)
            continue;
        items.insert(fields[0] + " " + fields[1] + " " + fields[3] + " " + fields[4]);
        kinds += fields[4] + (fields[2] == "1" ? " file\n" : " folder\n");
    }
    return items;
}

}  // namespace

// An item is a folder exactly when its handler says so: its words give permissions only, as the
// reference applies them (a folder's mode with the owner's rwx added, also on a file; 0x8001 applies
// nothing, the read-only bit counting only where no Unix mode is stored).
TEST(AttributeWords, ItemsAreWhatTheirHandlerSays)
{
    const fs::path dir = brambole::test::makeScratchDir("attribute-words");
    ASSERT_EQ(runCommand(kFixtures + "/attribute_word_archives.py " + shellQuote(dir.string())), 0);
    const struct {
        const char* archive;
        const char* under022;  // what x writes under umask 022
        const char* streamed;
        const char* kinds;  // of the listing
    } rows[] = {
        {"dos-folder-bit.7z", "empty.txt f 644 0\nfile.txt f 644 3\nfolder d 755\n", "abc",
         "file.txt file\nempty.txt file\nfolder folder\n"},
        {"unix-folder-mode.7z", "file0640.txt f 740 4\nfile0750.txt f 750 3\n", "abcdefg",
         "file0750.txt file\nfile0640.txt file\n"},
        {"read-only-flag.7z", "file.txt f 644 3\n", "abc", "file.txt file\n"},
        {"folder-mode.iso", "file.txt f 755 3\n", "abc", "file.txt file\n"},
    };
    for (const auto& row : rows) {
        for (const std::string mask : {"022", "002"}) {
            SCOPED_TRACE(std::string(row.archive) + ", umask " + mask);
            const std::string ours = outcome(kBrambole7z, mask, dir, row.archive);
            EXPECT_EQ(ours, outcome(kReference, mask, dir, row.archive));
            if (mask == "022") {
                EXPECT_EQ(ours, std::string("x exit 0\n") + row.under022 + "e exit 0\n" + row.under022 +
                                    "t exit 0\n-so exit 0: " + row.streamed + "\n");
            }
        }
        SCOPED_TRACE(std::string(row.archive) + ", l");
        const std::string path = shellQuote((dir / row.archive).string());
        std::string kinds;
        EXPECT_EQ(toolListing(runCapturing(kBrambole7z + " l " + path, dir, false).second, kinds),
                  referenceListing(runCapturing(kReference + " l " + path, dir, false).second));
        EXPECT_EQ(kinds, row.kinds);
    }
}

// Updating keeps such an item a file: renamed (its properties handed to the writer again), kept beside a
// new file, or deleted, it is counted and written as the reference counts and writes it.
TEST(AttributeWords, UpdatedItemsStayFiles)
{
    const fs::path dir = brambole::test::makeScratchDir("attribute-words-update");
    ASSERT_EQ(runCommand(kFixtures + "/attribute_word_archives.py " + shellQuote(dir.string())), 0);
    brambole::test::writeFile(dir / "new.txt", "new\n");
    const struct {
        const char* archive;
        const char* command;
        const char* after;  // what the reference extracts from the result, umask 022
    } rows[] = {
        {"dos-folder-bit.7z", "rn {} empty.txt renamed.txt file.txt renamed2.txt",
         "folder d 755\nrenamed.txt f 644 0\nrenamed2.txt f 644 3\n"},
        {"unix-folder-mode.7z", "a {} new.txt", "file0640.txt f 740 4\nfile0750.txt f 750 3\nnew.txt f 644 4\n"},
        {"unix-folder-mode.7z", "d {} file0750.txt", "file0640.txt f 740 4\n"},
    };
    for (const auto& row : rows) {
        std::string results[2];
        for (int i = 0; i < 2; ++i) {
            const std::string tool = i == 0 ? kBrambole7z : kReference;
            SCOPED_TRACE(std::string(row.command) + (i == 0 ? ", ours" : ", the reference's"));
            const fs::path copy = dir / ("copy-" + std::string(row.archive));
            fs::remove(copy);
            fs::copy_file(dir / row.archive, copy);
            std::string command = row.command;
            command.replace(command.find("{}"), 2, shellQuote(copy.string()));
            const auto [status, log] = runCapturing("cd " + shellQuote(dir.string()) + " && " + tool + " " + command +
                                                        " </dev/null",
                                                    dir, false);
            EXPECT_EQ(status, 0);
            // The counts of the items kept and deleted.
            std::istringstream lines(log);
            for (std::string line; std::getline(lines, line);) {
                if (line.rfind("Keep old data", 0) == 0 || line.rfind("Delete data", 0) == 0)
                    results[i] += line + "\n";
            }
            const fs::path out = dir / "out";
            fs::remove_all(out);
            fs::create_directories(out);
            EXPECT_EQ(runCommand("umask 022 && cd " + shellQuote(out.string()) + " && " + kReference + " x " +
                                 shellQuote(copy.string()) + " >/dev/null 2>&1"),
                      0);
            const std::string written = tree(out);
            EXPECT_EQ(written, row.after);
            results[i] += written;
        }
        EXPECT_EQ(results[0], results[1]) << row.command;
    }
}

// A link stored as Windows stores one (-snl there): the reparse-point attribute (0x400) over a reparse
// buffer as the item's data. A sound one is a link, made through the checks of every other link; an
// absolute one or a mount point is refused unless -snld20 lets links lead out, and is then taken from
// the output folder as the reference takes it; a buffer that is no sound link is written as the item's
// file and told ("Incorrect reparse stream"); t, -so and l give its bytes, as for any file. Each row runs
// beside the reference: its exit 2 is this engine's failure code 12, and it leaves an empty file where it
// refuses a link, this engine nothing. Where the reference makes what this engine refuses (an absolute
// target without -snld20, a target through the user's link, a Unix mode that says link over data holding
// a zero byte), only this engine's outcome is checked.
TEST(AttributeWords, ReparsePointsAreLinks)
{
    const fs::path dir = brambole::test::makeScratchDir("reparse-links");
    ASSERT_EQ(runCommand(kFixtures + "/reparse_link_archives.py " + shellQuote(dir.string())), 0);
    const std::string plain = "f_plain f 644 6\n";
    const struct {
        const char* archive;
        const char* switches;
        bool userLink;
        int exit;                // of x and e
        std::string written;     // by x and e, umask 022
        bool asTheReference;
    } rows[] = {
        {"rel.7z", "", false, 0, plain + "rp l f_plain\n", true},
        {"unix-file.7z", "", false, 0, plain + "rp l f_plain\n", true},
        {"up.7z", "", false, 12, plain, true},
        {"up.7z", "-snld20", false, 0, plain + "rp l ../../outside\n", true},
        {"abs.7z", "", false, 12, plain, false},
        {"abs.7z", "-snld20", false, 0, plain + "rp l <O>/Windows/f_plain\n", true},
        {"junction.7z", "", false, 12, plain, false},
        {"junction.7z", "-snld20", false, 0, plain + "rp l <O>/target\n", true},
        {"through.7z", "", true, 12, plain + "ulink l ../elsewhere\n", false},
        {"flags.7z", "-snld20", false, 0, plain + "rp l <O>/f_plain\n", true},
        {"text.7z", "", false, 12, plain + "rp f 644 7\n", true},
        {"short.7z", "", false, 12, plain + "rp f 644 42\n", true},
        {"big.7z", "", false, 0, plain + "rp f 644 5048\n", true},
        {"unix-link.7z", "", false, 12, plain, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.archive) + " " + row.switches);
        const std::string ours = outcome(kBrambole7z, "022", dir, row.archive, row.switches, row.userLink);
        const std::string status = std::to_string(row.exit);
        const std::string extracted = "x exit " + status + "\n" + row.written + "e exit " + status + "\n" + row.written;
        EXPECT_EQ(ours.substr(0, ours.find("t exit")), extracted);
        if (!row.asTheReference)
            continue;
        std::string theirs = outcome(kReference, "022", dir, row.archive, row.switches, row.userLink);
        const std::string refused = "rp f 644 0\n";
        if (row.written.find("rp ") == std::string::npos)
            for (size_t at; (at = theirs.find(refused)) != std::string::npos;)
                theirs.erase(at, refused.size());
        for (size_t at; (at = theirs.find(" exit 2\n")) != std::string::npos;)
            theirs.replace(at, 8, " exit 12\n");
        EXPECT_EQ(ours, theirs);
        if (*row.switches)
            continue;
        const std::string path = shellQuote((dir / row.archive).string());
        std::string kinds;
        EXPECT_EQ(toolListing(runCapturing(kBrambole7z + " l " + path, dir, false).second, kinds),
                  referenceListing(runCapturing(kReference + " l " + path, dir, false).second));
    }
    // -aos keeps the user's file of the item's name: nothing of the item is used, and nothing is told.
    for (const std::string& tool : {kBrambole7z, kReference}) {
        SCOPED_TRACE(tool);
        const fs::path out = dir / "out";
        fs::remove_all(out);
        brambole::test::writeFile(out / "rp", "mine");
        EXPECT_EQ(runCommand("cd " + shellQuote(out.string()) + " && " + tool + " x -aos " +
                             shellQuote((dir / "text.7z").string()) + " </dev/null >/dev/null 2>&1"),
                  0);
        EXPECT_EQ(brambole::test::readWholeFile(out / "rp"), "mine");
    }
}
