// A sound archive the user may not read (mode 000, another user's) is told as such on every road that
// reads it: nothing could be read, so it is neither "not an archive" nor damaged. The tests run as root,
// where the mode denies nothing: the access query says what the kernel would say to the user.

#include "operations/archive_open_failure.h"
#include "ops_fixtures.h"
#include "ops_fixtures_jobs.h"
#include "support/deny_reading.h"

#include <gtest/gtest.h>

TEST(UnreadableArchive, IsToldPermissionDeniedOnOpenTestAndExtract)
{
    opstest::JobTest job;
    const QString dir = opstest::scratchDir("unreadable");
    opstest::writeFile(dir + "/inside.txt", "inside\n");
    ASSERT_EQ(opstest::reference7z({"a", "-bd", "--", dir + "/sound.7z", dir + "/inside.txt"}), 0);
    const QString archive = dir + "/sound.7z";
    const brambole::test::DenyReading deny(archive);

    const ListOutcome listed = job.list(archive);
    EXPECT_EQ(listed.iResultCode, AppResultCode::E_FAILED);
    EXPECT_EQ(listed.sProblems.lines(), QStringList{"Permission denied"});
    // As the archive pane and the preview tell a listing that failed.
    EXPECT_EQ(archiveOpenFailureText(archive, listed.iResultCode, listed.sProblems),
              "“sound.7z” could not be opened: permission denied (your account may not read it).");

    const TestOutcome tested = job.test(archive);
    EXPECT_EQ(tested.iResultCode, AppResultCode::E_FAILED);
    EXPECT_EQ(tested.sProblems.lines(), QStringList{"Permission denied"});

    const QString out = opstest::scratchDir("unreadable-out");
    UncompressFileInfo request = opstest::extractRequest(archive, out);
    request.bEnableNotify = true;
    const auto extracted = job.extract({request});
    ASSERT_TRUE(extracted);
    ASSERT_EQ(extracted->sFileStates.size(), 1u);
    EXPECT_EQ(extracted->sFileStates[0]->iResultCode, AppResultCode::E_FAILED);
    ASSERT_TRUE(opstest::waitUntil([&] { return !job.host.problemAlerts.isEmpty(); }, 5000));
    EXPECT_EQ(job.host.problemAlerts.back().lines, QStringList{"Permission denied"});
    EXPECT_FALSE(job.host.problemAlerts.back().message.contains("not an archive"));
    EXPECT_TRUE(opstest::namesIn(out).isEmpty());
}
