#pragma once

#include <QString>

// How a background job asks the user for an archive's password.
//
// A job calls alertInputPasswordWindowInSyncTask on its worker thread; the installed prompt hands the
// question to the GUI thread and blocks the worker until the user has answered. The answer is true
// with the password on OK, false with an empty password on Cancel, on closing the window, while the
// application quits, and when no prompt is installed (nobody can answer).
namespace platform {

class PasswordPrompt {
public:
    virtual ~PasswordPrompt() = default;
    // Called on a worker thread. On true, password holds the user's text. `message` replaces the
    // usual request when not empty (after a wrong password: which archive refused it).
    virtual bool askPassword(QString& password, const QString& message) = 0;
};

// Installs the prompt (nullptr: every request is answered "cancelled"). Call before jobs run.
void setPasswordPrompt(PasswordPrompt* prompt);
PasswordPrompt* passwordPrompt();

}  // namespace platform

// Worker threads only. Empties strPassword, asks (with the message in place of the usual request when
// one is given), and returns the answer.
bool alertInputPasswordWindowInSyncTask(QString& strPassword, const QString& message = QString());
