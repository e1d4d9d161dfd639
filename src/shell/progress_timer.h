#pragma once

#include <QObject>

class JobMonitor;
class QTimer;

// Once a second, while a job runs: forwards a Cancel pressed in the progress sheet to the job, or else
// feeds the sheet the job's percentage. A Cancel thus reaches the engine within a second. The timer
// keeps running while menus, sheets and modal windows are open.
class ProgressTimer : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 1000;

    explicit ProgressTimer(JobMonitor* monitor, QObject* parent = nullptr);

    void setMonitor(JobMonitor* monitor) { m_monitor = monitor; }
    JobMonitor* monitor() const { return m_monitor; }

    // Starts the repeating timer and ticks once at once.
    void start();
    void timerHandle();

private:
    JobMonitor* m_monitor;
    QTimer* m_timer;
};
