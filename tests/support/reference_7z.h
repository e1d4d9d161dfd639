#pragma once

#include <QProcess>
#include <QStringList>

namespace brambole::test {

// Runs the reference 7z command (fixtures are made with it); its exit code, or -1 when it crashed or
// did not end within two minutes.
inline int reference7z(const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral(BRAMBOLE_REFERENCE_7Z), args);
    p.waitForFinished(120000);
    p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

}  // namespace brambole::test
