// A zip split by `zip -s` (sp.z01, sp.z02, sp.zip), as a user meets it: the window shows the .zip
// part, and opening, extracting and testing it reads the whole set as the sound archive it is.

#include "model/zip_tree.h"
#include "operations/zip_manager.h"
#include "ops_fixtures.h"
#include "ops_fixtures_jobs.h"
#include "support/test_env.h"

#include <QFile>
#include <gtest/gtest.h>

using opstest::contentOf;

TEST(SplitZipEndToEnd, OpenedExtractedAndTestedWithoutAWarning)
{
    // Without the zip tool no split set can be made, so the test is skipped rather than failed.
    if (brambole::test::runCommand("command -v zip >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "zip is not installed (scripts/install-deps installs it)";
    opstest::JobTest job;
    const QString dir = opstest::scratchDir("split-zip");
    opstest::writeFile(dir + "/src/s.txt", QByteArray("a line of text\n").repeated(20000));
    opstest::writeFile(dir + "/src/d/a.txt", "a\n");
    // The text file is 20000 lines of 15 bytes, about 300 kB, and the 300000 random bytes hardly
    // compress, so with -s 100k the set needs several parts before the closing sp.zip.
    ASSERT_EQ(brambole::test::runCommand("cd '" + dir.toStdString() +
                                         "/src' && head -c 300000 /dev/urandom > r.bin && "
                                         "zip -q -r -s 100k ../sp.zip r.bin s.txt d"),
              0);
    const QString archive = dir + "/sp.zip";
    // A second numbered part shows the split took effect; without it the rest would only exercise
    // an ordinary zip.
    ASSERT_TRUE(QFile::exists(dir + "/sp.z02"));

    const ListOutcome listed = job.list(archive);
    EXPECT_EQ(listed.iResultCode, AppResultCode::SUCCESS);
    ASSERT_TRUE(listed.sTree);
    // Three root children: r.bin, s.txt and the folder d.
    EXPECT_EQ(listed.sTree->getRootItem()->getChildItemCount(), 3);
    // gtest evaluates the streamed message only on failure, that is, only when the list is not
    // empty, so front() is never called on an empty list.
    EXPECT_TRUE(job.host.problemAlerts.isEmpty()) << job.host.problemAlerts.front().message.toStdString();

    const QString dest = dir + "/dest";
    const auto result = job.extract({opstest::extractRequest(archive, dest)});
    ASSERT_TRUE(result);
    // One request was given, so the first file state belongs to this archive.
    const ArchiveFileInfo& entry = *result->sFileStates.front();
    EXPECT_EQ(entry.iResultCode, AppResultCode::SUCCESS);
    EXPECT_TRUE(entry.sWarnings.isEmpty()) << entry.sWarnings.join(u'\n').toStdString();
    EXPECT_TRUE(job.host.problemAlerts.isEmpty());
    for (const char* name : {"r.bin", "s.txt", "d/a.txt"})
        EXPECT_EQ(contentOf(dest + "/sp/" + name), contentOf(dir + "/src/" + name)) << name;

    const TestOutcome tested = job.test(archive);
    EXPECT_EQ(tested.iResultCode, AppResultCode::SUCCESS) << tested.sProblems.lines().join(u'\n').toStdString();
    EXPECT_TRUE(tested.sWarnings.isEmpty()) << tested.sWarnings.join(u'\n').toStdString();
    // The whole set is reported with the plain zip type.
    EXPECT_EQ(tested.strArchiveType, "zip");
}
