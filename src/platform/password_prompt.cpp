/*
 * Keeps the installed prompt in an atomic pointer, because worker threads read it while the GUI
 * thread may install it.
 */
#include "platform/password_prompt.h"

#include <atomic>

namespace platform {
namespace {
std::atomic<PasswordPrompt*> g_prompt{nullptr};
}

void setPasswordPrompt(PasswordPrompt* prompt)
{
    g_prompt.store(prompt);
}

PasswordPrompt* passwordPrompt()
{
    return g_prompt.load();
}

}  // namespace platform

bool alertInputPasswordWindowInSyncTask(QString& strPassword, const QString& message)
{
    strPassword.clear();
    platform::PasswordPrompt* prompt = platform::passwordPrompt();
    if (!prompt)
        return false;
    QString answer;
    const bool confirmed = prompt->askPassword(answer, message);
    if (confirmed)
        strPassword = answer;
    // The local copy is overwritten with zeros, so no copy of the typed text stays in that buffer.
    answer.fill(QChar(0));
    return confirmed;
}
