// "h": digests of files through the plug-in's hashers ("-scrc" names them; CRC32 by default, "*" all).

#include "engine/console.h"
#include "engine/engine_commands.h"
#include "engine/engine_error.h"
#include "engine/main_command.h"
#include "engine/open_callback.h"
#include "engine/source_scanner.h"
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

struct Method {
    const HasherInfo* info;
    ComPtr<IHasher> hasher;
    std::vector<Byte> sum;  // digest sum over all files, like the reference command's "for data"
};

// Digests of 8 bytes or less (CRC32, CRC64, XXH64) read as little-endian numbers; longer ones as bytes.
std::string digestText(const Byte* digest, size_t size)
{
    std::string out;
    char hex[3];
    for (size_t i = 0; i < size; ++i) {
        const size_t at = size <= 8 ? size - 1 - i : i;
        std::snprintf(hex, sizeof hex, "%02X", digest[at]);
        out += hex;
    }
    return out;
}

void addDigest(std::vector<Byte>& sum, const Byte* digest, size_t size)
{
    // Little-endian addition, so that sums of numeric digests stay numbers.
    unsigned carry = 0;
    for (size_t i = 0; i < size; ++i) {
        carry += static_cast<unsigned>(sum[i]) + digest[i];
        sum[i] = static_cast<Byte>(carry);
        carry >>= 8;
    }
}

std::vector<Method> chooseMethods(const CommandContext& context)
{
    const PluginRegistry& registry = context.registry;
    std::vector<std::string> names = context.options.hashMethods;
    if (names.empty())
        names.push_back("CRC32");
    std::vector<Method> methods;
    for (const std::string& name : names) {
        if (name == "*") {
            for (const HasherInfo& info : registry.hashers())
                methods.push_back({&info, {}, {}});
            continue;
        }
        const int index = registry.findHasher(name);
        if (index < 0)
            throw CommandLineError{"Unsupported hash method: " + name};
        methods.push_back({&registry.hashers()[static_cast<size_t>(index)], {}, {}});
    }
    for (Method& method : methods) {
        const int index = static_cast<int>(method.info - registry.hashers().data());
        throwIfFailed(registry.createHasher(index, method.hasher));
        method.sum.assign(method.info->digestSize, 0);
    }
    return methods;
}

}  // namespace

int runHashCommand(CommandContext& context)
{
    const CommandOptions& options = context.options;
    std::vector<Method> methods = chooseMethods(context);

    SourceScanner scanner([](uint64_t bytes) {
        g_sZipResult.dwCompletedSize.store(bytes, std::memory_order_relaxed);
        return CheckBreak2() == S_OK;
    });
    if (!scanner.scan(sourceNames(options), options.excludes, options.recursion))
        throw SystemError{E_ABORT};
    std::vector<std::string> warnings = scanner.warnings();
    g_sZipResult.dwTotalSize.store(scanner.totalBytes(), std::memory_order_relaxed);
    g_sZipResult.dwCompletedSize.store(0, std::memory_order_relaxed);

    std::vector<char> buffer(kReadBlock);
    std::vector<Byte> digest;
    uint64_t done = 0, files = 0, folders = 0;
    bool readError = false;
    for (const SourceItem& item : scanner.items()) {
        if (item.isDir()) {
            ++folders;
            continue;
        }
        if (item.isLink())
            continue;
        UniqueFd fd(::open(item.diskPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        if (!fd) {
            warnings.push_back(item.diskPath + " : " + std::strerror(errno));
            continue;
        }
        for (Method& m : methods)
            m.hasher->Init();
        uint64_t size = 0;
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
            for (Method& m : methods)
                m.hasher->Update(buffer.data(), static_cast<UInt32>(n));
            size += static_cast<uint64_t>(n);
            done += static_cast<uint64_t>(n);
            g_sZipResult.dwCompletedSize.store(done, std::memory_order_relaxed);
        }
        ++files;
        for (Method& m : methods) {
            digest.assign(m.info->digestSize, 0);
            m.hasher->Final(digest.data());
            addDigest(m.sum, digest.data(), digest.size());
            g_StdStream << digestText(digest.data(), digest.size()) << "  ";
        }
        char sizeText[32];
        std::snprintf(sizeText, sizeof sizeText, "%13llu", static_cast<unsigned long long>(size));
        g_StdStream << sizeText << "  " << item.archivePath << '\n';
    }

    g_StdStream << '\n';
    if (folders)
        g_StdStream << "Folders: " << folders << '\n';
    g_StdStream << "Files: " << files << "\nSize: " << done << '\n';
    for (const Method& m : methods)
        g_StdStream << m.info->name << "  for data:   " << digestText(m.sum.data(), m.sum.size()) << '\n';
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
