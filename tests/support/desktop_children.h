#pragma once

// What the programs Brambole starts for the desktop do, seen from a test: a stand-in for the desktop's
// opener, and what this process's standard error (the user's terminal) received meanwhile.

#include "support/test_env.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace brambole::test {

// First on PATH while it lives: notes each path it is given, says something on both its outputs as the
// real one does while it looks for a program, and ends with the status it was made with; a held one
// ends only once released (as the real one waits on a slow desktop, or on the program it started).
class FakeXdgOpen {
public:
    explicit FakeXdgOpen(int status, bool held = false)
        : m_folder(QString::fromStdString(makeScratchDir("xdg-open"))), m_path(qgetenv("PATH"))
    {
        QFile script(m_folder + QStringLiteral("/xdg-open"));
        script.open(QIODevice::WriteOnly);
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1/opened'\n"
                                    "echo 'xdg-open: no method available for opening it'\n"
                                    "echo 'xdg-open: looking for a browser' >&2\n%3exit %2\n")
                         .arg(m_folder)
                         .arg(status)
                         .arg(held ? QStringLiteral("while [ ! -e '%1/released' ]; do sleep 0.05; done\n").arg(m_folder)
                                   : QString())
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(m_folder) + ':' + m_path);
    }
    ~FakeXdgOpen() { qputenv("PATH", m_path); }
    FakeXdgOpen(const FakeXdgOpen&) = delete;
    FakeXdgOpen& operator=(const FakeXdgOpen&) = delete;

    // A held opener ends now.
    void release() const
    {
        QFile mark(m_folder + QStringLiteral("/released"));
        mark.open(QIODevice::WriteOnly);
    }

    QStringList opened() const
    {
        QFile log(m_folder + QStringLiteral("/opened"));
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    QString m_folder;
    QByteArray m_path;
};

// This process's standard error goes to a file while this lives; what came is read at the end.
class CapturedStandardError {
public:
    CapturedStandardError() : m_file(makeScratchDir("stderr") + "/stderr")
    {
        std::fflush(stderr);
        m_saved = ::dup(2);
        const int fd = ::open(m_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
    }
    ~CapturedStandardError() { restore(); }
    CapturedStandardError(const CapturedStandardError&) = delete;
    CapturedStandardError& operator=(const CapturedStandardError&) = delete;

    // Standard error is this process's own again; what it received meanwhile.
    QString text()
    {
        restore();
        QFile file(QString::fromStdString(m_file));
        file.open(QIODevice::ReadOnly);
        return QString::fromLocal8Bit(file.readAll());
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
        m_saved = -1;
    }

    std::string m_file;
    int m_saved = -1;
};

}  // namespace brambole::test
