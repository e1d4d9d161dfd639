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

    // Reveals and selects the paths in the file manager; nothing for an empty list.
    virtual void revealFiles(const QStringList& paths) = 0;

    // A plain-text message to the user: a refused job, a warning about sources that did not go into
    // an archive.
    virtual void showMessage(const QString& text) = 0;
};
