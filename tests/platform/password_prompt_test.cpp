/*
 * Checks that alertInputPasswordWindowInSyncTask goes through whatever PasswordPrompt
 * setPasswordPrompt installed, returning its answer and the typed text, and that with no prompt
 * installed the request counts as cancelled and leaves the password empty.
 */
#include "platform/password_prompt.h"

#include <gtest/gtest.h>

namespace {

using namespace platform;

// Answers with scripted values and counts how often it is asked, so each request can be shown to
// reach it exactly once.
struct ScriptedPrompt : PasswordPrompt {
    bool answer = false;
    QString typed;
    int asked = 0;
    bool askPassword(QString& password, const QString&) override
    {
        ++asked;
        password = typed;
        return answer;
    }
};

TEST(PasswordPromptTest, AnswersComeBackThroughTheInstalledPrompt)
{
    struct Case { const char* name; bool answer; const char* typed; bool expected; const char* password; };
    const Case cases[] = {
        {"ok", true, "s3cret", true, "s3cret"},
        {"cancel after typing", false, "typed", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompt prompt;
        prompt.answer = c.answer;
        prompt.typed = QString::fromUtf8(c.typed);
        setPasswordPrompt(&prompt);
        QString password = QStringLiteral("left over");
        EXPECT_EQ(alertInputPasswordWindowInSyncTask(password), c.expected);
        EXPECT_EQ(password, QString::fromUtf8(c.password));
        EXPECT_EQ(prompt.asked, 1);
        // The prompt is a loop local destroyed at the end of each pass, so it is uninstalled
        // first.
        setPasswordPrompt(nullptr);
    }
}

TEST(PasswordPromptTest, WithoutPromptTheRequestIsCancelled)
{
    setPasswordPrompt(nullptr);
    QString password = QStringLiteral("left over");
    EXPECT_FALSE(alertInputPasswordWindowInSyncTask(password));
    EXPECT_TRUE(password.isEmpty());
}

}  // namespace
