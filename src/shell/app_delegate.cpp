/*
 * Turns a start's arguments into one request, a verb plus absolute paths, and runs requests
 * through launchers the window installs. handleRequest always brings the window forward. It then
 * runs the request at once, or queues it while the busy check answers true or earlier requests
 * still wait. A timer looks every 200 ms and releases one queued request per tick, in arrival
 * order. runRequest asks for files when a compress or extract names none, passes unusable paths to
 * the teller and hands the rest to the verb's launcher.
 */
#include "shell/app_delegate.h"

#include "services/file_queries.h"
#include "shell/start_paths.h"

#include <QApplication>
#include <QDir>
#include <QWidget>

CommandLineParse parseCommandLine(const QStringList& arguments, const QString& workingDirectory)
{
    platform::InstanceRequest request;
    bool optionsEnded = false;
    bool verbGiven = false;
    QString verbArgument;
    for (const QString& argument : arguments) {
        // A lone "-" is taken as an option here and refused as unknown.
        if (!optionsEnded && argument.startsWith(u'-')) {
            if (argument == QLatin1String("--")) {
                optionsEnded = true;
                continue;
            }
            if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
                return {std::nullopt, {}, true, false};
            if (argument == QLatin1String("--version"))
                return {std::nullopt, {}, false, true};
            std::optional<platform::InstanceVerb> verb;
            if (argument == QLatin1String("--compress"))
                verb = platform::InstanceVerb::Compress;
            else if (argument == QLatin1String("--extract"))
                verb = platform::InstanceVerb::Extract;
            else if (argument == QLatin1String("--extract-here"))
                verb = platform::InstanceVerb::ExtractHere;
            if (!verb)
                return {std::nullopt, commandLineProblem(argument, CommandLineFault::unknownOption)};
            if (verbGiven && *verb != request.verb)
                return {std::nullopt, commandLineProblem(argument, CommandLineFault::secondVerb, verbArgument)};
            // The same verb given twice is refused here as misplaced, not as a second verb.
            if (verbGiven || !request.paths.isEmpty())
                return {std::nullopt, commandLineProblem(argument, CommandLineFault::misplacedVerb)};
            request.verb = *verb;
            verbGiven = true;
            verbArgument = argument;
            continue;
        }
        if (argument.isEmpty())
            continue;
        // Relative paths resolve against the start's own working folder, not this process's;
        // cleanPath then folds "." and "..": "../x" in "/home/u" becomes "/home/x".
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

namespace {
// How often waiting requests look whether the job has ended: soon enough to feel immediate, rare
// enough to cost nothing.
constexpr int kWaitPollMs = 200;
}  // namespace

AppDelegate::AppDelegate(QWidget* mainWindow, QObject* parent)
    : QObject(parent), m_mainWindow(mainWindow), m_waitTimer(new QTimer(this))
{
    // The timer runs only while requests are queued.
    m_waitTimer->setInterval(kWaitPollMs);
    connect(m_waitTimer, &QTimer::timeout, this, &AppDelegate::runWaitingRequest);
}

void AppDelegate::handleRequest(const platform::InstanceRequest& request)
{
    raiseWindow();
    // A job holds the engine: the request is kept instead of being refused, and runs after it.
    if (!m_waiting.isEmpty() || (m_busy && m_busy())) {
        // Once anything waits, a new request queues as well even if the application is free, so it
        // never overtakes the ones before it.
        m_waiting.append(request);
        m_waitTimer->start();
        return;
    }
    runRequest(request);
}

void AppDelegate::runWaitingRequest()
{
    if (m_waiting.isEmpty()) {
        m_waitTimer->stop();
        return;
    }
    // Still busy: the queue stays as it is for the next tick.
    if (m_busy && m_busy())
        return;
    // One at a time: the next one waits for the job this one starts.
    const platform::InstanceRequest request = m_waiting.takeFirst();
    // With more waiting the timer keeps running, and the job this request starts makes the busy
    // check hold them back.
    if (m_waiting.isEmpty())
        m_waitTimer->stop();
    runRequest(request);
}

void AppDelegate::runRequest(const platform::InstanceRequest& request)
{
    // Only compress and extract ask for files; an Open request goes on below with what it holds.
    if (request.paths.isEmpty() && request.verb != platform::InstanceVerb::Open) {
        if (m_ask)
            m_ask(request.verb, [self = QPointer<AppDelegate>(this), verb = request.verb](const QStringList& paths) {
                if (self && !paths.isEmpty())
                    self->runRequest({verb, paths});
            });
        return;
    }
    const StartPaths checked = checkStartPaths(request);
    // Without a teller the unusable paths are only left out; the usable ones go on either way.
    if (!checked.problems.isEmpty() && m_tell)
        m_tell(checked.problems);
    switch (request.verb) {
    case platform::InstanceVerb::Open: openFiles(checked.usable); break;
    case platform::InstanceVerb::Compress: handleCompressFile(checked.usable); break;
    case platform::InstanceVerb::Extract: handleUncompressFile(checked.usable); break;
    case platform::InstanceVerb::ExtractHere: handleUncompressHere(checked.usable); break;
    }
}

void AppDelegate::openFiles(const QStringList& paths)
{
    if (!paths.isEmpty() && m_uncompress)
        m_uncompress(paths);
}

void AppDelegate::handleUncompressFile(const QStringList& paths)
{
    // Paths are checked for existence again here, just before the launcher gets them.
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
    // A minimized window is restored first so that raising it shows it.
    if (m_mainWindow->isMinimized())
        m_mainWindow->showNormal();
    m_mainWindow->raise();
    // A dialog in front of the window keeps the keyboard: its answer is what the request waits for.
    QWidget* front = QApplication::activeModalWidget();
    if (front && front->isVisible()) {
        front->raise();
        front->activateWindow();
    } else {
        m_mainWindow->activateWindow();
    }
}
