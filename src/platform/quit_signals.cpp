/*
 * Turns SIGTERM, SIGINT and SIGHUP into the Qt signal `received`: the constructor makes a
 * non-blocking socket pair, watches its read end with a notifier and installs the handler, which
 * writes each signal's number as one byte. readSignal drains the pair on the GUI thread. The
 * destructor restores the defaults before closing the pair.
 */
#include "platform/quit_signals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {
namespace {

// [0] is read by the GUI thread, [1] written by the handler.
int g_pipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

void onSignal(int signalNumber)
{
    // The write may change errno, so it is saved and restored for the code the signal interrupted.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // A full socket means a quit is already on its way; the byte may then be dropped.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

void setHandler(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls that the signal interrupts resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (int signalNumber : kSignals)
        ::sigaction(signalNumber, &action, nullptr);
}

}  // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent)
{
    // A second instance, or a failed socketpair, installs nothing and leaves isInstalled false.
    if (g_pipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0)
        return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::readSignal);
    setHandler(&onSignal);
}

QuitSignals::~QuitSignals()
{
    if (!m_notifier)
        return;
    // Defaults come back before the pair closes, so the handler never writes to a closed or reused
    // descriptor.
    setHandler(SIG_DFL);
    delete m_notifier;
    m_notifier = nullptr;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void QuitSignals::readSignal()
{
    unsigned char byte = 0;
    // The read end is non-blocking: the loop stops once the pair is empty, emitting every queued
    // signal in order.
    while (::read(g_pipe[0], &byte, 1) == 1)
        emit received(int(byte));
}

}  // namespace platform
