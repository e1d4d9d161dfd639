/*
 * Holds the process-wide state behind the engine's C interface. ZipExecuteCommand resets
 * everything through ZipBeginCommand, runs mainCommand, and maps its exit code into a
 * ZipResultCode stored in g_sZipResult.iResult. Item problems, the command error, warnings and
 * opened files sit behind one mutex, because plug-in worker threads report them. The getters
 * return copies taken under that lock. Cancel and write checks call their optional hook first and
 * then read the atomic cancel flag.
 */
#include "engine/zip_engine.h"

#include "engine/entry_names.h"
#include "engine/main_command.h"
#include "engine/open_callback.h"
#include "engine/plugin/volume_streams.h"

#include <mutex>

std::atomic<bool> g_bCancelZipProcess{false};
ZipResult g_sZipResult;
std::atomic<ZipListArchiveCallback> g_pZipListArchiveCallback{nullptr};
std::atomic<ZipGetPasswordCallback> g_pZipGetPasswordCallback{nullptr};
std::atomic<ZipReadPasswordCallback> g_pZipReadPasswordCallback{nullptr};
std::atomic<ZipReadPasswordCallback> g_pZipAskMissingPasswordCallback{nullptr};
std::atomic<ZipConvertStringCallback> g_pZipConvertStringCallback{nullptr};
std::atomic<ZipAutoConvertStringCallback> g_pZipAutoConvertStringCallback{nullptr};
std::atomic<ZipAutoConvertArchiveCallback> g_pZipAutoConvertArchiveCallback{nullptr};
std::atomic<ZipCancelCheckCallback> g_pZipCancelCheckCallback{nullptr};
std::atomic<ZipOutputWriteCallback> g_pZipOutputWriteCallback{nullptr};

namespace {

// Guards g_problems, g_commandError, g_warnings and g_opened together.
std::mutex g_problemsMutex;
ZipItemProblems g_problems;
std::string g_commandError;
std::vector<std::string> g_warnings;
ZipOpenedFiles g_opened;

}  // namespace

void ZipNoteItemProblem(std::string_view name, std::string_view reason, bool leftOut)
{
    std::lock_guard lock(g_problemsMutex);
    ++g_problems.total;
    // total counts every problem while the list stops at kZipItemProblemLimit: the 301st problem
    // raises total to 301 but leaves 300 entries.
    if (g_problems.items.size() < kZipItemProblemLimit)
        g_problems.items.push_back({std::string(name), std::string(reason), leftOut});
}

ZipItemProblems ZipCommandItemProblems()
{
    std::lock_guard lock(g_problemsMutex);
    // Returns a copy, so the caller gets a consistent snapshot while workers keep adding.
    return g_problems;
}

std::string ZipCommandErrorText()
{
    std::lock_guard lock(g_problemsMutex);
    return g_commandError;
}

void ZipNoteCommandError(std::string_view text)
{
    std::lock_guard lock(g_problemsMutex);
    // A later error replaces an earlier one, so the last report wins.
    g_commandError.assign(text);
}

void ZipNoteCommandWarning(std::string_view text)
{
    std::lock_guard lock(g_problemsMutex);
    // Warnings past the limit are dropped, and no count of them is kept.
    if (g_warnings.size() < kZipItemProblemLimit)
        g_warnings.emplace_back(text);
}

std::vector<std::string> ZipCommandWarnings()
{
    std::lock_guard lock(g_problemsMutex);
    return g_warnings;
}

void ZipNoteOpenedFiles(ZipOpenedFiles files)
{
    std::lock_guard lock(g_problemsMutex);
    g_opened = std::move(files);
}

ZipOpenedFiles ZipCommandOpenedFiles()
{
    std::lock_guard lock(g_problemsMutex);
    return g_opened;
}

ZipVolumeFailure ZipCommandVolumeFailure()
{
    brambole::plugin::VolumeFailure failure = brambole::plugin::volumeFailure();
    // The volume failure is held by the plug-in layer, outside this file's mutex.
    return {std::move(failure.path), std::move(failure.reason)};
}

void ZipBeginCommand()
{
    g_bCancelZipProcess.store(false, std::memory_order_relaxed);
    g_sZipResult.iResult.store(0, std::memory_order_relaxed);
    // Zeroing every byte leaves the type text empty and terminated.
    for (char& c : g_sZipResult.szArchiveType)
        c = 0;
    g_sZipResult.iSplitArchive = 0;
    g_sZipResult.iVolumeNum = 0;
    g_sZipResult.dwCompletedSize.store(0, std::memory_order_relaxed);
    g_sZipResult.dwTotalSize.store(0, std::memory_order_relaxed);
    g_sZipResult.iWarningCount.store(0, std::memory_order_relaxed);
    {
        std::lock_guard lock(g_problemsMutex);
        g_problems = {};
        g_commandError.clear();
        g_warnings.clear();
        g_opened = {};
    }
    // Forgets archive names, the hook password and the volume failure, so nothing from the
    // previous command carries over.
    brambole::engine::forgetAllArchiveNames();
    brambole::engine::forgetHookPassword();
    brambole::plugin::forgetVolumeFailure();
}

extern "C" {

int32_t ZipExecuteCommand(int32_t argc, char** argv)
{
    ZipBeginCommand();
    const int exitCode = brambole::engine::mainCommand(argc, argv);
    brambole::engine::forgetAllArchiveNames();
    if (exitCode == 0) {
        // A password failure recorded by a callback does not outlive a command that succeeded.
        g_sZipResult.iResult.store(ZIP_RESULT_SUCCESS, std::memory_order_relaxed);
        return ZIP_RESULT_SUCCESS;
    }
    // A code already stored, such as 10 recorded by a password callback, wins over the exit-code
    // mapping: a break after a password failure returns 10, not 1.
    const int32_t recorded = g_sZipResult.iResult.load(std::memory_order_relaxed);
    if (recorded != 0)
        return recorded;
    // kExitBreak maps to 1, kExitMemory to 8, and every other nonzero exit code to 12.
    int32_t code = ZIP_RESULT_FAILED;
    if (exitCode == brambole::engine::kExitBreak)
        code = ZIP_RESULT_CANCELLED;
    else if (exitCode == brambole::engine::kExitMemory)
        code = ZIP_RESULT_OUT_OF_MEMORY;
    g_sZipResult.iResult.store(code, std::memory_order_relaxed);
    return code;
}

void ZipSetCancelProcess(void)
{
    g_bCancelZipProcess.store(true, std::memory_order_relaxed);
}

int32_t ZipIsNeedCancelProcess(void)
{
    // The hook runs before the flag is read, so a hook that calls ZipSetCancelProcess stops the
    // command at this very check.
    if (const ZipCancelCheckCallback hook = g_pZipCancelCheckCallback.load())
        hook();
    return g_bCancelZipProcess.load(std::memory_order_relaxed) ? 1 : 0;
}

int32_t ZipIsWriteRefused(uint64_t size)
{
    const ZipOutputWriteCallback hook = g_pZipOutputWriteCallback.load();
    // With no hook installed this returns 0, even when the cancel flag is already set.
    if (!hook)
        return 0;
    hook(size);
    return g_bCancelZipProcess.load(std::memory_order_relaxed) ? 1 : 0;
}

int32_t Test7Zip(void)
{
    return 1;
}

}  // extern "C"
