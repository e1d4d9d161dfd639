// The archive kept open between commands: taken again only while it is the same file opened the same
// way, never after a change of any of its files, its password or a command that writes archives, and
// let go when released or left unused.

#include "engine/kept_archive.h"
#include "engine_fixtures.h"
#include "engine_test_util.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using brambole::engine::hasKeptArchive;
using brambole::engine::keptArchiveReuses;
using brambole::engine::setKeptArchiveTimes;
using brambole::test::kReference;
using brambole::test::readWholeFile;
using brambole::test::runCommand;
using brambole::test::runEngine;
using brambole::test::runEngineList;
using brambole::test::shellQuote;

namespace {

// Files written by a test are older than this by the time it opens them.
constexpr auto kSettled = 30ms;

class KeptArchive : public testing::Test {
protected:
    void SetUp() override
    {
        setKeptArchiveTimes(kSettled, -1ms);
        ZipSetKeepArchivesOpen(1);
        dir = brambole::test::makeScratchDir("kept-archive");
    }
    void TearDown() override
    {
        ZipSetKeepArchivesOpen(0);
        setKeptArchiveTimes(-1ms, -1ms);
    }

    // What the engine extracts of `entry` into a fresh folder, read back ("<none>" when it wrote none).
    std::string extracted(const fs::path& archive, const std::string& entry, const std::vector<std::string>& extra = {})
    {
        const fs::path out = dir / ("out" + std::to_string(++outputs));
        std::vector<std::string> args{"x", "-y", "-o" + out.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        args.insert(args.end(), {"--", archive.string(), entry});
        lastResult = runEngine(args);
        return fs::exists(out / entry) ? readWholeFile(out / entry) : std::string("<none>");
    }

    // Waits until what was just written is older than the time a file must have stood unchanged.
    static void letSettle() { std::this_thread::sleep_for(kSettled * 3); }

    fs::path dir;
    int outputs = 0;
    int32_t lastResult = -1;
};

// A zip of stored entries, written by Python in place (the same inode when it exists already).
void writeZip(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::string script = "import os, sys, zipfile\n"
                         "f = open(sys.argv[1], 'r+b' if os.path.exists(sys.argv[1]) else 'wb')\n"
                         "f.truncate(0)\n"
                         "with zipfile.ZipFile(f, 'w') as z:\n";
    for (const auto& [name, text] : entries)
        script += "    z.writestr(" + std::string("'") + name + "', '" + text + "')\n";
    ASSERT_EQ(runCommand("python3 -c " + shellQuote(script) + " " + shellQuote(path.string())), 0);
}

// How many of this process's descriptors are open on `path`.
int descriptorsOn(const fs::path& path)
{
    int count = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const fs::path target = fs::read_symlink(entry.path(), error);
        if (!error && target == path)
            ++count;
    }
    return count;
}

bool becomesTrue(const std::function<bool()>& condition)
{
    for (int i = 0; i < 500 && !condition(); ++i)
        std::this_thread::sleep_for(10ms);
    return condition();
}

}  // namespace

