/*
 * Tests the grant flow behind globalVerifyGrantAccess and globalVerifyGrantAccessOptional: rights
 * are checked, a prompter is asked through an alert, the settings or a folder panel, and a
 * confirmed folder can end up in BookmarkManager. ScriptedPrompter stands in for the prompter,
 * answers from fields the test sets, and writes each step into shown in order. FakeAccessQuery
 * sets the rights the flow sees. The bool passed by reference is expected to come back true only
 * when a panel grant made the folder usable. The Optional form opens with the alert, while the
 * plain form goes straight to the panel.
 */
#include "services/access_verification.h"

#include "fake_access_query.h"
#include "fs_fixture.h"
#include "model/strings.h"
#include "platform/access_prompt.h"
#include "services/bookmark_manager.h"
#include "support/unprivileged_child.h"

#include <gtest/gtest.h>

#include <QDir>

#include <filesystem>
#include <functional>
#include <sys/stat.h>

using brambole::test::ScratchFolder;
using platform::AccessPrompter;

namespace {

// Answers the flow's questions from a script and records everything it was shown.
class ScriptedPrompter : public AccessPrompter {
public:
    // The prompter registers itself when made and unregisters when destroyed, so its lifetime must
    // match the stretch of code that needs it; the loop at 694 makes a fresh one on each pass.
    ScriptedPrompter() { platform::setAccessPrompter(this); }
    ~ScriptedPrompter() override { platform::setAccessPrompter(nullptr); }

    // Stores the five texts in argument order for tests to compare, then returns the scripted
    // answer, GrantAccess unless the test sets another.
    Choice askHowToGrant(const QString& messageText, const QString& informativeText, const QString& grantButton,
                         const QString& folderAccessButton, const QString& cancelButton) override
    {
        shown << "alert";
        alert = {messageText, informativeText, grantButton, folderAccessButton, cancelButton};
        return alertAnswer;
    }
    void showFolderAccessSettings() override { shown << "settings"; }
    // onPanel runs before the answer is returned, so a test can change the rights while the panel
    // is open; a panelAnswer left empty stands for Cancel.
    std::optional<QString> chooseFolderToGrant(const QString& folderPath, const QString& message,
                                               const QString& confirmButton) override
    {
        shown << "panel";
        panel = {folderPath, message, confirmButton};
        if (onPanel)
            onPanel();
        return panelAnswer;
    }
    void showAccessRefused(const QString& text) override
    {
        shown << "refused";
        refusal = text;
    }

    Choice alertAnswer = Choice::GrantAccess;
    std::optional<QString> panelAnswer;
    std::function<void()> onPanel;
    QStringList shown, alert, panel;
    QString refusal;
};

// Looks up the same localized strings the flow uses, so the expectations follow the string table
// rather than fixed English.
QString text(const char* key)
{
    return localizedString(QString::fromLatin1(key));
}

}  // namespace

// An empty path fails and clears the flag, while a missing folder and a readable existing one
// pass; in none of these cases is anything shown.
TEST(AccessVerification, NothingIsAskedWhenThereIsNothingToGrant)
{
    ScratchFolder dir;
    ScriptedPrompter prompter;
    FakeAccessQuery query(kAllRights);
    bool flag = true;
    EXPECT_FALSE(globalVerifyGrantAccessOptional(QString(), ReadWriteAccess::readOnly));
    EXPECT_FALSE(globalVerifyGrantAccess(QString(), ReadWriteAccess::readOnly, flag));
    EXPECT_FALSE(flag);
    EXPECT_TRUE(globalVerifyGrantAccessOptional(dir.at("missing"), ReadWriteAccess::readAndWrite));
    EXPECT_TRUE(globalVerifyGrantAccess(dir.at("missing"), ReadWriteAccess::readAndWrite, flag));
    EXPECT_TRUE(globalVerifyGrantAccessOptional(dir.at(), ReadWriteAccess::readAndWrite));
    flag = true;
    EXPECT_TRUE(globalVerifyGrantAccess(dir.at(), ReadWriteAccess::readOnly, flag));
    EXPECT_FALSE(flag);
    EXPECT_TRUE(prompter.shown.isEmpty());
}

