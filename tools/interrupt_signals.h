#pragma once

// Ctrl-C, kill and a closed terminal for the command-line tools: SIGINT, SIGTERM and SIGHUP set the
// engine's cancel flag, so that the command stops at its next check and removes its own partial files
// (an item half written, a replacement under a hidden name, an archive not yet renamed into place, a
// decoded file not yet complete) exactly as a cancel from the application does. A second signal ends the
// process at once, as it would without the handler.

#include "engine/zip_engine.h"

#include <csignal>
#include <cstring>
#include <unistd.h>

namespace brambole::tools {

inline volatile std::sig_atomic_t g_caughtSignal = 0;
inline const char* g_caughtLine = nullptr;
inline size_t g_caughtLineSize = 0;
inline bool (*g_caughtLineWanted)() = nullptr;

extern "C" inline void signal_handler(int signalNumber)
{
    g_caughtSignal = signalNumber;
    // One write(2) of a text fixed beforehand, and a lock-free atomic store: both safe in a signal
    // handler. The line is written here, as the signal arrives, so that it comes before what the
    // command prints while it stops (the removal of its partial output).
    if (g_caughtLine && (!g_caughtLineWanted || g_caughtLineWanted())) {
        const ssize_t written = ::write(STDERR_FILENO, g_caughtLine, g_caughtLineSize);
        (void)written;
    }
    ZipSetCancelProcess();
}

// caughtLine: a line for standard error when a signal is caught (none when null); it must outlive
// the process's handling of signals. lineWanted (when given) is asked, in the handler, whether the line
// is wanted at that moment; it must be safe to call there.
inline void set_signals(const char* caughtLine = nullptr, bool (*lineWanted)() = nullptr)
{
    static_assert(std::atomic<bool>::is_always_lock_free);
    g_caughtLine = caughtLine;
    g_caughtLineSize = caughtLine ? std::strlen(caughtLine) : 0;
    g_caughtLineWanted = lineWanted;
    struct sigaction action {};
    action.sa_handler = signal_handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signalNumber, &action, nullptr);
}

// Whether a signal stopped the command (the engine clears the cancel flag when a command starts, so
// one caught before that has been seen only here).
inline bool interruptedBySignal()
{
    return g_caughtSignal != 0;
}

}  // namespace brambole::tools
