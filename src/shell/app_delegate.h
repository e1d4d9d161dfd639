#pragma once

#include "platform/single_instance.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

class QWidget;

// What a start of the application asks for: `brambole FILES` opens (extracts) the files,
// `brambole --compress FILES` and `brambole --extract FILES` are the two file-manager actions, and
// `brambole --extract-here FILES` the file managers' "Extract Here".
// Relative paths are made absolute against the start's working folder. Nothing is checked on disk.
// "--help" (or "-h") and "--version" before any "--" ask for the usage or the version instead.
struct CommandLineParse {
    std::optional<platform::InstanceRequest> request;  // none: the command line is wrong, or help or version
    QString error;  // what is wrong with the command line, one sentence naming the argument at fault
    bool help = false;
    bool version = false;
};
CommandLineParse parseCommandLine(const QStringList& arguments, const QString& workingDirectory);

// Turns requests from outside the application (its own command line, or a later start forwarded over
// the single-instance channel) into extractions and compressions with the default settings.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    using Launcher = std::function<void(const QStringList& paths)>;

    explicit AppDelegate(QWidget* mainWindow, QObject* parent = nullptr);

    // Tells, in the window, the paths of a request that cannot be used (start_paths.h): each sentence is
    // one path. Without a teller they are only left out.
    void setProblemTeller(std::function<void(const QStringList& sentences)> tell) { m_tell = std::move(tell); }
    // The operations' default launchers; a request for an action without a launcher does nothing.
    void setUncompressAsDefault(Launcher launcher) { m_uncompress = std::move(launcher); }
    void setCompressAsDefault(Launcher launcher) { m_compress = std::move(launcher); }
    void setUncompressHere(Launcher launcher) { m_uncompressHere = std::move(launcher); }
    // Whether the application is busy with a job (or a question about one): a request that arrives
    // then waits, with the ones before it, and runs once the application is free again, in the order
    // they came. Without a check every request runs at once.
    void setBusyCheck(std::function<bool()> busy) { m_busy = std::move(busy); }
    // How a compress or extract request that names no files (a launcher icon's action) asks the user for
    // them; the answer runs as that request with the chosen paths. Without an asker such a request does
    // nothing.
    using FileAsker = std::function<void(platform::InstanceVerb verb, std::function<void(const QStringList&)> chosen)>;
    void setFileAsker(FileAsker ask) { m_ask = std::move(ask); }

    void handleRequest(const platform::InstanceRequest& request);
    // Requests that wait for the running job.
    qsizetype waitingRequests() const { return m_waiting.size(); }

    // Open files: the whole list, unchanged and in order, is extracted.
    void openFiles(const QStringList& paths);
    // The two actions: paths that no longer exist are dropped; nothing happens when none is left.
    void handleUncompressFile(const QStringList& paths);
    void handleCompressFile(const QStringList& paths);
    // "Extract Here": each archive into its own folder, whatever the extract settings say.
    void handleUncompressHere(const QStringList& paths);

private:
    void raiseWindow();
    void runRequest(const platform::InstanceRequest& request);
    void runWaitingRequest();

    QPointer<QWidget> m_mainWindow;
    Launcher m_uncompress;
    Launcher m_compress;
    Launcher m_uncompressHere;
    std::function<bool()> m_busy;
    std::function<void(const QStringList&)> m_tell;
    FileAsker m_ask;
    QList<platform::InstanceRequest> m_waiting;
    QTimer* m_waitTimer;
};

// The paths where something exists (a link counts by its target), in their order.
QStringList existingPaths(const QStringList& paths);
