#include "lunzip/lunzip.h"

#include "engine/zip_engine.h"
#include "lunzip/decoder.h"
#include "lunzip/options.h"
#include "lunzip/output_file.h"
#include "lunzip/reporter.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <lzlib.h>
#include <lzma.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kHelp =
    "Decodes lzip files (single and multimember) and lzma-alone files.\n"
    "\n"
    "Usage: %s -d [options] -o FOLDER FILES...\n"
    "       %s -t [options] FILES...\n"
    "\n"
    "  -d, --decompress        decode FILES into FOLDER\n"
    "  -t, --test              check FILES without writing anything\n"
    "  -o, --output=FOLDER     the folder that receives the decoded files\n"
    "  -f, --force             replace an existing file of the output's name\n"
    "  -k, --keep              keep input files (they are never deleted)\n"
    "  -a, --trailing-error    fail on data after the last member\n"
    "      --loose-trailing    take a damaged-looking header after a member as trailing data\n"
    "  -q, --quiet             no messages\n"
    "  -v, --verbose           more messages (up to four times)\n"
    "  -h, --help              this text\n"
    "  -V, --version           the version\n"
    "\n"
    "The output is named after the input: a.lz, a.lzip and a.lzma give a; a.tlz and a.tar.lz give a.tar;\n"
    "other names get \".unknown\" appended. Compression, standard input and standard output are not\n"
    "supported.\n";

struct Run
{
    LunzipOptions options;
    Reporter reporter{"lunzip", 0};
};

std::string baseName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string joinOutputPath(const std::string& dir, const std::string& name)
{
    std::string path = dir;
    if (path.empty() || path.back() != '/')
        path += '/';
    return path + name;
}

void recordFormat(DecodedFormat format)
{
    const char* type = format == DecodedFormat::lzmaAlone ? "lzma" : "lz";
    std::memset(g_sZipResult.szArchiveType, 0, sizeof g_sZipResult.szArchiveType);
    std::strncpy(g_sZipResult.szArchiveType, type, sizeof g_sZipResult.szArchiveType - 1);
    g_sZipResult.iSplitArchive = 0;
}

// Decodes or tests one named file. Returns 0, 1 or 2 as lzip does.
int processFile(Run& run, const std::string& name)
{
    const LunzipOptions& o = run.options;
    Reporter& reporter = run.reporter;
    const bool testing = o.mode == LunzipOptions::Mode::test;
    if (name.empty() || name == "-") {
        // The tool runs inside the application: its standard input is not ours to read.
        reporter.tool("Reading from standard input is not supported.");
        return kDecodeEnvironment;
    }
    reporter.setFile(name);

    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused right below anyway.
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        reporter.file("Can't open input file", errno);
        return kDecodeEnvironment;
    }
    struct stat in {};
    if (::fstat(fd, &in) != 0 || !S_ISREG(in.st_mode)) {
        reporter.tool("Input file '" + name + "' is not a regular file.");
        ::close(fd);
        return kDecodeEnvironment;
    }
    g_sZipResult.dwTotalSize.store(std::uint64_t(in.st_size), std::memory_order_relaxed);
    g_sZipResult.dwCompletedSize.store(0, std::memory_order_relaxed);

    OutputFile output;
    std::string outputPath;
    if (!testing) {
        const std::string base = baseName(name);
        const std::string outName = lunzipOutputName(base);
        if (outName.empty() || outName.size() > NAME_MAX) {
            reporter.file(outName.empty() ? "Can't name the output file." : "Output file name too long.");
            ::close(fd);
            return kDecodeEnvironment;
        }
        outputPath = joinOutputPath(o.outputDir, outName);
        if (outName.size() > base.size() && outName.compare(0, base.size(), base) == 0 && reporter.verbosity() >= 1)
            reporter.tool("Can't guess original name for '" + name + "' -- using '" + outputPath + "'");
        struct stat existing {};
        if (!o.force && ::lstat(outputPath.c_str(), &existing) == 0) {
            reporter.tool("Output file '" + outputPath + "' already exists, skipping.");
            ::close(fd);
            return kDecodeEnvironment;
        }
        if (!output.create(o.outputDir)) {
            reporter.tool("Can't create output file '" + outputPath + "'", errno);
            ::close(fd);
            return kDecodeEnvironment;
        }
    }

    DecodeSettings settings;
    settings.trailingError = o.trailingError;
    settings.looseTrailing = o.looseTrailing;
    DecodedFormat format = DecodedFormat::none;
    int result = decodeFile(fd, settings, testing ? nullptr : &output, reporter, format);
    if (::close(fd) != 0) {
        reporter.file("Error closing input file", errno);
        result = std::max(result, int(kDecodeEnvironment));
    }
    if (result != kDecodeOk)
        return result;  // the output's destructor removes the partial file

    if (!testing) {
        bool attributesCopied = true;
        switch (output.commit(outputPath, in, o.force, attributesCopied)) {
        case OutputFile::Commit::done:
            break;
        case OutputFile::Commit::exists:
            reporter.tool("Output file '" + outputPath + "' already exists, skipping.");
            return kDecodeEnvironment;
        case OutputFile::Commit::failed:
            reporter.tool("Can't create output file '" + outputPath + "'", errno);
            return kDecodeEnvironment;
        }
        if (!attributesCopied && reporter.verbosity() >= 1)
            reporter.tool("Can't change output file attributes.");
    }
    recordFormat(format);
    const bool lzma = format == DecodedFormat::lzmaAlone;
    reporter.verbose(1, std::string(lzma ? "(apparently) " : "") + (testing ? "ok" : "done"));
    return kDecodeOk;
}