// The same file, unchanged, is read again without opening it; new content in the same place, of the
// same size, even under the same modification time, is read afresh.
TEST_F(KeptArchive, AChangedFileIsOpenedAfresh)
{
    const fs::path zip = dir / "a.zip";
    writeZip(zip, {{"a.txt", "one"}, {"b.txt", "bee"}});
    letSettle();
    ASSERT_EQ(runEngineList({"l", "--", zip.string()}).result, ZIP_RESULT_SUCCESS);
    EXPECT_TRUE(hasKeptArchive());
    const uint64_t reuses = keptArchiveReuses();
    EXPECT_EQ(extracted(zip, "a.txt"), "one");
    EXPECT_EQ(extracted(zip, "b.txt"), "bee");
    EXPECT_EQ(keptArchiveReuses(), reuses + 2);

    // Rewritten in place: same inode, same size, the modification time put back.
    const auto mtime = fs::last_write_time(zip);
    writeZip(zip, {{"a.txt", "two"}, {"b.txt", "bet"}});
    fs::last_write_time(zip, mtime);
    EXPECT_EQ(extracted(zip, "a.txt"), "two");
    EXPECT_EQ(keptArchiveReuses(), reuses + 2);
    letSettle();
    EXPECT_EQ(extracted(zip, "b.txt"), "bet");
    ASSERT_TRUE(hasKeptArchive());

    // Replaced by another file of the same size and time.
    const fs::path other = dir / "other.zip";
    writeZip(other, {{"a.txt", "six"}, {"b.txt", "bed"}});
    fs::last_write_time(other, fs::last_write_time(zip));
    fs::rename(other, zip);
    EXPECT_EQ(extracted(zip, "a.txt"), "six");
    EXPECT_EQ(extracted(zip, "b.txt"), "bed");
}

// A file changed just before it was opened may change again within the same tick of the file system's
// clock, unseen: it is not kept.
TEST_F(KeptArchive, AJustWrittenFileIsNotKept)
{
    setKeptArchiveTimes(10s, -1ms);
    const fs::path zip = dir / "a.zip";
    writeZip(zip, {{"a.txt", "one"}});
    ASSERT_EQ(runEngineList({"l", "--", zip.string()}).result, ZIP_RESULT_SUCCESS);
    EXPECT_FALSE(hasKeptArchive());
    EXPECT_EQ(descriptorsOn(zip), 0);
}

// A volume set is kept with every volume: a change in a later one opens the set afresh.
TEST_F(KeptArchive, AVolumeSetChangedInOneVolumeIsOpenedAfresh)
{
    ASSERT_EQ(runCommand("head -c 200000 /dev/urandom > " + shellQuote((dir / "data.bin").string()) + " && cd " +
                         shellQuote(dir.string()) + " && " + kReference + " a -v70k -mx=0 set.7z data.bin >/dev/null"),
              0);
    const fs::path first = dir / "set.7z.001";
    ASSERT_TRUE(fs::exists(dir / "set.7z.003"));
    letSettle();
    ASSERT_EQ(runEngine({"t", "--", first.string()}), ZIP_RESULT_SUCCESS);
    const uint64_t reuses = keptArchiveReuses();
    ASSERT_EQ(runEngine({"t", "--", first.string()}), ZIP_RESULT_SUCCESS);
    EXPECT_EQ(keptArchiveReuses(), reuses + 1);

    // One byte of the stored data in the second volume flipped.
    ASSERT_EQ(runCommand("printf 'X' | dd of=" + shellQuote((dir / "set.7z.002").string()) +
                         " bs=1 seek=1000 conv=notrunc status=none"),
              0);
    EXPECT_EQ(runEngine({"t", "--", first.string()}), ZIP_RESULT_FAILED);
    EXPECT_EQ(keptArchiveReuses(), reuses + 1);
}

// A set opened without a volume it looked for is not the set once that volume comes: opened with its
// last volume missing it is not kept, and a set kept whole is opened afresh when a further volume turns
// up beside it.
TEST_F(KeptArchive, AVolumeThatComesLaterIsRead)
{
    ASSERT_EQ(runCommand("head -c 200000 /dev/urandom > " + shellQuote((dir / "data.bin").string()) + " && cd " +
                         shellQuote(dir.string()) + " && " + kReference +
                         " a -tzip -v70k -mx=0 set.zip data.bin >/dev/null && mv set.zip.003 held.003"),
              0);
    const std::string first = (dir / "set.zip.001").string();
    letSettle();
    EXPECT_NE(runEngine({"t", "--", first}), ZIP_RESULT_SUCCESS);
    EXPECT_FALSE(hasKeptArchive());
    fs::rename(dir / "held.003", dir / "set.zip.003");
    letSettle();
    EXPECT_EQ(runEngine({"t", "--", first}), ZIP_RESULT_SUCCESS);
    ASSERT_TRUE(hasKeptArchive());

    const uint64_t reuses = keptArchiveReuses();
    brambole::test::writeFile(dir / "set.zip.004", "more");
    runEngine({"t", "--", first});
    EXPECT_EQ(keptArchiveReuses(), reuses);
}

