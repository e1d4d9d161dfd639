// Volume sets as large as the reference command opens them (thousands of parts), listed, extracted and
// tested by the window's jobs under the open-file limit a login has, beside the window's own files;
// and a part that is there but cannot be opened, which the window names with its reason instead of
// calling the set damaged or a part missing.

#include "model/strings.h"
#include "model/zip_tree.h"
#include "operations/archive_open_failure.h"
#include "operations/zip_manager.h"
#include "ops_fixtures.h"
#include "ops_fixtures_jobs.h"
#include "support/test_env.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <algorithm>

#include <sys/resource.h>
#include <sys/stat.h>

using opstest::contentOf;

namespace {

// The open-file limit of a login (1,024) while it lives, as the window runs with it; the limit the
// process had before afterwards.
class LoginDescriptorLimit {
public:
    LoginDescriptorLimit()
    {
        ::getrlimit(RLIMIT_NOFILE, &m_before);
        rlimit login = m_before;
        login.rlim_cur = std::min<rlim_t>(1024, m_before.rlim_max);
        m_set = ::setrlimit(RLIMIT_NOFILE, &login) == 0;
    }
    ~LoginDescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &m_before); }
    LoginDescriptorLimit(const LoginDescriptorLimit&) = delete;
    LoginDescriptorLimit& operator=(const LoginDescriptorLimit&) = delete;
    bool set() const { return m_set; }

private:
    rlimit m_before{};
    bool m_set = false;
};

// Why these tests cannot run here, or "" when they can.
std::string whySkipped()
{
    if (!QFile::exists(QStringLiteral(BRAMBOLE_REFERENCE_7Z)))
        return BRAMBOLE_REFERENCE_7Z " is not installed";
    if (brambole::test::runCommand("command -v python3 >/dev/null 2>&1") != 0)
        return "python3 is not installed (scripts/install-deps installs it)";
    return {};
}

// A zip split into `parts` parts and its last one, STEM.zip (tests/fixtures/split_zip_parts.py).
bool makeSplitZip(const QString& dir, const char* stem, int parts)
{
    return brambole::test::runCommand("python3 '" BRAMBOLE_FIXTURE_SCRIPTS "/split_zip_parts.py' '" + dir.toStdString() +
                                      "' " + stem + " " + std::to_string(parts)) == 0;
}

// What item k of split_zip_parts.py holds.
QByteArray splitZipItem(int k)
{
    return QByteArray::number(k).append(' ').repeated(40).left(40);
}

}  // namespace

