#include "shell/app_delegate.h"

#include "services/file_queries.h"

#include <QDir>
#include <QWidget>

CommandLineParse parseCommandLine(const QStringList& arguments, const QString& workingDirectory)
{
    platform::InstanceRequest request;
    bool optionsEnded = false;
    bool verbGiven = false;
    for (const QString& argument : arguments) {
        if (!optionsEnded && argument.startsWith(u'-')) {
            if (argument == QLatin1String("--")) {
                optionsEnded = true;
                continue;
            }
            std::optional<platform::InstanceVerb> verb;
            if (argument == QLatin1String("--compress"))
                verb = platform::InstanceVerb::Compress;
            else if (argument == QLatin1String("--extract"))
                verb = platform::InstanceVerb::Extract;
            else if (argument == QLatin1String("--extract-here"))
                verb = platform::InstanceVerb::ExtractHere;
            if (!verb || verbGiven || !request.paths.isEmpty())
                return {std::nullopt, argument};
            request.verb = *verb;
            verbGiven = true;
            continue;
        }
        if (argument.isEmpty())
            continue;
        request.paths.append(QDir::cleanPath(QDir(workingDirectory).absoluteFilePath(argument)));
    }
    return {request, {}};
}

QStringList existingPaths(const QStringList& paths)
{
    QStringList kept;
    for (const QString& path : paths)
        if (globalIsPathExist(path))
            kept.append(path);
    return kept;
}

AppDelegate::AppDelegate(QWidget* mainWindow, QObject* parent) : QObject(parent), m_mainWindow(mainWindow) {}

void AppDelegate::handleRequest(const platform::InstanceRequest& request)
{
    raiseWindow();
    switch (request.verb) {
    case platform::InstanceVerb::Open: openFiles(request.paths); break;
    case platform::InstanceVerb::Compress: handleCompressFile(request.paths); break;
    case platform::InstanceVerb::Extract: handleUncompressFile(request.paths); break;
    case platform::InstanceVerb::ExtractHere: handleUncompressHere(request.paths); break;
    }
}

void AppDelegate::openFiles(const QStringList& paths)
{
    if (!paths.isEmpty() && m_uncompress)
        m_uncompress(paths);
}

void AppDelegate::handleUncompressFile(const QStringList& paths)
{
    const QStringList kept = existingPaths(paths);
    if (!kept.isEmpty() && m_uncompress)
        m_uncompress(kept);
}

void AppDelegate::handleUncompressHere(const QStringList& paths)
{
    const QStringList kept = existingPaths(paths);
    if (!kept.isEmpty() && m_uncompressHere)
        m_uncompressHere(kept);
}

void AppDelegate::handleCompressFile(const QStringList& paths)
{
    const QStringList kept = existingPaths(paths);
    if (!kept.isEmpty() && m_compress)
        m_compress(kept);
}

void AppDelegate::raiseWindow()
{
    if (!m_mainWindow)
        return;
    if (m_mainWindow->isMinimized())
        m_mainWindow->showNormal();
    m_mainWindow->raise();
    m_mainWindow->activateWindow();
}
