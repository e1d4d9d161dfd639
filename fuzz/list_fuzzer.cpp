// The engine's list command on an archive made of the input (see fuzz_input.h), as the application
// runs it: "l -- ARCHIVE", with the list hook taking every item and the password hook answering
// "secret" (the password of the encrypted seeds).

#include "engine_run.h"
#include "fuzz_input.h"
#include "scratch.h"

#include "engine/zip_engine.h"

#include <cstring>

using namespace brambole::fuzz;

namespace {

size_t g_textBytes = 0;

// Reads every text the engine hands over, so that a bad pointer or a missing terminator shows.
void takeItem(const char* path, const char* time, const char* attributes, int32_t, int64_t, int64_t)
{
    g_textBytes += std::strlen(path) + std::strlen(time) + std::strlen(attributes);
}

void givePassword(char* buffer, int32_t size)
{
    std::strncpy(buffer, "secret", static_cast<size_t>(size) - 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    g_pZipListArchiveCallback = takeItem;
    g_pZipGetPasswordCallback = givePassword;
    static const std::string in = scratchRoot() + "/in";
    freshFolder(in);
    const std::vector<InputFile> files = splitInput(data, size);
    writeFiles(in, files);
    const int32_t result = runEngine({"l", "--", in + "/" + files.front().name});
    require(result == ZIP_RESULT_SUCCESS || result == ZIP_RESULT_FAILED || result == ZIP_RESULT_PASSWORD ||
                result == ZIP_RESULT_OUT_OF_MEMORY,
            "unexpected result code " + std::to_string(result));
    return 0;
}