// A 7z set of over 3,000 volumes of 512 bytes and a zip split into 3,000 parts, each opened at the part a
// user would choose: every job reads the whole set, and a copy of it is trusted only while no volume
// changed.
TEST(LargeVolumeSets, ListedExtractedAndTestedUnderTheLoginOpenFileLimit)
{
    if (const std::string why = whySkipped(); !why.empty())
        GTEST_SKIP() << why;
    const QString dir = opstest::scratchDir("large-sets");
    ASSERT_EQ(brambole::test::runCommand("mkdir '" + dir.toStdString() + "/src' && head -c 1600000 /dev/urandom > '" +
                                         dir.toStdString() + "/src/r.bin'"),
              0);
    ASSERT_EQ(opstest::reference7z({"a", "-mx0", "-v512b", dir + "/v.7z", dir + "/src/r.bin"}), 0);
    ASSERT_TRUE(QFile::exists(dir + "/v.7z.3000"));
    ASSERT_TRUE(makeSplitZip(dir, "zs", 3000));

    opstest::JobTest job;
    const LoginDescriptorLimit limit;
    ASSERT_TRUE(limit.set());
    const struct {
        const char* archive;
        const char* middlePart;  // one of the volumes the name does not tell
        const char* item;        // an item, as it is extracted (the one top-level item in the destination)
        QByteArray content;
        int topLevelRows;
    } sets[] = {
        {"v.7z.001", "v.7z.2000", "r.bin", contentOf(dir + "/src/r.bin"), 1},
        {"zs.zip", "zs.z2000", "f/2999.txt", splitZipItem(2999), 1},
    };
    for (const auto& set : sets) {
        SCOPED_TRACE(set.archive);
        const QString archive = dir + "/" + set.archive;
        const ListOutcome listed = job.list(archive);
        EXPECT_EQ(listed.iResultCode, AppResultCode::SUCCESS) << listed.sProblems.lines().join(u'\n').toStdString();
        ASSERT_TRUE(listed.sTree);
        EXPECT_EQ(listed.sTree->getRootItem()->getChildItemCount(), set.topLevelRows);
        EXPECT_TRUE(listed.sIdentity.isCurrent());

        const QString dest = dir + "/dest-" + set.archive;
        const auto result = job.extract({opstest::extractRequest(archive, dest)});
        ASSERT_TRUE(result);
        const ArchiveFileInfo& entry = *result->sFileStates.front();
        EXPECT_EQ(entry.iResultCode, AppResultCode::SUCCESS) << entry.sProblems.lines().join(u'\n').toStdString();
        EXPECT_EQ(contentOf(dest + "/" + set.item), set.content);

        const TestOutcome tested = job.test(archive);
        EXPECT_EQ(tested.iResultCode, AppResultCode::SUCCESS) << tested.sProblems.lines().join(u'\n').toStdString();

        // A volume rewritten with what it held: the rows no longer stand for the set on disk.
        const QString middle = dir + "/" + set.middlePart;
        const QByteArray held = contentOf(middle);
        QFile rewritten(middle);
        ASSERT_TRUE(rewritten.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(rewritten.write(held), held.size());
        rewritten.close();
        EXPECT_FALSE(listed.sIdentity.isCurrent());
    }
}

// A middle part that is there but is no file to read (a FIFO put in its place; as root, permissions never
// deny): listing, testing and extracting name it and its reason, without waiting on it; nothing calls the
// set damaged, incomplete or no archive.
TEST(LargeVolumeSets, APartThatCannotBeOpenedIsToldWithItsReason)
{
    if (const std::string why = whySkipped(); !why.empty())
        GTEST_SKIP() << why;
    const QString dir = opstest::scratchDir("unreadable-part");
    opstest::writeFile(dir + "/src/a.txt", QByteArray("a line of text\n").repeated(2000));
    ASSERT_EQ(opstest::reference7z({"a", "-mx0", "-v2k", dir + "/v.7z", dir + "/src/a.txt"}), 0);
    ASSERT_TRUE(makeSplitZip(dir, "zs", 5));
    opstest::JobTest job;
    for (const auto& [archiveName, partName] : {std::pair{"v.7z.001", "v.7z.005"}, std::pair{"zs.zip", "zs.z03"},
                                                std::pair{"zs.z01", "zs.z03"}}) {
        SCOPED_TRACE(archiveName);
        const QString archive = dir + "/" + archiveName;
        const QString part = dir + "/" + partName;
        if (QFileInfo(part).isFile()) {
            ASSERT_TRUE(QFile::remove(part));
            ASSERT_EQ(::mkfifo(QFile::encodeName(part).constData(), 0644), 0);
        }
        const QString told = localizedString(QStringLiteral("msg.openArchiveVolumeUnreadable"))
                                 .arg(archiveName, partName, QStringLiteral("Not a regular file"));

        const ListOutcome listed = job.list(archive);
        EXPECT_EQ(listed.iResultCode, AppResultCode::E_FAILED);
        EXPECT_EQ(listed.sUnreadableVolume.strPath, part);
        EXPECT_EQ(archiveOpenFailureText(archive, AppResultCode::E_FAILED, {}, listed.sUnreadableVolume), told);

        const TestOutcome tested = job.test(archive);
        EXPECT_EQ(tested.iResultCode, AppResultCode::E_FAILED);
        EXPECT_EQ(tested.sUnreadableVolume.strPath, part);
        EXPECT_EQ(tested.sUnreadableVolume.strReason, QStringLiteral("Not a regular file"));

        const QString dest = dir + "/dest";
        const auto result = job.extract({opstest::extractRequest(archive, dest)});
        ASSERT_TRUE(result);
        const ArchiveFileInfo& entry = *result->sFileStates.front();
        EXPECT_EQ(entry.iResultCode, AppResultCode::E_FAILED);
        EXPECT_EQ(entry.sProblems.lines(), QStringList{part + QStringLiteral(": Not a regular file")});
    }
}
