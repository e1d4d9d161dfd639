// "h": digests of files through the plug-in's hashers ("-scrc" names them; CRC32 by default, "*" all).

#include "engine/console.h"
#include "engine/engine_commands.h"
#include "engine/engine_error.h"
#include "engine/hash_bundle.h"
#include "engine/main_command.h"
#include "engine/open_callback.h"
#include "engine/source_scanner.h"
#include "engine/stdin_source.h"
#include "engine/text_convert.h"
#include "engine/unique_fd.h"
#include "engine/zip_engine.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace brambole::engine {

namespace {

constexpr size_t kReadBlock = 1 << 20;
constexpr char kStandardInputRowName[] = "[Content]";

// Why a source was left out, as the front end words it in its warnings.
std::string reasonText(int error)
{
    return error ? systemErrorText(error) : "not a regular file";
}

// A source that could not be scanned or opened, told as it happens: the reason, then the path.
void warnNow(const ScanWarning& warning)
{
    if (g_ErrStream.silenced())
        return;
    g_StdStream.flush();
    g_ErrStream << "\nWARNING: " << reasonText(warning.error) << '\n' << warning.path << "\n\n";
    g_ErrStream.flush();
}

// The closing list of the sources that were left out, on the output stream, or on the error stream when
// the output is silenced.
void listWarnings(const std::vector<ScanWarning>& warnings, std::string_view title, const std::string& count)
{
    if (warnings.empty())
        return;
    ConsoleStream& out = g_StdStream.silenced() ? g_ErrStream : g_StdStream;
    if (out.silenced())
        return;
    out << '\n' << title << ":\n\n";
    for (const ScanWarning& warning : warnings)
        out << warning.path << " : " << reasonText(warning.error) << '\n';
    out << "----------------\n" << count << '\n';
    out.flush();
}

// Reads `fd` to its end through the hashers, counting the bytes done from `done` on; the size read.
uint64_t hashStream(int fd, HashBundle& hashes, std::vector<char>& buffer, uint64_t& done)
{
    uint64_t size = 0;
    for (;;) {
        if (CheckBreak2() != S_OK)
            throw SystemError{E_ABORT};
        ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        // A file that fails while it is read has no digest: the command stops, as the front end's
        // does, rather than print one for part of the data.
        if (n < 0)
            throw SystemError{hresultFromErrno(errno)};
        if (n == 0)
            return size;
        hashes.update(buffer.data(), static_cast<size_t>(n));
        size += static_cast<uint64_t>(n);
        done += static_cast<uint64_t>(n);
        g_sZipResult.dwCompletedSize.store(done, std::memory_order_relaxed);
    }
}

void printRow(const std::string& digests, const std::string& size, const std::string& name)
{
    char sizeText[32];
    std::snprintf(sizeText, sizeof sizeText, "%13s", size.c_str());
    g_StdStream << digests << ' ' << sizeText << "  " << name << '\n';
}

// "-si": the data of standard input is the one item, whatever names the command line gives, in a row
// named as the front end names it.
int hashStandardInput(HashBundle& hashes)
{
    const SourceItem source = standardInputSource(kStandardInputRowName);
    if (!source.sizeUnknown)
        g_sZipResult.dwTotalSize.store(source.size, std::memory_order_relaxed);
    std::vector<char> buffer(kReadBlock);
    uint64_t done = 0;
    hashes.initForNewFile();
    const uint64_t size = hashStream(STDIN_FILENO, hashes, buffer, done);
    hashes.final(false, utf8ToWide(source.archivePath));
    printRow(hashes.currentText(), std::to_string(size), source.archivePath);
    g_StdStream.flush();
    return kExitSuccess;
}

}  // namespace

// The console headers are off: a row per item and nothing around the rows (no scan summary, no table
// head or rules, no sums or totals), only the warnings of sources left out. Each row holds the item's
// digests, its size and its name; a folder's digests and size are blank.
int runHashCommand(CommandContext& context)
{
    const CommandOptions& options = context.options;
    HashBundle hashes(context.registry, options.hashMethods);
    if (options.stdInMode)
        return hashStandardInput(hashes);

    SourceScanner scanner([](uint64_t bytes) {
        g_sZipResult.dwCompletedSize.store(bytes, std::memory_order_relaxed);
        return CheckBreak2() == S_OK;
    });
    if (!scanner.scan(sourceNames(options), options.excludes, options.recursion, options.caseSensitive))
        throw SystemError{E_ABORT};
    scanner.leaveOutKinds(options.excludeDirItems, options.excludeFileItems);
    applyPathMode(scanner.items(), options.pathMode);
    for (const ScanWarning& warning : scanner.problems())
        warnNow(warning);
    g_sZipResult.dwTotalSize.store(scanner.totalBytes(), std::memory_order_relaxed);
    g_sZipResult.dwCompletedSize.store(0, std::memory_order_relaxed);

    std::string blank;
    for (const auto& [name, width] : hashes.columns())
        blank += std::string(blank.empty() ? width : width + 1, ' ');

    std::vector<char> buffer(kReadBlock);
    std::vector<ScanWarning> unopened;
    uint64_t done = 0;
    for (const SourceItem& item : scanner.items()) {
        // A folder has no digest of its own, and "h" prints no sum its name would go into.
        if (item.isDir()) {
            printRow(blank, "", item.archivePath + "/");
            continue;
        }
        hashes.initForNewFile();
        uint64_t size = 0;
        if (item.isLink()) {
            // A link's data is its target, as the archive would store it.
            hashes.update(item.linkTarget.data(), item.linkTarget.size());
            size = item.linkTarget.size();
            done += size;
        } else {
            UniqueFd fd(::open(item.diskPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
            if (!fd) {
                unopened.push_back(ScanWarning{item.diskPath, errno});
                warnNow(unopened.back());
                continue;
            }
            size = hashStream(fd.get(), hashes, buffer, done);
        }
        hashes.final(false, utf8ToWide(item.archivePath));
        printRow(hashes.currentText(), std::to_string(size), item.archivePath);
    }
    g_StdStream.flush();

    const auto& scanWarnings = scanner.problems();
    listWarnings(scanWarnings, "Scan WARNINGS for files and folders",
                 "Scan WARNINGS: " + std::to_string(scanWarnings.size()));
    listWarnings(unopened, "WARNINGS for files",
                 "WARNING: Cannot open " + std::to_string(unopened.size()) + (unopened.size() == 1 ? " file" : " files"));
    const size_t left = scanWarnings.size() + unopened.size();
    g_sZipResult.iWarningCount.store(static_cast<int32_t>(left), std::memory_order_relaxed);
    return left ? kExitWarning : kExitSuccess;
}

}  // namespace brambole::engine
