#include "lunzip/lunzip.h"

#include "engine/zip_engine.h"
#include "lunzip/file_result.h"
#include "lunzip/lunzip_file.h"
#include "lunzip/options.h"
#include "lunzip/output_name.h"
#include "lunzip/reporter.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <lzlib.h>
#include <lzma.h>
#include <new>

namespace {

constexpr const char* kHelp =
    "Compresses files into lzip files, and decodes lzip files (single and multimember) and lzma-alone\n"
    "files.\n"
    "\n"
    "Usage: %s [options] [FILES...]\n"
    "       %s -d [options] -o FOLDER [FILES...]\n"
    "       %s -t [options] [FILES...]\n"
    "\n"
    "Each FILE is compressed into FILE.lzip, or with -d decoded into FOLDER, or with -t checked. Without\n"
    "FILES, or for the name '-', standard input is read and the result goes to standard output.\n"
    "\n"
    "  -0 .. -9                  compression level (default 6); --fast is -0, --best is -9\n"
    "  -m, --match-length=N      match length limit in bytes [5 to 273]\n"
    "  -s, --dictionary-size=N   dictionary size: 12 to 27 for that power of two, or bytes from 4Ki to 128Mi\n"
    "                            (multipliers k, Ki, M, Mi, G, Gi...)\n"
    "  -F, --recompress          compress also files whose names end in .lz, .lzip, .tlz or .lzma\n"
    "  -c, --stdout              write every output to standard output\n"
    "  -d, --decompress          decode\n"
    "  -t, --test                check without writing anything\n"
    "  -o, --output=FOLDER       the folder that receives the decoded files\n"
    "  -f, --force               replace an existing file of the output's name\n"
    "  -k, --keep                keep input files (they are never deleted)\n"
    "  -a, --trailing-error      fail on data after the last member\n"
    "      --loose-trailing      take a damaged-looking header after a member as trailing data\n"
    "  -q, --quiet               no messages\n"
    "  -v, --verbose             more messages (up to four times)\n"
    "  -h, --help                this text\n"
    "  -V, --version             the version\n"
    "\n"
    "A decoded file is named after its input: a.lz, a.lzip and a.lzma give a; a.tlz and a.tar.lz give\n"
    "a.tar; other names get \".unknown\" appended.\n";

std::atomic<int32_t> g_runVerbosity{0};
static_assert(std::atomic<int32_t>::is_always_lock_free);

// The run behind LunzipMain2; `verbosity` is set as soon as the command line is read.
int runLunzip(int argc, char** argv, int& verbosity)
{
    const char* invocation = argc > 0 && argv[0] && *argv[0] ? argv[0] : "lunzip";
    // The messages name the kit the tool grew from, whatever name it was started by; the help hint
    // names the command as it was typed.
    const std::string program = "pdlzip";
    LunzipOptions options;
    LunzipOptionError error;
    const bool parsed = parseLunzipOptions(argc, argv, options, error);
    verbosity = parsed ? options.verbosity : 0;
    g_runVerbosity.store(verbosity, std::memory_order_relaxed);
    for (const LunzipOptionError& bad : options.badNumbers) {
        const Reporter reporter(program, invocation, options.verbosity);
        reporter.tool(bad.message);
        if (bad.helpHint)
            reporter.helpHint();
    }
    if (!parsed) {
        const Reporter reporter(program, invocation, 0);
        reporter.tool(error.message);
        if (error.helpHint)
            reporter.helpHint();
        return kFileEnvironment;
    }
    LunzipRun run{options, Reporter(program, invocation, options.verbosity)};
    const LunzipOptions& o = run.options;
    if (o.help) {
        std::printf(kHelp, invocation, invocation, invocation);
        return 0;
    }
    if (o.version) {
        std::printf("%s (Brambole) 1.0, with lzlib %s and liblzma %s\n", program.c_str(), LZ_version(),
                    lzma_version_string());
        return 0;
    }
    // Decoding is the application's extract command, which always names its folder: one without is
    // refused before any file is opened, also where the output would go to standard output.
    if (o.mode == LunzipOptions::Mode::decompress && o.outputDir.empty()) {
        std::fputs("lunzip not set store dir path ...\n", stdout);
        std::fflush(stdout);
        return kFileEnvironment;
    }
    std::vector<std::string> files = o.files;
    if (files.empty())
        files.emplace_back("-");
    std::size_t longestName = 0;
    for (const std::string& name : files)
        longestName = std::max(longestName, name.empty() || name == "-" ? std::strlen(kStdinName) : name.size());
    run.reporter.setLongestName(longestName);
    int result = 0;
    int failedTests = 0;
    for (const std::string& name : files) {
        const int r = processLunzipFile(run, name);
        result = std::max(result, r);
        if (r != 0 && o.mode == LunzipOptions::Mode::test)
            ++failedTests;
        if (ZipIsNeedCancelProcess())
            break;  // a cancel ends the run, not only the file
    }
    if (failedTests > 0 && o.verbosity >= 1 && files.size() > 1)
        std::fprintf(stderr, "%s: warning: %d %s failed the test.\n", program.c_str(), failedTests,
                     failedTests == 1 ? "file" : "files");
    return result;
}

// The tool's main program: 0, 1 (a problem of the environment, or a cancel) or 2 (corrupt input), the
// largest over all files.
int LunzipMain2(int argc, char** argv)
{
    int verbosity = 0;
    try {
        return runLunzip(argc, argv, verbosity);
    } catch (const std::bad_alloc&) {
        // The names, the name column and the buffers are the run's own: a run that cannot have them
        // ends, and a partial output goes with the unwinding.
        if (verbosity >= 0)
            std::fputs("pdlzip: Not enough memory.\n", stderr);
        ZipNoteCommandError("Not enough memory.");
        return kFileEnvironment;
    }
}

}  // namespace

int32_t LunzipMain(int32_t argc, char** argv)
{
    ZipBeginCommand();
    if (LunzipMain2(argc, argv) == 0)
        return ZIP_RESULT_SUCCESS;
    if (ZipIsNeedCancelProcess()) {
        // This line and the tool's other two on standard output are printed whatever the verbosity.
        std::fputs("LunzipMain: user cancel, quit\n", stdout);
        std::fflush(stdout);
        return ZIP_RESULT_CANCELLED;
    }
    return ZIP_RESULT_FAILED;
}

int32_t LunzipVerbosity()
{
    return g_runVerbosity.load(std::memory_order_relaxed);
}
