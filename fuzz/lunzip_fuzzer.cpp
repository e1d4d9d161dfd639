// The lzip tool on a file made of the input (see fuzz_input.h; only the first file is used), as the
// application runs it: first "-t -- FILE", then "-k -f -d -o OUT -- FILE" into a fresh folder OUT.
// Both must agree; a decode that succeeded leaves exactly the named output, a failed one nothing.

#include "engine_run.h"
#include "fuzz_input.h"
#include "scratch.h"

#include "lunzip/lunzip.h"

using namespace brambole::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string root = scratchRoot();
    static const std::string in = root + "/in";
    static const std::string out = root + "/out";
    freshFolder(in);
    freshFolder(out);
    const InputFile file = splitInput(data, size).front();
    writeFiles(in, {file});
    const std::string path = in + "/" + file.name;

    const int32_t tested = runLunzip({"-t", "--", path});
    const int32_t decoded = runLunzip({"-k", "-f", "-d", "-o", out, "--", path});
    require(tested == 0 || tested == 12, "test: unexpected result code " + std::to_string(tested));
    require(decoded == tested, "test gave " + std::to_string(tested) + ", decode " + std::to_string(decoded));

    const std::vector<std::string> made = folderEntries(out);
    if (decoded == 0)
        require(made == std::vector<std::string>{lunzipOutputName(file.name)}, "decoded file missing or misnamed");
    else
        require(made.empty(), "a failed decode left a file");
    require(folderEntries(root) == std::vector<std::string>{"in", "out"} &&
                folderEntries(in) == std::vector<std::string>{file.name},
            "something appeared outside the output folder");
    return 0;
}
