#include "services/dispatch.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

std::atomic<bool> g_bQuitting{false};

// The waiters of mainTaskSync sleep on this; setting the quit flag wakes them all.
std::mutex g_waitMutex;
std::condition_variable g_waitCondition;

void watchForQuit(QCoreApplication* app)
{
    // One connection per application object; the flag is per process.
    static std::atomic<QCoreApplication*> watched{nullptr};
    if (watched.exchange(app) == app)
        return;
    QObject::connect(app, &QCoreApplication::aboutToQuit, [] { setApplicationQuitting(true); });
}

bool onGuiThread(QCoreApplication* app)
{
    return QThread::currentThread() == app->thread();
}

}  // namespace

QThreadPool* workerPool()
{
    static std::mutex made;
    static QPointer<QThreadPool> pool;
    std::lock_guard lock(made);
    // A child of the application object: its destruction waits for the running tasks, as it does for
    // the global pool's.
    if (!pool)
        pool = new QThreadPool(QCoreApplication::instance());
    return pool;
}

void backgroundTask(std::function<void()> task)
{
    workerPool()->start(std::move(task));
}

void mainTaskAsync(std::function<void()> task)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;  // no GUI thread to run it: the process is ending
    QMetaObject::invokeMethod(app, std::move(task), Qt::QueuedConnection);
}

bool mainTaskSync(const std::function<void()>& task)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app && onGuiThread(app)) {
        task();
        return true;
    }
    if (!app || isApplicationQuitting())
        return false;
    watchForQuit(app);

    enum class State { waiting, running, done, abandoned };
    struct Call {
        State state = State::waiting;
        const std::function<void()>* task = nullptr;
    };
    auto call = std::make_shared<Call>();
    call->task = &task;

    QMetaObject::invokeMethod(
        app,
        [call] {
            {
                std::lock_guard lock(g_waitMutex);
                if (call->state != State::waiting)
                    return;  // the caller gave up; its task may already be gone
                call->state = State::running;
            }
            (*call->task)();
            {
                std::lock_guard lock(g_waitMutex);
                call->state = State::done;
            }
            g_waitCondition.notify_all();
        },
        Qt::QueuedConnection);

    std::unique_lock lock(g_waitMutex);
    g_waitCondition.wait(lock, [&] {
        return call->state == State::done || (call->state == State::waiting && isApplicationQuitting());
    });
    if (call->state == State::done)
        return true;
    call->state = State::abandoned;
    return false;
}

void setApplicationQuitting(bool quitting)
{
    {
        std::lock_guard lock(g_waitMutex);
        g_bQuitting.store(quitting);
    }
    g_waitCondition.notify_all();
}

bool isApplicationQuitting()
{
    return g_bQuitting.load();
}
