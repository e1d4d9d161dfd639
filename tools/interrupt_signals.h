#pragma once

// Ctrl-C, kill and a closed terminal for the command-line tools: SIGINT, SIGTERM and SIGHUP set the
// engine's cancel flag, so that the command stops at its next check and removes its own partial files
// (an item half written, a replacement under a hidden name, an archive not yet renamed into place, a
// decoded file not yet complete) exactly as a cancel from the application does. A second signal ends the
// process at once, as it would without the handler.

#include "engine/zip_engine.h"

#include <csignal>

namespace brambole::tools {

inline volatile std::sig_atomic_t g_caughtSignal = 0;

extern "C" inline void signal_handler(int signalNumber)
{
    g_caughtSignal = signalNumber;
    // A lock-free atomic store: safe in a signal handler.
    ZipSetCancelProcess();
}

inline void set_signals()
{
    static_assert(std::atomic<bool>::is_always_lock_free);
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