// A single-stream archive learns its unpacked size only as it is decoded: kept, a listing after a test
// would not read as the listing before it. Such archives are opened afresh for every command.
TEST_F(KeptArchive, ASingleStreamArchiveReadsAlikeBeforeAndAfterATest)
{
    const fs::path gz = dir / "m.gz";
    ASSERT_EQ(runCommand("cd " + shellQuote(dir.string()) + " && (seq 1 3000 | gzip; seq 1 3000 | gzip) > m.gz"), 0);
    letSettle();
    const auto before = runEngineList({"l", "--", gz.string()});
    ASSERT_EQ(before.result, ZIP_RESULT_SUCCESS);
    ASSERT_EQ(runEngine({"t", "--", gz.string()}), ZIP_RESULT_SUCCESS);
    const auto after = runEngineList({"l", "--", gz.string()});
    ASSERT_EQ(before.items.size(), 1u);
    ASSERT_EQ(after.items.size(), 1u);
    EXPECT_EQ(after.items[0].size, before.items[0].size);
    EXPECT_FALSE(hasKeptArchive());
}

// Headers opened with a password are taken again only with that password: a wrong one fails as it
// would on a fresh open, a missing one asks for it.
TEST_F(KeptArchive, APasswordWrongThenRight)
{
    brambole::test::writeFile(dir / "in/secret.txt", "hidden");
    const fs::path archive = dir / "names.7z";
    ASSERT_EQ(runCommand("cd " + shellQuote((dir / "in").string()) + " && " + kReference + " a -pright -mhe=on " +
                         shellQuote(archive.string()) + " secret.txt >/dev/null"),
              0);
    letSettle();
    EXPECT_EQ(runEngineList({"l", "-pwrong", "--", archive.string()}).result, ZIP_RESULT_PASSWORD);
    EXPECT_FALSE(hasKeptArchive());
    ASSERT_EQ(runEngineList({"l", "-pright", "--", archive.string()}).result, ZIP_RESULT_SUCCESS);
    EXPECT_TRUE(hasKeptArchive());
    const uint64_t reuses = keptArchiveReuses();
    EXPECT_EQ(extracted(archive, "secret.txt", {"-pright"}), "hidden");
    EXPECT_EQ(keptArchiveReuses(), reuses + 1);
    EXPECT_EQ(extracted(archive, "secret.txt", {"-pwrong"}), "<none>");
    EXPECT_EQ(lastResult, ZIP_RESULT_PASSWORD);
    EXPECT_EQ(extracted(archive, "secret.txt"), "<none>");
    EXPECT_EQ(lastResult, ZIP_RESULT_PASSWORD);
    EXPECT_EQ(keptArchiveReuses(), reuses + 1);
    EXPECT_EQ(extracted(archive, "secret.txt", {"-pright"}), "hidden");
}

// One archive at most: opening another lets the first go, and the first is then read afresh.
TEST_F(KeptArchive, TwoArchivesInTurn)
{
    const fs::path a = dir / "a.zip";
    const fs::path b = dir / "b.zip";
    writeZip(a, {{"x.txt", "from a"}});
    writeZip(b, {{"x.txt", "from b"}});
    letSettle();
    EXPECT_EQ(extracted(a, "x.txt"), "from a");
    EXPECT_EQ(descriptorsOn(a), 1);
    EXPECT_EQ(extracted(b, "x.txt"), "from b");
    EXPECT_EQ(descriptorsOn(a), 0);
    EXPECT_EQ(descriptorsOn(b), 1);
    EXPECT_EQ(extracted(a, "x.txt"), "from a");
    EXPECT_EQ(extracted(b, "x.txt"), "from b");
}

