#include "lunzip/lunzip_file.h"

#include "engine/path_parts.h"
#include "engine/zip_engine.h"
#include "lunzip/data_sink.h"
#include "lunzip/decoder.h"
#include "lunzip/encoder.h"
#include "lunzip/file_result.h"
#include "lunzip/input_stream.h"
#include "lunzip/lunzip.h"
#include "lunzip/output_file.h"
#include "lunzip/output_name.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Mode = LunzipOptions::Mode;

// A named input, closed on every road out; close() tells whether closing went well.
class NamedInput
{
public:
    explicit NamedInput(int fd) : m_fd(fd) {}
    NamedInput(const NamedInput&) = delete;
    NamedInput& operator=(const NamedInput&) = delete;
    ~NamedInput() { close(); }

    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

std::string appendPathComponent(const std::string& dir, const std::string& name)
{
    std::string path = dir;
    if (path.empty() || path.back() != '/')
        path += '/';
    return path + name;
}

// The decoded output of a named input: its decoded name in the "-o" folder; returns that name and sets
// `outputPath`. A name that is all ending (".lz") leaves nothing of itself, and the path is the folder.
// A name with no known ending gets one of its own, which is told.
std::string set_d_outname(const LunzipRun& run, const std::string& name, std::string& outputPath)
{
    const std::string outName = lzipDecodedName(name);
    outputPath = appendPathComponent(run.options.outputDir, outName);
    if (lzipEnding(name).empty() && run.reporter.verbosity() >= 1)
        run.reporter.tool("Can't guess original name for '" + name + "' -- using '" + outputPath + "'");
    return outName;
}

// Waits for the first writer of a FIFO opened before one came, as a blocking open would, but at the
// pace of the cancel checks: a writer that never comes holds the run only until a cancel or a signal.
// False when cancelled.
bool await_writer(int fd)
{
    constexpr int kCheckMs = 100;
    pollfd wait{fd, POLLIN, 0};
    while (!ZipIsNeedCancelProcess()) {
        // No event while no writer has come since the open; data, or a writer come and gone, ends it.
        const int ready = ::poll(&wait, 1, kCheckMs);
        if (ready > 0 || (ready < 0 && errno != EINTR))
            return true;
    }
    return false;
}

// Opens a named input; -1 after telling why. Devices, pipes and sockets are read only when testing or
// writing to standard output, as lzip has it.
int open_instream(const std::string& name, bool streamsAllowed, const Reporter& reporter, struct stat& st)
{
    // Never waits in the open: a FIFO opened without O_NONBLOCK waits for a writer that may never come,
    // beyond the reach of a cancel. A FIFO that is read waits for its writer between cancel checks, then
    // goes back to blocking reads, which end when its writers are gone.
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        reporter.fileError("Can't open input file", errno);
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    const bool stream = S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
    if (S_ISREG(st.st_mode) || (stream && streamsAllowed)) {
        if (S_ISFIFO(st.st_mode) && !await_writer(fd)) {
            ::close(fd);
            return -1;
        }
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0)
            return fd;
        reporter.fileError("Can't open input file", errno);
        ::close(fd);
        return -1;
    }
    reporter.tool("Input file '" + name + "' is not a regular file" +
                  (stream ? ",\n        and '--stdout' was not specified" : "") + ".");
    ::close(fd);
    return -1;
}

// Names and starts the output file of a named input: beside it with ".lzip" appended when compressing,
// in the "-o" folder (set_d_outname) when decoding. False after telling why.
bool open_outstream(const LunzipRun& run, const std::string& name, OutputFile& output, std::string& outputPath)
{
    const LunzipOptions& o = run.options;
    const Reporter& reporter = run.reporter;
    const bool compressing = o.mode == Mode::compress;
    if (compressing)
        outputPath = name + ".lzip";
    const std::string outName =
        compressing ? std::string(getFileName(name)) + ".lzip" : set_d_outname(run, name, outputPath);
    if (outName.size() > NAME_MAX) {
        reporter.fileError("Output file name too long.");
        return false;
    }
    if (lzipNameNamesNoFile(outName)) {
        // "dir/", "dir/." and "dir/.." are folders, no file to be created.
        reporter.tool("Can't create output file '" + outputPath + "'", EISDIR);
        return false;
    }
    const std::string folder = compressing ? brambole::engine::folderOf(name) : o.outputDir;
    struct stat existing {};
    if (!o.force && ::lstat(outputPath.c_str(), &existing) == 0) {
        reporter.tool("Output file '" + outputPath + "' already exists, skipping.");
        return false;
    }
    if (!output.create(folder)) {
        reporter.tool("Can't create output file '" + outputPath + "'", errno);
        return false;
    }
    return true;
}

// A file that failed after its output was started: the partial output goes. It was only ever a
// temporary file, so a file of the output's name, the user's own, is never touched.
int cleanup_and_fail(const Reporter& reporter, OutputFile& output, const std::string& outputPath, int result)
{
    reporter.tool("Deleting output file '" + outputPath + "', if it exists.");
    if (!output.discard())
        reporter.tool("WARNING: deletion of output file (apparently) failed.");
    return result;
}

