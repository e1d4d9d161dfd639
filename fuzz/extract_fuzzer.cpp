// The engine's extract command on an archive made of the input (see fuzz_input.h), as the application
// runs it after a password was given: "x -psecret -oDEST -y -- ARCHIVE", into a fresh folder DEST.
// Fails when anything appears outside DEST or when DEST holds a link that resolves outside it
// (escape_check.h).

#include "engine_run.h"
#include "escape_check.h"
#include "fuzz_input.h"
#include "scratch.h"

#include "engine/zip_engine.h"

#include <algorithm>

using namespace brambole::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // DEST sits a few folders down, so that a name climbing out of it lands where it is seen.
    static const std::string root = scratchRoot();
    static const std::string in = root + "/in";
    static const std::string work = root + "/work";
    static const std::string dest = work + "/a/b/dest";
    freshFolder(in);
    freshFolder(work);
    freshFolder(work + "/a");
    freshFolder(work + "/a/b");
    const std::vector<InputFile> files = splitInput(data, size);
    writeFiles(in, files);

    const int32_t result = runEngine({"x", "-psecret", "-o" + dest, "-y", "--", in + "/" + files.front().name});
    require(result == ZIP_RESULT_SUCCESS || result == ZIP_RESULT_FAILED || result == ZIP_RESULT_PASSWORD ||
                result == ZIP_RESULT_OUT_OF_MEMORY,
            "unexpected result code " + std::to_string(result));

    const std::string fault = findEscape(dest);
    require(fault.empty(), fault);
    std::vector<std::string> names;
    for (const InputFile& f : files)
        names.push_back(f.name);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    require(folderEntries(root) == std::vector<std::string>{"in", "work"}, "something appeared beside the input");
    require(folderEntries(in) == names, "the input folder changed");
    require(folderEntries(work) == std::vector<std::string>{"a"} &&
                folderEntries(work + "/a") == std::vector<std::string>{"b"},
            "something appeared above the destination");
    const std::vector<std::string> beside = folderEntries(work + "/a/b");
    require(beside.empty() || beside == std::vector<std::string>{"dest"}, "something appeared beside the destination");
    return 0;
}
