#pragma once

// Runs a helper program that writes its result into a file (a thumbnailer, an interpreter drawing a
// page): no input, its output and messages discarded, in a process group of its own so that stopping
// it stops whatever it started too. Blocks: call it on a worker.

#include <QString>
#include <QStringList>

#include <atomic>

enum class LimitedRunEnd {
    finished,    // ended by itself with status 0
    failed,      // ended by itself otherwise, or was killed by a signal
    notStarted,  // the program could not be started
    timedOut,    // stopped at the time limit
    cancelled,   // stopped because `cancel` was set
};

// Waits at most `timeLimitMs` for it to end; a set `cancel` (looked at every 100 ms) stops it sooner.
LimitedRunEnd runWithTimeLimit(const QString& program, const QStringList& arguments, int timeLimitMs,
                               const std::atomic_bool* cancel = nullptr);
