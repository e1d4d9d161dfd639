#pragma once

#include <QString>
#include <QStringList>

// What the operations manager needs of the window around it beyond the progress sheet, the password
// window and the notifier (which have their own platform interfaces): revealing results in the file
// manager and telling the user something in plain text. The shell installs the real host at start-up
// (`ZipManager::share().setHost(...)`); tests install a fake. Without a host nothing is revealed and
// messages go to standard error.
//
// Every method runs on the GUI thread: the manager hops there itself before it calls the host.
class OperationHost {
public:
    virtual ~OperationHost() = default;

    // Reveals and selects the paths in the file manager; nothing for an empty list. A job's result,
    // revealed as the settings say.
    virtual void revealFiles(const QStringList& paths) = 0;

    // The same for what an action of the user's brings whatever the settings say (the chosen items of
    // an archive, revealed once they are out): a reveal that fails is told once in the run, as a job
    // result's is, but not with the setting that governs the job results' reveals.
    virtual void revealRequestedFiles(const QStringList& paths) { revealFiles(paths); }

    // A plain-text message to the user: a refused job, a warning about sources that did not go into
    // an archive.
    virtual void showMessage(const QString& text) = 0;

    // A job that failed, or left items out, told in the window until the user dismisses it: the
    // headline (the archive's or the item's name), what happened, and one line per item with its
    // reason. `failed`: an error rather than a warning.
    virtual void showItemProblems(const QString& title, const QString& message, const QStringList& lines,
                                  bool failed)
    {
        Q_UNUSED(failed);
        QString text = title + u'\n' + message;
        for (const QString& line : lines)
            text += u'\n' + line;
        showMessage(text);
    }
};
