// Quitting asks before it stops work the user would lose; the reads the window makes for itself are
// stopped without a question. Each job is caught while it waits at the password window, where it
// surely runs.

#include "browser/operations_backend.h"
#include "browser_fixtures.h"
#include "operations/operations_startup.h"
#include "operations/password_store.h"
#include "platform/password_prompt.h"
#include "preview/archive_preview_job.h"
#include "support/reference_7z.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace browser_test;

namespace {

// Declines every question, noting whether the job that asked is one quitting asks about.
struct NotingPrompt : platform::PasswordPrompt {
    // Returning false declines the question, which ends each job at the password window, so the
    // wait for no work below can finish.
    bool askPassword(QString& password, const QString&) override
    {
        password.clear();
        asked = true;
        // This is read inside the question, while the asking job is still under way, so it judges
        // that job and not a later one.
        askAbout = ZipManager::share().isWorkToAskAbout();
        return false;
    }
    // Both flags are atomic, so the test loop can read them while a job writes them.
    std::atomic<bool> asked{false};
    std::atomic<bool> askAbout{false};
};

}  // namespace

TEST(QuitQuestion, OnlyWorkTheUserWouldLoseIsAskedAbout)
{
    initOperations();
    TellingHost host;
    NotingPrompt prompt;
    platform::setPasswordPrompt(&prompt);
    // Saved passwords are wiped so that every job has to ask again rather than reuse "secret".
    g_sFilePasswordDictionary().wipe();
    const QString dir = scratch("quit-question");
    writeFile(dir + "/secret.txt", "s\n");
    const QString locked = dir + "/locked.7z";
    ASSERT_EQ(brambole::test::reference7z({"a", "-bd", "-psecret", locked, dir + "/secret.txt"}), 0);
    const QString hidden = dir + "/hidden.7z";
    // With -mhe=on the names are encrypted too, so even listing hidden.7z needs the password.
    // locked.7z lists freely and asks only when contents are read.
    ASSERT_EQ(brambole::test::reference7z({"a", "-bd", "-psecret", "-mhe=on", hidden, dir + "/secret.txt"}), 0);

    auto extraction = [&](bool viewingCopy) {
        UncompressFileInfo request;
        request.strArchiveFilePath = locked;
        request.strStorePath = dir + (viewingCopy ? "/copies" : "/out");
        request.bEnableNotify = false;
        request.bViewingCopy = viewingCopy;
        if (viewingCopy)
            request.sSpecifyFiles = {"secret.txt"};
        return ZipManager::share().executeUncompressOperate({request}, false, {});
    };
    struct Case {
        const char* job;
        std::function<bool()> start;
        bool askAbout;
    };
    const Case cases[] = {
        {"the preview's listing",
         [&] { return startArchivePreviewJob(hidden, defaultArchivePreviewScratch(), true, [](ArchivePreviewOutcome) {}); },
         false},
        {"a copy of an entry for viewing", [&] { return extraction(true); }, false},
        {"an extraction", [&] { return extraction(false); }, true},
        {"a test",
         [&] {
             UncompressFileInfo request;
             request.strArchiveFilePath = locked;
             return ZipManager::share().executeTestOperate(request, {});
         },
         true},
        {"an open in the archive pane",
         [&] {
             OperationsArchiveBackend backend;
             return backend.listArchive(hidden, "hidden.7z", [](ArchiveListing) {});
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.job);
        // This is reset for each case so that an earlier job's question cannot pass the check for
        // this one. askAbout needs no reset, since asked being true means it was written again.
        prompt.asked = false;
        ASSERT_TRUE(c.start());
        ASSERT_TRUE(QTest::qWaitFor([] { return !ZipManager::share().isWork(); }, 60000));
        // Runs the events queued as the job ended before the flags are checked and the next case
        // starts.
        QCoreApplication::processEvents();
        ASSERT_TRUE(prompt.asked);
        EXPECT_EQ(prompt.askAbout, c.askAbout);
    }
    // The prompt is cleared so that later tests do not reach an object destroyed when this test
    // returns.
    platform::setPasswordPrompt(nullptr);
}
