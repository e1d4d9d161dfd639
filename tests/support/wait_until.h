#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

namespace brambole::test {

// How long a test waits for what the X server and a window manager do with a window: map it, frame it,
// give it the keyboard, bring it a key. Each is quick on an idle desktop, but a loaded machine (builds
// in parallel, busy loops beside the test) holds every step back by seconds. A wait ends as soon as its
// condition holds, so the bound costs time only when something is wrong.
inline constexpr int kWindowWaitMs = 30000;

// Runs the event loop until the condition holds; false when it still does not after timeoutMs.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

}  // namespace brambole::test