// A command that writes archives never works beside a kept handle: the archive it renamed an entry of
// reads with the new name at once.
TEST_F(KeptArchive, ACommandThatWritesLetsItGo)
{
    const fs::path zip = dir / "a.zip";
    writeZip(zip, {{"old.txt", "text"}});
    letSettle();
    ASSERT_EQ(runEngineList({"l", "--", zip.string()}).result, ZIP_RESULT_SUCCESS);
    ASSERT_TRUE(hasKeptArchive());
    ASSERT_EQ(runEngine({"rn", "--", zip.string(), "old.txt", "new.txt"}), ZIP_RESULT_SUCCESS);
    EXPECT_FALSE(hasKeptArchive());
    const auto listed = runEngineList({"l", "--", zip.string()});
    ASSERT_EQ(listed.items.size(), 1u);
    EXPECT_EQ(listed.items[0].path, "new.txt");
}

// Released on request, when keeping is turned off, and after resting unused: no descriptor is left.
TEST_F(KeptArchive, NothingIsHeldOnceReleased)
{
    const fs::path zip = dir / "a.zip";
    writeZip(zip, {{"a.txt", "one"}});
    letSettle();
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        setKeptArchiveTimes(kSettled, way == 2 ? 50ms : -1ms);
        ASSERT_EQ(runEngineList({"l", "--", zip.string()}).result, ZIP_RESULT_SUCCESS);
        ASSERT_EQ(descriptorsOn(zip), 1);
        if (way == 0)
            ZipReleaseKeptArchive();
        else if (way == 1)
            ZipSetKeepArchivesOpen(0);
        EXPECT_TRUE(becomesTrue([&] { return !hasKeptArchive() && descriptorsOn(zip) == 0; }));
        ZipSetKeepArchivesOpen(1);
    }
}

// Letting the kept archive go never closes it on the caller's thread (the GUI thread lets it go): it is
// closed on the release thread, one release after another, and a command that opens an archive waits
// until it is closed, so that two directories are never held or freed beside each other.
TEST_F(KeptArchive, ClosedOnTheReleaseThreadBeforeTheNextCommandOpens)
{
    const fs::path a = dir / "a.zip";
    const fs::path b = dir / "b.zip";
    writeZip(a, {{"x.txt", "from a"}});
    writeZip(b, {{"x.txt", "from b"}});
    letSettle();
    ASSERT_EQ(runEngineList({"l", "--", a.string()}).result, ZIP_RESULT_SUCCESS);
    ASSERT_EQ(descriptorsOn(a), 1);

    // An earlier release keeps the release thread busy until the gate opens.
    struct Gate {
        std::promise<void> started;
        std::promise<void> open;
        std::future<void> opened = open.get_future();
    } gate;
    std::future<void> started = gate.started.get_future();
    ZipReleaseInBackground(
        [](void* context) {
            auto* g = static_cast<Gate*>(context);
            g->started.set_value();
            g->opened.wait();
        },
        &gate);
    ASSERT_EQ(started.wait_for(10s), std::future_status::ready);
    ZipReleaseKeptArchive();
    EXPECT_FALSE(hasKeptArchive());
    EXPECT_EQ(descriptorsOn(a), 1);

    std::atomic<int32_t> listed{-1};
    std::thread next([&] { listed = runEngineList({"l", "--", b.string()}).result; });
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(listed.load(), -1);
    gate.open.set_value();
    next.join();
    EXPECT_EQ(listed.load(), ZIP_RESULT_SUCCESS);
    EXPECT_EQ(descriptorsOn(a), 0);
    EXPECT_EQ(descriptorsOn(b), 1);
    ZipWaitForReleases();
}
