// What a damaged or cut stream of one item (lzip, lzma, gzip) does to an extraction and a test
// through the operations layer: the window names the item and gives the reason, and the user's file
// of the output's name is left alone.

#include "item_problems_fixtures.h"
#include "model/strings.h"
#include "ops_fixtures.h"
#include "ops_fixtures_jobs.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

using namespace itemproblems;

// A cut lzip file, a damaged lzma file (its range coder's first byte changed) and an lzma file with data
// after its stream: the window names the item and gives the lzip tool's reason, as it does for the
// engine's formats. The user's file of the item's name is left alone; the tool keeps no broken output.
// The test action names the reason too.
TEST_F(ItemProblemsEndToEnd, LzipAndLzmaFailuresNameTheItemAndTheReason)
{
    const QString dir = opstest::scratchDir("lzip-fail");
    ASSERT_EQ(python(QStringLiteral("import os, random, subprocess\n"
                                    "open('%1/cut.bin', 'wb').write(random.Random(5).randbytes(70000))\n"
                                    "subprocess.run(['lzip', '-k', '%1/cut.bin'], check=True)\n"
                                    "subprocess.run(['xz', '--format=lzma', '-k', '%1/cut.bin'], check=True)\n"
                                    "os.mkdir('%1/after')\n"
                                    "lzma = open('%1/cut.bin.lzma', 'rb').read()\n"
                                    "open('%1/after/cut.bin.lzma', 'wb').write(lzma + b'junk')\n"
                                    "lz = open('%1/cut.bin.lz', 'rb').read()\n"
                                    "open('%1/cut.bin.lz', 'wb').write(lz[:len(lz) // 2])\n"
                                    "lzma = bytearray(open('%1/cut.bin.lzma', 'rb').read())\n"
                                    "lzma[13] = 0xFF\n"
                                    "open('%1/cut.bin.lzma', 'wb').write(lzma)\n")
                         .arg(dir)),
              0);
    struct Case {
        const char* archive;
        const char* line;  // the start of the alert's line
    };
    const Case cases[] = {
        {"cut.bin.lz", "cut.bin: Unexpected EOF."},
        {"cut.bin.lzma", "cut.bin: Data error."},
        {"after/cut.bin.lzma", "cut.bin: There are some data after the end of the payload data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        const QString dest = opstest::scratchDir("lzip-fail-dest");
        opstest::writeFile(dest + "/cut.bin", "mine\n");
        job.host.problemAlerts.clear();
        const auto result = extract(request(dir + "/" + c.archive, dest));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->sFileStates.front()->iResultCode, AppResultCode::E_FAILED);
        // Nothing was kept, so no root is named (it would be the user's file) and none is claimed.
        EXPECT_TRUE(result->sFileStates.front()->strStorePath.isEmpty());
        ASSERT_EQ(job.host.problemAlerts.size(), 1);
        const auto& alert = job.host.problemAlerts.front();
        EXPECT_TRUE(alert.failed);
        EXPECT_TRUE(alert.message.startsWith(localizedString("msg.extractFail")));
        EXPECT_FALSE(alert.message.contains(localizedString("msg.extractFailedItems"))) << alert.message.toStdString();
        ASSERT_EQ(alert.lines.size(), 1) << alert.lines.join(u'\n').toStdString();
        EXPECT_TRUE(alert.lines.front().startsWith(c.line)) << alert.lines.front().toStdString();
        EXPECT_EQ(readAll(dest + "/cut.bin"), "mine\n");
        EXPECT_EQ(opstest::namesIn(dest), QStringList{"cut.bin"});

        const TestOutcome tested = job.test(dir + "/" + c.archive);
        EXPECT_EQ(tested.iResultCode, AppResultCode::E_FAILED);
        const QString lines = tested.sProblems.lines().join(u'\n');
        EXPECT_TRUE(lines.startsWith("cut.bin: ")) << lines.toStdString();
    }
}

// A gzip of two members with data after the last one that is no member: the members' data is kept, and
// the window's Extract and Test tell the item's error in the engine's words, as for any damaged item.
TEST_F(ItemProblemsEndToEnd, DataAfterTheLastGzipMemberIsTheItemsError)
{
    const QString dir = opstest::scratchDir("gzip-tail");
    ASSERT_EQ(brambole::test::runCommand("cd '" + dir.toStdString() +
                                         "' && printf 'one\\n' >notes && gzip -c notes >notes.gz && "
                                         "printf 'two\\n' >notes && gzip -c notes >>notes.gz && rm notes && "
                                         "printf 'junk\\n' >>notes.gz"),
              0);
    const QString line = QStringLiteral("notes: There are some data after the end of the payload data");
    const QString dest = opstest::scratchDir("gzip-tail-dest");
    const auto result = extract(request(dir + "/notes.gz", dest));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->sFileStates.front()->iResultCode, AppResultCode::E_FAILED);
    EXPECT_EQ(readAll(dest + "/notes"), "one\ntwo\n");
    ASSERT_EQ(job.host.problemAlerts.size(), 1);
    EXPECT_TRUE(job.host.problemAlerts.front().failed);
    EXPECT_EQ(job.host.problemAlerts.front().lines, QStringList{line});

    const TestOutcome tested = job.test(dir + "/notes.gz");
    EXPECT_EQ(tested.iResultCode, AppResultCode::E_FAILED);
    EXPECT_EQ(tested.sProblems.lines(), QStringList{line});
}

// Zeros under an lzip name (18 of them: read as an lzma header, they would make a whole empty stream),
// and a zip whose first 512 bytes were zeroed, are no lzip or lzma stream: the extraction fails and
// leaves the user's file of the output's name where it is, and Test neither calls them sound nor takes
// them for an lzma file that only wants another name.
TEST_F(ItemProblemsEndToEnd, ZeroedFilesAreNoLzipOrLzmaStreams)
{
    const QString dir = opstest::scratchDir("zeroed");
    opstest::writeFile(dir + "/c.txt.lz", QByteArray(18, '\0'));
    ASSERT_EQ(python(QStringLiteral("import random, zipfile\n"
                                    "with zipfile.ZipFile('%1/x.zip', 'w', zipfile.ZIP_DEFLATED) as z:\n"
                                    "    z.writestr('a.bin', random.Random(3).randbytes(5000))\n"
                                    "    z.writestr('b.txt', 'text\\n' * 900)\n"
                                    "data = bytearray(open('%1/x.zip', 'rb').read())\n"
                                    "data[:512] = bytes(512)\n"
                                    "open('%1/x.zip', 'wb').write(data)\n")
                         .arg(dir)),
              0);

    const QString dest = opstest::scratchDir("zeroed-dest");
    opstest::writeFile(dest + "/c.txt", "mine\n");
    const auto result = extract(request(dir + "/c.txt.lz", dest));
    ASSERT_TRUE(result);
    EXPECT_NE(result->sFileStates.front()->iResultCode, AppResultCode::SUCCESS);
    EXPECT_EQ(readAll(dest + "/c.txt"), "mine\n");
    EXPECT_EQ(opstest::namesIn(dest), QStringList{"c.txt"});

    for (const char* name : {"c.txt.lz", "x.zip"}) {
        SCOPED_TRACE(name);
        const TestOutcome tested = job.test(dir + "/" + name);
        EXPECT_NE(tested.iResultCode, AppResultCode::SUCCESS);
        EXPECT_NE(tested.strArchiveType, "lzma");
    }
}
