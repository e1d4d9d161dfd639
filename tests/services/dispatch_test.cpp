#include "services/dispatch.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

// The waits below only guard against a hang; nothing here measures time.
constexpr int kHangGuardMs = 30000;

TEST(Dispatch, MainTasksRunInSubmissionOrderOnTheGuiThread)
{
    std::vector<int> order;
    std::atomic<bool> overlap{false};
    std::atomic<int> running{0};
    std::atomic<bool> offThread{false};
    constexpr int kTasks = 200;
    std::thread poster([&] {
        for (int i = 0; i < kTasks; ++i) {
            mainTaskAsync([&, i] {
                if (running.fetch_add(1) != 0)
                    overlap = true;
                if (QThread::currentThread() != qApp->thread())
                    offThread = true;
                order.push_back(i);
                running.fetch_sub(1);
            });
        }
    });
    poster.join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return order.size() == kTasks; }, kHangGuardMs));
    for (int i = 0; i < kTasks; ++i)
        ASSERT_EQ(order[size_t(i)], i);
    EXPECT_FALSE(overlap);
    EXPECT_FALSE(offThread);
}

TEST(Dispatch, AsyncHelpersReturnBeforeTheirTaskRuns)
{
    bool ran = false;
    mainTaskAsync([&] { ran = true; });
    EXPECT_FALSE(ran);  // this thread has not returned to the event loop yet
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran; }, kHangGuardMs));
}

TEST(Dispatch, BackgroundWorkHopsBackToTheGuiThread)
{
    std::atomic<QThread*> workerThread{nullptr};
    QThread* mainHopThread = nullptr;
    bool hopped = false;
    backgroundTask([&] {
        workerThread = QThread::currentThread();
        mainTaskAsync([&] {
            mainHopThread = QThread::currentThread();
            hopped = true;
        });
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return hopped; }, kHangGuardMs));
    EXPECT_NE(workerThread.load(), qApp->thread());
    EXPECT_EQ(mainHopThread, qApp->thread());
}

TEST(Dispatch, SyncFromAWorkerWaitsForTheTaskAndSeesItsEffects)
{
    std::atomic<bool> returned{false};
    int value = 0;  // written on the GUI thread, read by the worker after the call
    int seen = -1;
    bool ran = false;
    QThread* taskThread = nullptr;
    backgroundTask([&] {
        ran = mainTaskSync([&] {
            taskThread = QThread::currentThread();
            value = 42;
        });
        seen = value;
        returned = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return returned.load(); }, kHangGuardMs));
    EXPECT_TRUE(ran);
    EXPECT_EQ(seen, 42);
    EXPECT_EQ(taskThread, qApp->thread());
}

TEST(Dispatch, SyncJoinsTheQueueBehindEarlierTasks)
{
    std::vector<int> order;
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        mainTaskAsync([&] { order.push_back(1); });
        mainTaskSync([&] { order.push_back(2); });
        returned = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return returned.load(); }, kHangGuardMs));
    worker.join();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(Dispatch, SyncOnTheGuiThreadRunsInline)
{
    bool ran = false;
    EXPECT_TRUE(mainTaskSync([&] { ran = true; }));
    EXPECT_TRUE(ran);
}

// The GUI thread waits for a worker (as quitting with a job running does) while that worker
// asks the GUI thread for something: once the application is quitting the worker must give up.
TEST(Dispatch, SyncGivesUpWhileTheApplicationQuits)
{
    std::atomic<bool> taskRan{false};
    bool result = true;
    // Repeated so that the flag is set both before and while the worker waits.
    for (int i = 0; i < 20; ++i) {
        std::thread worker([&] { result = mainTaskSync([&] { taskRan = true; }); });
        setApplicationQuitting(true);
        worker.join();  // the GUI thread is blocked here and serves no events
        EXPECT_FALSE(result);
        setApplicationQuitting(false);
    }
    EXPECT_FALSE(taskRan);
    setApplicationQuitting(true);

    // Already quitting: a new call returns at once.
    std::thread late([&] { result = mainTaskSync([&] { taskRan = true; }); });
    late.join();
    EXPECT_FALSE(result);
    setApplicationQuitting(false);

    // The abandoned task never runs later either.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(taskRan);
}
