#pragma once

#include <cstdint>

// What the window needs to know of the archive job that runs, and the one thing it may ask of it.
// The operations manager implements this; the window polls it from the GUI thread while the worker
// changes the answers, so every call must be safe against the worker (atomics).
class JobMonitor {
public:
    virtual ~JobMonitor() = default;

    // True from the start of a job until its end.
    virtual bool isWork() const = 0;
    // True while the job is one whose stop would lose the user something: quitting asks first. A read
    // the window makes for itself (the preview's) is stopped without a question.
    virtual bool isWorkToAskAbout() const { return isWork(); }
    // The percentage the progress sheet shows while the job runs.
    virtual std::uint32_t completedPercent() const = 0;
    // Asks the running job and the engine to stop; the job ends on its own and hides its sheet.
    // Repeated calls change nothing more.
    virtual void userCancelWork() = 0;
};
