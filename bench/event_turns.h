#pragma once

// Turning the GUI thread's event loop in a benchmark as the application turns it.

#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace bench {

// Turns the event loop until `done` answers true (asked every millisecond) or `limitMs` have passed, and
// sleeps between events as the application's own loop does. QApplication::processEvents with a time
// limit never sleeps: a loop of those keeps the GUI thread busy all the time, and on a loaded machine
// the scheduler holds a thread that never sleeps back for long stretches, which would be counted as
// stalls of the panes.
inline bool turnUntil(const std::function<bool()>& done, int limitMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    poll.start();
    loop.exec();
    return done();
}

}  // namespace bench
