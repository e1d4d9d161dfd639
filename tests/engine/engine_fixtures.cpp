/*
 * Makes the fixture archives once per process by running scripts, runs the engine in process with
 * "7z" prepended as the program name, and gathers what the list hook reports. runEngineList points
 * the file-scope collector at its result only while its run lasts, so list reports from other runs
 * are dropped.
 */
#include "engine_fixtures.h"

#include "support/test_env.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

namespace brambole::test {

namespace {

// Non-null only during runEngineList; collectItem ignores reports while it is null.
std::vector<ListedItem>* g_collected = nullptr;

void collectItem(const char* path, const char* time, const char* attributes, int32_t kind, int64_t size, int64_t)
{
    if (g_collected)
        g_collected->push_back(ListedItem{path, time, attributes, kind, size});
}

}  // namespace

const std::string& engineFixtures()
{
    // Built on first call; if a script fails the exception escapes and the next call tries again.
    // TZ is set before the scripts so listed times come out in UTC.
    static const std::string folder = [] {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        const std::string dir = makeScratchDir("engine-fixtures");
        const std::string scripts = BRAMBOLE_FIXTURE_SCRIPTS;
        const std::string make = scripts + "/engine_list_archives.sh '" BRAMBOLE_REFERENCE_7Z "' '" + dir + "'";
        const std::string raw = scripts + "/engine_raw_zips.py '" + dir + "/raw' '" + dir + "/plain.7z' '" + dir +
                                "/plain.zip' '" + dir + "/plain.tar.xz'";
        if (runCommand(make) != 0 || runCommand(raw) != 0)
            throw std::runtime_error("fixture scripts failed");
        return dir;
    }();
    return folder;
}

int32_t runEngine(const std::vector<std::string>& args)
{
    // The strings must outlive argv, whose pointers go into their buffers.
    std::vector<std::string> storage;
    storage.push_back("7z");
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : storage)
        argv.push_back(s.data());
    return ZipExecuteCommand(static_cast<int32_t>(argv.size()), argv.data());
}

ListRun runEngineList(const std::vector<std::string>& args)
{
    ListRun run;
    g_collected = &run.items;
    // Keeps the installed hook to put back once the run ends.
    const auto previous = g_pZipListArchiveCallback.exchange(collectItem);
    run.result = runEngine(args);
    g_pZipListArchiveCallback = previous;
    g_collected = nullptr;
    return run;
}

std::string captureCommand(const std::string& commandLine)
{
    std::string output;
    FILE* pipe = ::popen(commandLine.c_str(), "r");
    if (!pipe)
        return output;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    ::pclose(pipe);
    return output;
}

}  // namespace brambole::test
