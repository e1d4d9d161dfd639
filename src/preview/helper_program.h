#pragma once

// A command the preview runs to read a file it cannot read itself (antiword, Ghostscript): found on the
// search path when it is asked for, unless a test has put a stand-in in its place. Safe from any thread.

#include <QMutex>
#include <QString>

class HelperProgram {
public:
    explicit HelperProgram(QString name) : m_name(std::move(name)) {}

    // The stand-in, else the command's path on the search path; empty when it is not installed.
    QString path() const;
    // Empty puts the command on the search path back.
    void setStandIn(const QString& program);

private:
    mutable QMutex m_lock;
    const QString m_name;
    QString m_standIn;
};
