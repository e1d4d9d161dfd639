#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP (a logout, `kill`, Ctrl+C in a terminal) as an ordinary event: the
// handler only writes the signal's number into a socket pair, which is async-signal-safe; the GUI
// thread reads it there and emits `received`, so that the application can end as its Quit does
// (cancel the job, clean up) instead of dying with its scratch and staging folders left behind.
namespace platform {

class QuitSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; one instance per process. Without it the signals keep their defaults.
    explicit QuitSignals(QObject* parent = nullptr);
    // Puts the default handlers back.
    ~QuitSignals() override;

    bool isInstalled() const { return m_notifier != nullptr; }

signals:
    void received(int signalNumber);

private:
    void readSignal();

    QSocketNotifier* m_notifier = nullptr;
};

}  // namespace platform