TEST(AccessVerification, TheAlertCanLeadToTheSettingsOrBeCancelled)
{
    ScratchFolder dir;
    dir.folder("Photos");
    FakeAccessQuery query(0);
    struct Case {
        const char* name;
        AccessPrompter::Choice answer;
        QStringList shown;
    };
    // Neither answer grants access: OpenFolderAccess also shows the settings, Cancel shows only
    // the alert, and the alert names the folder as the begin text, "Photos", then the end text.
    const Case cases[] = {
        {"folder access", AccessPrompter::Choice::OpenFolderAccess, {"alert", "settings"}},
        {"cancel", AccessPrompter::Choice::Cancel, {"alert"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompter prompter;
        prompter.alertAnswer = c.answer;
        EXPECT_FALSE(globalVerifyGrantAccessOptional(dir.at("Photos"), ReadWriteAccess::readOnly));
        EXPECT_EQ(prompter.shown, c.shown);
        EXPECT_EQ(prompter.alert,
                  (QStringList{text("msg.userChooseFolderBegin") + "Photos" + text("msg.userChooseFolderEnd"),
                               text("msg.promptGrantAccessInfo"), text("msg.grantAccess"), text("msg.fileAccess"),
                               text("msg.cancel")}));
    }
}

// The alert's default answer leads to the panel, which confirms the folder, but with rights 0 the
// re-check still fails, so the flow ends in a refusal.
TEST(AccessVerification, AGrantCannotGiveWhatPermissionsDeny)
{
    ScratchFolder dir;
    dir.folder("Locked");
    const QString locked = dir.at("Locked");
    ScriptedPrompter prompter;
    prompter.panelAnswer = locked;
    FakeAccessQuery query(0);

    EXPECT_FALSE(globalVerifyGrantAccessOptional(locked, ReadWriteAccess::readOnly));
    EXPECT_EQ(prompter.shown, (QStringList{"alert", "panel", "refused"}));
    EXPECT_EQ(prompter.panel, (QStringList{locked, "Locked" + text("msg.userChoosefolderAccess"), text("msg.grantPermission")}));
    EXPECT_EQ(prompter.refusal, text("msg.dirNoWritePermission"));
    // The grant is kept although it does not help now.
    EXPECT_TRUE(BookmarkManager::share().isBookmarkExist(QUrl::fromLocalFile(locked)));

}

// For writing, missing permissions are refused at once with no alert or panel; the text names the
// folder in curly quotes and its cleaned parent path, and never mentions a grant.
TEST(AccessVerification, ADestinationThatCannotBeWrittenIsNamedAndRefusedWithoutAGrant)
{
    ScratchFolder dir;
    dir.folder("Locked");
    const QString locked = dir.at("Locked");
    ScriptedPrompter prompter;
    prompter.panelAnswer = locked;
    FakeAccessQuery query(0);
    const QString told = "The folder \u201cLocked\u201d in " + QDir::cleanPath(dir.at()) +
                         " cannot be written: its permissions do not allow it. Choose another folder.";

    bool flag = true;
    EXPECT_FALSE(globalVerifyGrantAccess(locked, ReadWriteAccess::readAndWrite, flag));
    EXPECT_FALSE(flag);
    EXPECT_EQ(prompter.shown, QStringList{"refused"});
    EXPECT_EQ(prompter.refusal, told);
    EXPECT_FALSE(prompter.refusal.contains("grant", Qt::CaseInsensitive));

    prompter.shown.clear();
    EXPECT_FALSE(globalVerifyGrantAccessOptional(locked, ReadWriteAccess::readAndWrite));
    EXPECT_EQ(prompter.shown, QStringList{"refused"});
    EXPECT_EQ(prompter.refusal, told);
    // No bookmark is stored, since no panel was ever shown.
    EXPECT_FALSE(BookmarkManager::share().isBookmarkExist(QUrl::fromLocalFile(locked)));
}

TEST(AccessVerification, CancelledAndConfirmedPanels)
{
    ScratchFolder dir;
    dir.folder("Inbox");
    const QString inbox = dir.at("Inbox");
    ScriptedPrompter prompter;
    auto query = std::make_unique<FakeAccessQuery>(0);

    // panelAnswer is still empty, so the panel counts as cancelled: the call fails, the flag is
    // cleared and no bookmark is stored.
    bool flag = true;
    EXPECT_FALSE(globalVerifyGrantAccess(inbox, ReadWriteAccess::readOnly, flag));
    EXPECT_FALSE(flag);
    EXPECT_EQ(prompter.shown, QStringList{"panel"});
    EXPECT_FALSE(BookmarkManager::share().isBookmarkExist(QUrl::fromLocalFile(inbox)));

    // The user fixes the permissions while the panel is open: the re-check passes.
    prompter.shown.clear();
    prompter.panelAnswer = inbox;
    // The old fake is destroyed before the new one is made, so two fakes never exist at once.
    prompter.onPanel = [&] {
        query.reset();
        query = std::make_unique<FakeAccessQuery>(kAllRights);
    };
    EXPECT_TRUE(globalVerifyGrantAccess(inbox, ReadWriteAccess::readOnly, flag));
    EXPECT_TRUE(flag);
    EXPECT_EQ(prompter.shown, QStringList{"panel"});
    EXPECT_TRUE(BookmarkManager::share().isBookmarkExist(QUrl::fromLocalFile(inbox)));
}

TEST(AccessVerification, RealDenialAfterAGrant)
{
    brambole::test::ReachableDir reach;
    const std::string readOnly = reach.folder("read-only", 0555);
    // In the child, a real 0555 folder passes readOnly with no prompt and the flag stays false;
    // readAndWrite fails with a single refusal naming the folder. Statuses 1 to 3 name the failing
    // step.
    const int status = brambole::test::runUnprivileged([&] {
        ScriptedPrompter prompter;
        prompter.panelAnswer = QString::fromStdString(readOnly);
        bool flag = false;
        const QString path = QString::fromStdString(readOnly);
        if (!globalVerifyGrantAccess(path, ReadWriteAccess::readOnly, flag) || flag || !prompter.shown.isEmpty())
            return 1;
        if (globalVerifyGrantAccess(path, ReadWriteAccess::readAndWrite, flag) || flag)
            return 2;
        return prompter.shown == QStringList{"refused"} && prompter.refusal.contains("read-only") ? 0 : 3;
    });
    EXPECT_EQ(status, 0);
}

// No prompter is registered here, so with rights 0 both forms fail and the flag is cleared.
TEST(AccessVerification, WithoutAPrompterNothingIsGranted)
{
    ScratchFolder dir;
    FakeAccessQuery query(0);
    bool flag = true;
    EXPECT_FALSE(globalVerifyGrantAccessOptional(dir.at(), ReadWriteAccess::readOnly));
    EXPECT_FALSE(globalVerifyGrantAccess(dir.at(), ReadWriteAccess::readOnly, flag));
    EXPECT_FALSE(flag);
}
