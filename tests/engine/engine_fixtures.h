#pragma once

// Archives made once per test process by the fixture scripts, and helpers that run the engine in
// process and collect what its list hook reports.

#include "engine/zip_engine.h"

#include <cstdint>
#include <string>
#include <vector>

namespace brambole::test {

// The folder holding the archives of tests/fixtures/engine_list_archives.sh and, in "raw/", those of
// engine_raw_zips.py (made on first use; times are compared in UTC).
const std::string& engineFixtures();

struct ListedItem {
    std::string path;
    std::string time;
    std::string attributes;
    int kind = 0;
    int64_t size = 0;
};

struct ListRun {
    int32_t result = -1;
    std::vector<ListedItem> items;
};

// Runs "7z" + args through ZipExecuteCommand with a collecting list hook.
ListRun runEngineList(const std::vector<std::string>& args);

// Runs "7z" + args through ZipExecuteCommand (hooks as they are installed).
int32_t runEngine(const std::vector<std::string>& args);

// Output of a shell command line.
std::string captureCommand(const std::string& commandLine);

}  // namespace brambole::test
