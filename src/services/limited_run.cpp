/*
 * Runs the program with all three standard streams on the null device and in a new process group
 * of its own. It then polls every 100 ms until the program ends, the cancel flag is seen or the
 * time limit passes. In the last two cases it kills the whole group. The start may itself take up
 * to the time limit, and the clock for the run starts only once the program is running.
 */
#include "services/limited_run.h"

#include <QElapsedTimer>
#include <QProcess>

#include <csignal>

#include <unistd.h>

namespace {

// The negative pid signals every process in the group, whose id is the child's pid because the
// child called setpgid(0, 0). The wait of up to 2 s then collects the child.
void stopGroup(QProcess& process)
{
    const qint64 pid = process.processId();
    if (pid > 0)
        ::kill(-pid_t(pid), SIGKILL);
    process.kill();
    process.waitForFinished(2000);
}

}  // namespace

LimitedRunEnd runWithTimeLimit(const QString& program, const QStringList& arguments, int timeLimitMs,
                               const std::atomic_bool* cancel)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // Runs in the child before the program is loaded, making the child leader of a new group;
    // stopGroup depends on that group id.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    process.start(QIODevice::NotOpen);
    if (!process.waitForStarted(timeLimitMs))
        return LimitedRunEnd::notStarted;
    QElapsedTimer clock;
    clock.start();
    while (!process.waitForFinished(100)) {
        // waitForFinished also returns false once the process has already ended, so this check
        // ends the loop instead of polling for ever.
        if (process.state() == QProcess::NotRunning)
            break;
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            stopGroup(process);
            return LimitedRunEnd::cancelled;
        }
        // Checked only between polls: a limit of 5000 ms stops the group at the first poll past
        // 5000 ms, up to about 100 ms late.
        if (clock.elapsed() > timeLimitMs) {
            stopGroup(process);
            return LimitedRunEnd::timedOut;
        }
    }
    // A program killed by a signal ends with CrashExit, so it counts as failed whatever its exit
    // code.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 ? LimitedRunEnd::finished
                                                                                    : LimitedRunEnd::failed;
}
