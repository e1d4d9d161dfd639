/*
 * Helpers for the operations tests that make scratch folders and files, read folders and files
 * back, and run the reference 7z command. The functions share no state. referenceEntries runs 7z
 * as a child process and keeps the text after each "Path = " line of its technical listing.
 * extractRequest fills an extract request with notices switched off.
 */
#include "ops_fixtures.h"

#include "support/reference_7z.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace opstest {

QString scratchDir(const char* hint)
{
    return QString::fromStdString(brambole::test::makeScratchDir(hint));
}

QString writeFile(const QString& path, const QByteArray& content)
{
    // Parent folders are made first so that a nested path such as tree/a/b/deep.txt can be opened;
    // if the open fails, nothing is written but the path is still returned.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(content);
    return path;
}

QStringList namesIn(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

QByteArray contentOf(const QString& path)
{
    QFile f(path);
    // The "<missing>" marker makes a comparison show an unreadable file plainly, not as empty
    // content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

int reference7z(const QStringList& args)
{
    return brambole::test::reference7z(args);
}

QStringList referenceEntries(const QString& archive, const QString& password)
{
    QStringList args{"l", "-slt", "-ba"};
    args << (QStringLiteral("-p") + password);
    args << "--" << archive;
    QProcess p;
    p.start(QStringLiteral(BRAMBOLE_REFERENCE_7Z), args);
    // Waits at most 120000 ms (2 minutes) for 7z to finish.
    p.waitForFinished(120000);
    QStringList entries;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        // "Path = " is 7 characters, so mid(7) keeps only the path.
        if (line.startsWith("Path = "))
            entries << QString::fromUtf8(line.mid(7)).trimmed();
    }
    entries.sort();
    // The exit note is added after sorting, so it stays first and makes any comparison with the
    // expected names fail.
    if (p.exitCode() != 0)
        entries.prepend(QStringLiteral("<7z exit %1>").arg(p.exitCode()));
    return entries;
}

UncompressFileInfo extractRequest(const QString& archive, const QString& destination)
{
    UncompressFileInfo info;
    info.strArchiveFilePath = archive;
    info.strStorePath = destination;
    info.bEnableNotify = false;
    return info;
}

}  // namespace opstest
