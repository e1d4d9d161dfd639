#pragma once

#include "operations/operation_host.h"
#include "shell/job_monitor.h"

#include <QPointer>
#include <QWidget>

// The operations manager's window side: results are revealed in the file manager, messages come
// down as alert sheets on the main window.
class WindowOperationHost final : public OperationHost {
public:
    explicit WindowOperationHost(QWidget* window) : m_window(window) {}

    void revealFiles(const QStringList& paths) override;
    void revealRequestedFiles(const QStringList& paths) override;
    void showMessage(const QString& text) override;
    // An alert sheet with the items in a list.
    void showItemProblems(const QString& title, const QString& message, const QStringList& lines,
                          bool failed) override;

private:
    QPointer<QWidget> m_window;
};

// The running job as the operations manager reports it.
class ZipManagerJobMonitor final : public JobMonitor {
public:
    bool isWork() const override;
    bool isWorkToAskAbout() const override;
    std::uint32_t completedPercent() const override;
    void userCancelWork() override;
};
