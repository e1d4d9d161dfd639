#pragma once

#include <string>

namespace brambole::test {

// Gives this test process fresh private XDG folders (the runtime folder with mode 0700),
// LANG=C.UTF-8 and the offscreen Qt platform. The folders are removed at exit (see
// endPrivateEnvironment), unless BRAMBOLE_KEEP_TEST_DIRS is set.
void setUpPrivateEnvironment();

// Removes the private root once the tests have run (what the process still makes there afterwards is
// removed at exit): the test program's exit status, which is `status`, or 1 when the root could not be
// removed; the reason is then printed on standard error.
int endPrivateEnvironment(int status);

// The private root that holds this process's XDG folders; tests may make scratch folders in it.
const std::string& privateRoot();

// A new empty folder under the private root.
std::string makeScratchDir(const std::string& hint = "scratch");

// Removes a test's own scratch tree: the item at the path, a folder with everything in it, at any depth
// with one folder open at a time (posix/tree_removal.h), links removed and never followed. A folder the
// test (or an archive's modes) shut its owner out of is opened to the owner again first. Nothing at the
// path counts as removed. True, or false with the path and the reason printed on standard error and
// the running test failed.
bool removeScratchTree(const std::string& path);

// Runs a shell command line built by the test itself (fixture scripts); returns its exit status.
int runCommand(const std::string& commandLine);

}  // namespace brambole::test
