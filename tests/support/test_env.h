#pragma once

#include <string>

namespace brambole::test {

// Gives this test process fresh private XDG folders (the runtime folder with mode 0700),
// LANG=C.UTF-8 and the offscreen Qt platform. The folders are removed at exit.
void setUpPrivateEnvironment();

// The private root that holds this process's XDG folders; tests may make scratch folders in it.
const std::string& privateRoot();

// A new empty folder under the private root.
std::string makeScratchDir(const std::string& hint = "scratch");

// Runs a shell command line built by the test itself (fixture scripts); returns its exit status.
int runCommand(const std::string& commandLine);

}  // namespace brambole::test
