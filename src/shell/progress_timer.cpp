/*
 * Drives the progress sheet from a job monitor: a repeating timer calls timerHandle, which passes
 * a pressed Cancel or the job's percentage on.
 */
#include "shell/progress_timer.h"

#include "platform/progress_sheet.h"
#include "shell/job_monitor.h"

#include <QTimer>

ProgressTimer::ProgressTimer(JobMonitor* monitor, QObject* parent)
    : QObject(parent), m_monitor(monitor), m_timer(new QTimer(this))
{
    m_timer->setInterval(kIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &ProgressTimer::timerHandle);
}

void ProgressTimer::start()
{
    m_timer->start();
    // One tick now, so the sheet gets a value without waiting a full interval.
    timerHandle();
}

void ProgressTimer::timerHandle()
{
    // No monitor, or no job running, means nothing to report.
    if (!m_monitor || !m_monitor->isWork())
        return;
    if (globalIsUserCancelProgressBar())
        m_monitor->userCancelWork();
    else
        globalUpgradeProgressBar(m_monitor->completedPercent());
}
