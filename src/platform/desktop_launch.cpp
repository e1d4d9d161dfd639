/*
 * Starts programs detached for the desktop and reports their failures. startQuietly spawns the
 * program, then, on the application's thread, either tells the failure at once or hands the
 * process to watchUntilEnded. That polls the process until it is reaped, then tells any failure
 * and calls `ended`. Failures reach the window through the one teller set by
 * setDesktopFailureTeller.
 */
#include "platform/desktop_launch.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace platform {
namespace {

DesktopFailureTeller g_teller;

// Polled rather than told by SIGCHLD, which Qt's own process handling takes.
constexpr int kReapIntervalMs = 100;

void watchUntilEnded(pid_t pid, const QString& failure, DesktopAct act, const std::function<void()>& ended)
{
    // The timer is parented to the application, outlives this call, and deletes itself once the
    // process is reaped.
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(kReapIntervalMs);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, pid, failure, act, ended] {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        // A result of 0 means the program still runs, and an interrupted wait retries at the next
        // tick. Any other error ends the watch as a failure, since done is not pid.
        if (done == 0 || (done < 0 && errno == EINTR))
            return;
        timer->stop();
        timer->deleteLater();
        // Only a normal exit with status 0 is success; an exit of 1 or a death by signal tells the
        // failure.
        if (!failure.isEmpty() && !(done == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0))
            tellDesktopFailure(failure, act);
        if (ended)
            ended();
    });
    timer->start();
}

}  // namespace

bool startQuietly(const QString& program, const QStringList& arguments, const QString& failure, DesktopAct act,
                  std::function<void()> ended)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    // When a name is not found on PATH, nothing is spawned and the start is reported as failed.
    const QString path = program.contains(u'/') ? program : QStandardPaths::findExecutable(program);
    pid_t pid = 0;
    bool started = false;
    if (!path.isEmpty()) {
        // `words` owns the bytes that argv points into, so it must live until posix_spawn returns.
        std::vector<QByteArray> words{QFile::encodeName(path)};
        for (const QString& argument : arguments)
            words.push_back(QFile::encodeName(argument));
        std::vector<char*> argv;
        for (QByteArray& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Input reads /dev/null, output writes it, and standard error is made a copy of output.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        // Its own session: no terminal, and an interrupt typed there is not its to take. Signals as a
        // program starting afresh has them, not as this one set them.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none;
        sigset_t all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        started = ::posix_spawn(&pid, argv.front(), &actions, &attributes, argv.data(), environ) == 0;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    // Told and watched on the GUI thread, whichever thread started the program.
    QMetaObject::invokeMethod(app, [started, pid, failure, act, ended = std::move(ended)] {
        if (started) {
            watchUntilEnded(pid, failure, act, ended);
            return;
        }
        if (!failure.isEmpty())
            tellDesktopFailure(failure, act);
        if (ended)
            ended();
    });
    return started;
}

void tellDesktopFailure(const QString& sentence, DesktopAct act)
{
    // With no teller installed, the sentence is dropped.
    if (g_teller)
        g_teller(sentence, act);
}

void setDesktopFailureTeller(DesktopFailureTeller teller)
{
    g_teller = std::move(teller);
}

}  // namespace platform