// `quiet` tells whether "-q" was given, for the caller's own last line.
int runLunzip(int argc, char** argv, bool& quiet)
{
    Run run;
    const char* invocation = argc > 0 && argv[0] && *argv[0] ? argv[0] : "lunzip";
    const std::string program = baseName(invocation);
    std::string error;
    if (!parseLunzipOptions(argc, argv, run.options, error)) {
        Reporter(program, 0).tool(error);
        std::fprintf(stderr, "Try '%s --help' for more information.\n", invocation);
        return kDecodeEnvironment;
    }
    const LunzipOptions& o = run.options;
    quiet = o.verbosity < 0;
    run.reporter = Reporter(program, o.verbosity);
    if (o.help) {
        std::printf(kHelp, invocation, invocation);
        return 0;
    }
    if (o.version) {
        std::printf("%s (Brambole) 1.0, decoding with lzlib %s and liblzma %s\n", program.c_str(), LZ_version(),
                    lzma_version_string());
        return 0;
    }
    if (o.toStdout) {
        run.reporter.tool("Writing to standard output is not supported.");
        return kDecodeEnvironment;
    }
    if (o.mode == LunzipOptions::Mode::compress) {
        run.reporter.tool("Compression is not supported; use '-d' to decompress or '-t' to test.");
        return kDecodeEnvironment;
    }
    if (o.mode == LunzipOptions::Mode::decompress && o.outputDir.empty()) {
        if (!quiet) {
            std::fputs("lunzip not set store dir path ...\n", stdout);
            std::fflush(stdout);
        }
        return kDecodeEnvironment;
    }
    std::vector<std::string> files = o.files;
    if (files.empty())
        files.emplace_back("-");
    int result = 0;
    int failedTests = 0;
    for (const std::string& name : files) {
        const int r = processFile(run, name);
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

}  // namespace

int32_t LunzipMain(int32_t argc, char** argv)
{
    ZipBeginCommand();
    bool quiet = false;
    if (runLunzip(argc, argv, quiet) == 0)
        return ZIP_RESULT_SUCCESS;
    if (ZipIsNeedCancelProcess()) {
        if (!quiet) {
            std::fputs("LunzipMain: user cancel, quit\n", stdout);
            std::fflush(stdout);
        }
        return ZIP_RESULT_CANCELLED;
    }
    return ZIP_RESULT_FAILED;
}
