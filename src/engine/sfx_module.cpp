/*
 * Finds the module for "-sfx" and copies its bytes ahead of the archive. findSfxModule only checks
 * that the path can be stat'ed. writeSfxModule then opens it as a regular file, so a missing
 * module and an unreadable one fail at different steps.
 */
#include "engine/sfx_module.h"

#include "engine/engine_error.h"
#include "engine/plugin/file_streams.h"
#include "engine/plugin_registry.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace brambole::engine {

using namespace brambole::plugin;

namespace {

[[noreturn]] void moduleError(const char* what, const std::string& shown, int err)
{
    // The message has three lines: what failed, the path, and the system's text for `err`.
    throw ErrorText{std::string(what) + "\n" + shown + "\n" + std::strerror(err)};
}

}  // namespace

std::string findSfxModule(const std::string& name)
{
    const std::string besidePlugin = PluginRegistry::pluginFolder() + (name.empty() ? kDefaultSfxModule : name);
    if (name.empty() || name.front() == '/') {
        const std::string& path = name.empty() ? besidePlugin : name;
        struct stat st;
        if (::stat(path.c_str(), &st) != 0)
            moduleError("cannot find specified SFX module", path, errno);
        return path;
    }
    struct stat st;
    // For a relative name, a module beside the plug-in is chosen over a file of the same name in
    // the current folder.
    if (::stat(besidePlugin.c_str(), &st) == 0)
        return besidePlugin;
    if (::stat(name.c_str(), &st) != 0)
        moduleError("cannot find specified SFX module", name, errno);
    return name;
}

uint64_t writeSfxModule(const std::string& path, ISequentialOutStream& out)
{
    // A regular file only: a FIFO or a device named as the module would be read without end.
    int err = 0;
    ComPtr<InFileStream> module = InFileStream::openRegular(path, err);
    if (!module)
        moduleError("cannot open SFX module", path, err);
    std::vector<char> buffer(1 << 16);
    uint64_t total = 0;
    for (;;) {
        UInt32 got = 0;
        const HRESULT status = module->Read(buffer.data(), static_cast<UInt32>(buffer.size()), &got);
        // The low 16 bits of a failing status are taken as the system error number, with EIO used
        // when they are zero.
        if (status != S_OK)
            moduleError("cannot open SFX module", path, (status & 0xFFFF) ? (status & 0xFFFF) : EIO);
        if (got == 0)
            return total;
        UInt32 put = 0;
        // Write may take fewer bytes than offered, so the rest is offered again. A write that
        // takes none throws instead of looping forever.
        for (UInt32 done = 0; done < got; done += put) {
            throwIfFailed(out.Write(buffer.data() + done, got - done, &put));
            if (put == 0)
                throw SystemError{E_FAIL};
        }
        total += got;
    }
}

}  // namespace brambole::engine
