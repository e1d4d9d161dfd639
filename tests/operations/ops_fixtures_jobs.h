#pragma once

#include "model/file_info.h"
#include "operations/operation_host.h"
#include "operations/zip_manager.h"
#include "platform/password_prompt.h"
#include "platform/sound_player.h"
#include "support/recorded_notifications.h"
#include "support/scripted_password_prompt.h"

#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

namespace opstest {

// Processes GUI-thread events until the condition holds or the time is up; the condition's value.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 60000);

// Records what the manager shows and reveals.
class FakeHost : public OperationHost {
public:
    void revealFiles(const QStringList& paths) override { reveals << paths; }
    void showMessage(const QString& text) override { messages << text; }
    void showItemProblems(const QString& title, const QString& message, const QStringList& lines,
                          bool failed) override
    {
        problemAlerts.append({title, message, lines, failed});
    }

    struct ProblemAlert {
        QString title;
        QString message;
        QStringList lines;
        bool failed = false;
    };
    QList<QStringList> reveals;
    QStringList messages;
    QList<ProblemAlert> problemAlerts;
};

using brambole::test::RecordedNotifications;

// Takes the place of the sound player while it lives and records the paths of the sounds played.
class RecordedSounds : public platform::SoundPlayer {
public:
    RecordedSounds() { platform::setSoundPlayer(this); }
    ~RecordedSounds() override { platform::setSoundPlayer(nullptr); }
    RecordedSounds(const RecordedSounds&) = delete;
    RecordedSounds& operator=(const RecordedSounds&) = delete;
    void play(const QString& path) override { played << path; }
    QStringList played;
};

using brambole::test::ScriptedPrompt;

// A row of the archive browser, as a user chooses it: an entry path, a file or a folder.
FileInfoPtr chosenRow(const QString& path, bool folder);

// Installs a fake host, a recording notifier, a scripted prompt and the engine callbacks for one test,
// and removes them.
class JobTest {
public:
    JobTest();
    ~JobTest();

    // Runs a compress job to its end; the result (null when the job was refused).
    std::shared_ptr<CompressResult> compress(const CompressFileInfo& info);
    // Runs an extraction job to its end; the result.
    std::shared_ptr<UncompressResult> extract(const QList<UncompressFileInfo>& requests, bool deleteTempFile = true);
    // Extracts chosen rows of an archive into the destination and waits for the job; the paths it made.
    QStringList extractChosen(const QString& archive, const QList<FileInfoPtr>& rows, const QString& destination);
    // Runs a listing job to its end.
    ListOutcome list(const QString& archive, const QString& password = QString());
    // Runs a test job to its end.
    TestOutcome test(const QString& archive);
    // Runs work on the engine worker inside a job frame and waits for it.
    void onEngine(const std::function<void()>& work);

    FakeHost host;
    RecordedNotifications notifications;
    ScriptedPrompt prompt;
};

}  // namespace opstest
