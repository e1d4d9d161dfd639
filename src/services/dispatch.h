#pragma once

#include <functional>

// The only ways the application moves work between threads.

class QThreadPool;

// The pool that the application's work off the GUI thread runs on: backgroundTask below, and the item
// views' folder reads, probes and sorts. Never Qt's global pool: Qt's raster painting splits a large
// fill into tasks on that one and the GUI thread waits for them, so a paint would wait behind a folder
// read there. Ends with the application object, after its running tasks.
QThreadPool* workerPool();

// Runs the task later on a worker of workerPool() and returns at once. Tasks may overlap each other
// and the GUI thread; callers that must not overlap guard themselves.
void backgroundTask(std::function<void()> task);

// Runs the task later on the GUI thread, between events, and returns at once. Tasks posted from
// one thread run in the order they were posted, one at a time.
void mainTaskAsync(std::function<void()> task);

// Runs the task on the GUI thread and returns when it has finished; true when it ran.
// On the GUI thread itself the task runs inline. While the application is quitting the task is
// not run and the call returns false at once, so a worker waiting here never blocks a GUI thread
// that is waiting for that worker. A task that has already started is always waited for.
bool mainTaskSync(const std::function<void()>& task);

// Marks the application as quitting (set automatically when the event loop is about to quit;
// the shell sets it before it waits for a running job). Waiting mainTaskSync calls then give up.
void setApplicationQuitting(bool quitting);
bool isApplicationQuitting();