// Gives the whole output the input's attributes, closes it and puts it in its place; the file's result.
int close_and_set_permissions(const LunzipRun& run, OutputFile& output, const std::string& outputPath,
                              const struct stat& input)
{
    const Reporter& reporter = run.reporter;
    bool attributesCopied = true;
    switch (output.commit(outputPath, input, run.options.force, attributesCopied)) {
    case OutputFile::Commit::done:
        break;
    case OutputFile::Commit::exists:
        reporter.tool("Output file '" + outputPath + "' already exists, skipping.");
        return kFileEnvironment;
    case OutputFile::Commit::closeFailed:
        reporter.tool("Error closing output file", errno);
        return cleanup_and_fail(reporter, output, outputPath, kFileEnvironment);
    case OutputFile::Commit::renameFailed:
        reporter.tool("Can't create output file '" + outputPath + "'", errno);
        return cleanup_and_fail(reporter, output, outputPath, kFileEnvironment);
    }
    if (!attributesCopied && reporter.verbosity() >= 1)
        reporter.tool("Can't change output file attributes.");
    return kFileOk;
}

void recordFormat(DecodedFormat format)
{
    const char* type = format == DecodedFormat::lzmaAlone ? "lzma" : "lz";
    std::memset(g_sZipResult.szArchiveType, 0, sizeof g_sZipResult.szArchiveType);
    std::strncpy(g_sZipResult.szArchiveType, type, sizeof g_sZipResult.szArchiveType - 1);
    g_sZipResult.iSplitArchive = 0;
}

std::string ratioLine(const EncodeSizes& sizes)
{
    if (sizes.in == 0 || sizes.out == 0)
        return compressionRatio(sizes.in, sizes.out) + ".";
    return compressionRatio(sizes.in, sizes.out) + ", " + std::to_string(sizes.in) + " in, " +
           std::to_string(sizes.out) + " out.";
}

// `decoding` is set once the file is known to be in the format: a failure from then on is the failure of
// the one item it holds (its data is damaged, or its output cannot be written).
int processNamedFile(LunzipRun& run, const std::string& name, bool& decoding)
{
    const LunzipOptions& o = run.options;
    Reporter& reporter = run.reporter;
    const bool testing = o.mode == Mode::test;
    const bool compressing = o.mode == Mode::compress;
    const bool fromStdin = name.empty() || name == "-";
    if (fromStdin) {
        if (run.stdinUsed)
            return kFileOk;
        run.stdinUsed = true;
    }
    reporter.Pp_set_name(fromStdin ? kStdinName : name);
    if (compressing && !fromStdin && !o.recompress) {
        const std::string_view ending = lzipEnding(name);
        if (!ending.empty()) {
            reporter.tool("Input file '" + name + "' already has '" + std::string(ending) + "' suffix.");
            return kFileEnvironment;
        }
    }

    struct stat in {};
    int fd = STDIN_FILENO;
    if (fromStdin)
        (void)::fstat(fd, &in);  // only for the size; a closed standard input fails at the first read
    else if ((fd = open_instream(name, testing || o.toStdout, reporter, in)) < 0)
        return kFileEnvironment;
    NamedInput named(fromStdin ? -1 : fd);
    g_sZipResult.dwTotalSize.store(S_ISREG(in.st_mode) ? std::uint64_t(in.st_size) : 0, std::memory_order_relaxed);
    g_sZipResult.dwCompletedSize.store(0, std::memory_order_relaxed);

    const bool toStdout = !testing && (o.toStdout || fromStdin);
    if (!compressing && ::isatty(fd)) {
        reporter.tool("I won't read compressed data from a terminal.");
        return kFileEnvironment;
    }
    if (compressing && toStdout && ::isatty(STDOUT_FILENO)) {
        reporter.tool("I won't write compressed data to a terminal.");
        reporter.helpHint();
        return kFileEnvironment;
    }
    OutputFile output;
    std::string outputPath;
    if (!testing && !toStdout && !open_outstream(run, name, output, outputPath))
        return kFileEnvironment;

    StandardOutput standardOutput;
    DataSink* const sink = testing ? nullptr : toStdout ? static_cast<DataSink*>(&standardOutput) : &output;
    InputStream input(fd);
    DecodedFormat format = DecodedFormat::none;
    EncodeSizes sizes;
    int result = 0;
    if (compressing) {
        result = compress(input, EncodeSettings{o.dictionarySize, o.matchLength}, *sink, reporter, sizes);
    } else {
        const DecodeSettings settings{o.trailingError, o.looseTrailing};
        result = decompress(input, settings, sink, reporter, format);
        decoding = format != DecodedFormat::none;
    }
    if (!named.close()) {
        reporter.tool("Error closing input file", errno);
        result = std::max(result, int(kFileEnvironment));
    }
    if (result != kFileOk)
        return outputPath.empty() ? result : cleanup_and_fail(reporter, output, outputPath, result);
    if (!testing && !toStdout) {
        if (const int closed = close_and_set_permissions(run, output, outputPath, in); closed != kFileOk)
            return closed;
    }

    if (compressing) {
        reporter.verboseEnd(1, ratioLine(sizes));
    } else {
        recordFormat(format);
        const bool lzma = format == DecodedFormat::lzmaAlone;
        reporter.verboseEnd(1, std::string(lzma ? "(apparently) " : "") + (testing ? "ok" : "done"));
    }
    return kFileOk;
}

}  // namespace

int processLunzipFile(LunzipRun& run, const std::string& name)
{
    bool decoding = false;
    const int result = processNamedFile(run, name, decoding);
    const std::string& reason = run.reporter.firstMessage();
    if (result == kFileOk || ZipIsNeedCancelProcess() || reason.empty())
        return result;
    // The application tells why, also when the messages were silenced: a damaged file names its one
    // item as the archive lists it, anything else is the command's failure.
    const bool fromStdin = name.empty() || name == "-";
    if (decoding && !fromStdin)
        ZipNoteItemProblem(lunzipOutputName(name), reason);
    else if (ZipCommandErrorText().empty())
        ZipNoteCommandError(reason);
    return result;
}
