// "h": digests of files through the plug-in's hashers ("-scrc" names them; CRC32 by default, "*" all).

#include "engine/console.h"
#include "engine/engine_commands.h"
#include "engine/engine_error.h"
#include "engine/hash_bundle.h"
#include "engine/main_command.h"
#include "engine/open_callback.h"
#include "engine/size_text.h"
#include "engine/source_scanner.h"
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

}  // namespace

int runHashCommand(CommandContext& context)
{
    const CommandOptions& options = context.options;
    HashBundle hashes(context.registry, options.hashMethods);

    SourceScanner scanner([](uint64_t bytes) {
        g_sZipResult.dwCompletedSize.store(bytes, std::memory_order_relaxed);
        return CheckBreak2() == S_OK;
    });
    if (!scanner.scan(sourceNames(options), options.excludes, options.recursion, options.caseSensitive))
        throw SystemError{E_ABORT};
    scanner.leaveOutKinds(options.excludeDirItems, options.excludeFileItems);
    applyPathMode(scanner.items(), options.pathMode);
    std::vector<std::string> warnings = scanner.warnings();
    g_sZipResult.dwTotalSize.store(scanner.totalBytes(), std::memory_order_relaxed);
    g_sZipResult.dwCompletedSize.store(0, std::memory_order_relaxed);

    ItemCounts found;
    for (const SourceItem& item : scanner.items())
        found.add(item.isDir(), item.isLink() ? 0 : item.size);
    g_StdStream << "Scanning\n" << countsText(found) << "\n\n";

    // The table: a column per hasher as wide as its digests, the size, the name.
    std::string head, rule, blank;
    for (const auto& [name, width] : hashes.columns()) {
        const std::string separator = head.empty() ? "" : " ";
        head += separator + name + std::string(width > name.size() ? width - name.size() : 0, ' ');
        rule += separator + std::string(width, '-');
        blank += separator + std::string(width, ' ');
    }
    const auto row = [](const std::string& digests, const std::string& size, const std::string& name) {
        char sizeText[32];
        std::snprintf(sizeText, sizeof sizeText, "%13s", size.c_str());
        g_StdStream << digests << ' ' << sizeText << "  " << name << '\n';
    };
    row(head, "Size", "Name");
    row(rule, std::string(13, '-'), std::string(12, '-'));

    std::vector<char> buffer(kReadBlock);
    uint64_t done = 0, files = 0, folders = 0;
    bool readError = false;
    for (const SourceItem& item : scanner.items()) {
        if (item.isDir()) {
            ++folders;
            hashes.initForNewFile();
            hashes.final(true, utf8ToWide(item.archivePath));
            row(blank, "", item.archivePath + "/");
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
                warnings.push_back(item.diskPath + " : " + std::strerror(errno));
                continue;
            }
            for (;;) {
                if (CheckBreak2() != S_OK)
                    throw SystemError{E_ABORT};
                ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0) {
                    g_ErrStream << "ERROR: " << std::strerror(errno) << " : " << item.diskPath << '\n';
                    readError = true;
                    break;
                }
                if (n == 0)
                    break;
                hashes.update(buffer.data(), static_cast<size_t>(n));
                size += static_cast<uint64_t>(n);
                done += static_cast<uint64_t>(n);
                g_sZipResult.dwCompletedSize.store(done, std::memory_order_relaxed);
            }
        }
        ++files;
        hashes.final(false, utf8ToWide(item.archivePath));
        row(hashes.currentText(), std::to_string(size), item.archivePath);
    }
    row(rule, std::string(13, '-'), std::string(12, '-'));
    row(hashes.dataSumsText(), std::to_string(done), "");

    g_StdStream << '\n';
    if (folders)
        g_StdStream << "Folders: " << folders << '\n';
    if (files != 1 || folders != 0)
        g_StdStream << "Files: " << files << '\n';
    g_StdStream << "Size: " << done << "\n\n";
    hashes.printStat(g_StdStream);
    if (warnings.empty() && !readError)
        g_StdStream << "Everything is Ok\n";
    g_StdStream.flush();
    if (!warnings.empty() && !g_ErrStream.silenced()) {
        for (const std::string& w : warnings)
            g_ErrStream << "WARNING: " << w << '\n';
        g_ErrStream.flush();
    }
    g_sZipResult.iWarningCount.store(static_cast<int32_t>(warnings.size()), std::memory_order_relaxed);
    if (readError)
        return kExitError;
    return warnings.empty() ? kExitSuccess : kExitWarning;
}

}  // namespace brambole::engine
