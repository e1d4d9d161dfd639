/*
 * Checks the engine's "l" command against a reference 7z binary and against the list hook's
 * contract. Each test runs the engine through the fixture helpers and inspects three things: the
 * items the list hook collected, the result code, and the shared global g_sZipResult.
 * referenceItems parses the reference's "-slt" output into the same tuple that engineItems builds,
 * so the two sets compare directly. Hooks and the cancel flag are process-wide state, so a test
 * that installs g_pZipListArchiveCallback clears it again before the next run.
 */
#include "engine_fixtures.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <tuple>

namespace {

using namespace brambole::test;

// (path, kind, size, modified to the second) of every item; the kind as the list hook gives it.
using ItemKey = std::tuple<std::string, int, int64_t, std::string>;

// The items "7z l -slt" reports: the blocks after the "----------" line.
std::set<ItemKey> referenceItems(const std::string& archive)
{
    // TZ=UTC pins the reference's modified times to the zone the engine's time text is compared
    // in, and stderr is dropped so only the listing is parsed.
    const std::string text =
        captureCommand("TZ=UTC '" BRAMBOLE_REFERENCE_7Z "' l -slt -- '" + archive + "' 2>/dev/null");
    std::set<ItemKey> items;
    std::istringstream in(text);
    std::string line;
    // Lines before the "----------" separator describe the archive itself rather than its items,
    // so they are skipped.
    bool inItems = false;
    std::string path, modified;
    // Each block starts from kind 1 and size 0 unless one of its lines says otherwise; flush
    // restores these defaults after every block.
    int kind = 1;
    int64_t size = 0;
    bool open = false;
    // A blank line ends a block, and flush stores the block only if a line opened it, so runs of
    // blank lines add no phantom items.
    auto flush = [&] {
        if (open)
            items.emplace(path, kind, size, modified);
        open = false;
        kind = 1;
        size = 0;
        modified.clear();
    };
    while (std::getline(in, line)) {
        if (line == "----------") {
            inItems = true;
            continue;
        }
        if (!inItems)
            continue;
        if (line.empty()) {
            flush();
            continue;
        }
        // The first line of a block opens it and sets the fallback path that a later "Path" line
        // overrides.
        if (!open) {
            // Single-stream formats name no path: the reference then shows none, the engine the
            // archive's name without its last extension.
            const std::string file = archive.substr(archive.rfind('/') + 1);
            // For example, ".../plain.tar.gz" gives file "plain.tar.gz" and path "plain.tar". With
            // no '.', rfind yields npos and the whole name stays; with no '/', npos + 1 wraps to
            // 0.
            path = file.substr(0, file.rfind('.'));
            open = true;
        }
        const auto eq = line.find(" = ");
        // A line without " = " becomes a key with an empty value and then matches none of the
        // branches below.
        const std::string key = eq == std::string::npos ? line : line.substr(0, eq);
        const std::string value = eq == std::string::npos ? std::string() : line.substr(eq + 3);
        if (key == "Path") {
            path = value;
        } else if (key == "Folder") {
            // Folder replaces the file and folder bits but keeps the anti bit, which an "Anti"
            // line earlier in the block may have set.
            kind = (kind & kZipListAnti) | (value == "+" ? kZipListFolder : kZipListFile);
        } else if (key == "Attributes") {
            // An attribute string starting with "D" clears the file bit whatever "Folder" said, so
            // the kind follows the directory attribute.
            if (value.rfind("D", 0) == 0)
                kind &= ~kZipListFile;
        } else if (key == "Anti") {
            if (value == "+")
                kind |= kZipListAnti;
        } else if (key == "Size") {
            // An empty Size counts as 0; any non-numeric text would make stoll throw and fail the
            // test.
            size = value.empty() ? 0 : std::stoll(value);
        } else if (key == "Modified") {
            // Keeps "YYYY-MM-DD HH:MM:SS" (19 characters) and drops whatever the reference prints
            // after the seconds.
            modified = value.substr(0, 19);
        }
    }
    // The last block may have no trailing blank line, so it is flushed here.
    flush();
    return items;
}

// The engine's item time must already be the second-precision text that referenceItems cut to 19
// characters.
std::set<ItemKey> engineItems(const ListRun& run)
{
    std::set<ItemKey> items;
    for (const auto& item : run.items)
        items.emplace(item.path, item.kind, item.size, item.time);
    return items;
}

TEST(ListCommand, ReportsTheSameItemsAsTheReferenceCommand)
{
    const std::string& dir = engineFixtures();
    for (const char* name : {"plain.7z", "plain.zip", "plain.tar", "plain.tar.gz", "plain.tar.xz", "plain.tar.bz2",
                             "volumes.7z.001", "folders.zip", "empty.tar", "raw/deep.zip", "deleted.7z"}) {
        SCOPED_TRACE(name);
        const std::string archive = dir + "/" + name;
        const std::set<ItemKey> expected = referenceItems(archive);
        const ListRun run = runEngineList({"l", "--", archive});
        EXPECT_EQ(run.result, ZIP_RESULT_SUCCESS);
        EXPECT_EQ(engineItems(run), expected);
        // A set collapses duplicates, so comparing the raw item count with the set size catches an
        // item that is reported twice.
        EXPECT_EQ(run.items.size(), expected.size());  // no item twice
        // Only empty.tar may have no items; every other fixture must list some, so that the
        // equality above is not vacuous.
        if (std::string(name) != "empty.tar") {
            EXPECT_FALSE(expected.empty());
        }
    }
}

TEST(ListCommand, ItemTextsFollowTheHookContract)
{
    const ListRun run = runEngineList({"l", "--", engineFixtures() + "/plain.7z"});
    ASSERT_EQ(run.result, ZIP_RESULT_SUCCESS);
    bool sawFolder = false, sawFile = false;
    for (const auto& item : run.items) {
        SCOPED_TRACE(item.path);
        ASSERT_EQ(item.attributes.size(), 5u);
        // An attribute string beginning with 'D' must coincide exactly with kind 0, in both
        // directions.
        EXPECT_EQ(item.attributes[0] == 'D', item.kind == 0);
        if (item.path == "tree/a.txt") {
            sawFile = true;
            EXPECT_EQ(item.time, "2021-03-04 05:06:07");
            EXPECT_EQ(item.size, 6);
        }
        if (item.path == "tree/sub dir") {
            sawFolder = true;
            EXPECT_EQ(item.time, "1999-12-31 23:59:58");
            EXPECT_EQ(item.size, 0);
        }
    }
    EXPECT_TRUE(sawFile);
    EXPECT_TRUE(sawFolder);
    // The progress counters count items, so after a full listing both the total and the completed
    // count equal the number of items.
    EXPECT_EQ(g_sZipResult.dwTotalSize.load(), run.items.size());
    EXPECT_EQ(g_sZipResult.dwCompletedSize.load(), run.items.size());
}

TEST(ListCommand, ResultCodes)
{
    const std::string& dir = engineFixtures();
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int32_t result;
        bool itemsListed;
    };
    const Case cases[] = {
        {"encrypted names, no password", {"l", "--", dir + "/names-encrypted.7z"}, ZIP_RESULT_PASSWORD, false},
        {"encrypted names, wrong password", {"l", "-pwrong", "--", dir + "/names-encrypted.7z"}, ZIP_RESULT_PASSWORD, false},
        {"encrypted names, right password", {"l", "-psecret", "--", dir + "/names-encrypted.7z"}, ZIP_RESULT_SUCCESS, true},
        {"encrypted zip items, no password", {"l", "--", dir + "/items-encrypted.zip"}, ZIP_RESULT_SUCCESS, true},
        {"missing archive", {"l", "--", dir + "/no-such.7z"}, ZIP_RESULT_FAILED, false},
        {"missing archive to extract", {"x", "-o" + dir + "/never", "--", dir + "/no-such.7z"}, ZIP_RESULT_FAILED, false},
        {"missing archive to test", {"t", "--", dir + "/no-such.7z"}, ZIP_RESULT_FAILED, false},
        {"a folder", {"l", "--", dir + "/src"}, ZIP_RESULT_FAILED, false},
        {"not an archive", {"l", "--", dir + "/text.7z"}, ZIP_RESULT_FAILED, false},
        {"no archive name", {"l"}, ZIP_RESULT_FAILED, false},
        {"unknown command", {"z", "--", dir + "/plain.7z"}, ZIP_RESULT_FAILED, false},
        {"unknown switch", {"l", "-qq", "--", dir + "/plain.7z"}, ZIP_RESULT_FAILED, false},
        {"unknown type", {"l", "-tnope", "--", dir + "/plain.7z"}, ZIP_RESULT_FAILED, false},
        {"program name alone", {}, ZIP_RESULT_SUCCESS, false},
        // The old front end's conversion switches are taken as the first two arguments only.
        {"conversion switch first", {"-no-utf16", "l", "--", dir + "/plain.7z"}, ZIP_RESULT_SUCCESS, true},
        {"conversion switch second", {"l", "-utf16", "--", dir + "/plain.7z"}, ZIP_RESULT_SUCCESS, true},
        {"conversion switch third", {"l", "-y", "-no-utf16", "--", dir + "/plain.7z"}, ZIP_RESULT_FAILED, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ListRun run = runEngineList(c.args);
        EXPECT_EQ(run.result, c.result);
        // Besides being returned, the result must be published in the shared g_sZipResult.iResult.
        EXPECT_EQ(g_sZipResult.iResult.load(), c.result);
        EXPECT_EQ(!run.items.empty(), c.itemsListed);
    }
    // The encrypted zip lists every item, names being plain.
    EXPECT_EQ(runEngineList({"l", "--", dir + "/items-encrypted.zip"}).items.size(),
              runEngineList({"l", "--", dir + "/plain.zip"}).items.size());
}

TEST(ListCommand, PasswordSwitchIsMaskedInTheCallersVector)
{
    std::string program = "7z", command = "l", password = "-psecret", dashes = "--";
    std::string archive = engineFixtures() + "/names-encrypted.7z";
    std::string literalName = "-pliteral";
    char* argv[] = {program.data(), command.data(), password.data(), dashes.data(), archive.data(), literalName.data()};
    ZipExecuteCommand(6, argv);
    // The engine overwrites the password in place in the caller's argv and keeps the "-p" prefix,
    // which is why argv points into writable local strings.
    EXPECT_STREQ(argv[2], "-p******");
    EXPECT_STREQ(argv[5], "-pliteral");  // a name after "--" is no switch
}

TEST(ListCommand, NamesSelectItemsAndAreLiteralAfterDashes)
{
    const std::string archive = engineFixtures() + "/plain.zip";
    auto paths = [](const ListRun& run) {
        std::set<std::string> result;
        for (const auto& item : run.items)
            result.insert(item.path);
        return result;
    };
    EXPECT_EQ(paths(runEngineList({"l", "--", archive, "tree/sub dir"})),
              (std::set<std::string>{"tree/sub dir", "tree/sub dir/b.bin", "tree/sub dir/zero"}));
    // A wildcard reaches below the top level only with "-r", as with the reference command.
    EXPECT_TRUE(runEngineList({"l", archive, "*.txt"}).items.empty());
    EXPECT_EQ(paths(runEngineList({"l", "-r", archive, "*.txt"})), (std::set<std::string>{"tree/a.txt"}));
    // After "--" a "*" is an ordinary character: no item is called that.
    EXPECT_TRUE(runEngineList({"l", "--", archive, "*.txt"}).items.empty());
}

// The hook is a lambda with no captures, so its call count lives in this global.
int g_hookCalls = 0;

TEST(ListCommand, CancelFromTheHookStopsBeforeTheNextItem)
{
    g_hookCalls = 0;
    g_pZipListArchiveCallback = [](const char*, const char*, const char*, int32_t, int64_t, int64_t) {
        // Cancelling on the third call must yield ZIP_RESULT_CANCELLED with no fourth call, so the
        // flag is checked before each item is reported.
        if (++g_hookCalls == 3)
            ZipSetCancelProcess();
    };
    const int32_t result = runEngine({"l", "--", engineFixtures() + "/plain.zip"});
    // The hook is cleared so that later runs in this process do not call it.
    g_pZipListArchiveCallback = nullptr;
    EXPECT_EQ(result, ZIP_RESULT_CANCELLED);
    EXPECT_EQ(g_hookCalls, 3);

    // The next command starts with a cleared flag.
    EXPECT_EQ(runEngineList({"l", "--", engineFixtures() + "/plain.zip"}).result, ZIP_RESULT_SUCCESS);
}

}  // namespace
