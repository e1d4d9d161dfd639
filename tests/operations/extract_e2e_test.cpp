// The extract job and the extraction of chosen items with the real engine, on archives made at test
// time (tests/fixtures/extract_archives.py, hostile_archives.py and the reference 7z command).

#include "model/strings.h"
#include "platform/notifier.h"
#include "operations/operation_host.h"
#include "operations/password_store.h"
#include "operations/zip_manager.h"
#include "ops_fixtures.h"
#include "ops_fixtures_jobs.h"
#include "support/same_bytes.h"
#include "support/test_env.h"

#include "services/standard_folders.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>
#include <unistd.h>

#include <functional>
#include <vector>

namespace {

// The archives of extract_archives.py, made once for the whole binary.
const QString& fixtures()
{
    static const QString dir = [] {
        const QString out = opstest::scratchDir("extract-fixtures");
        const std::string script = std::string(BRAMBOLE_FIXTURE_SCRIPTS) + "/extract_archives.py";
        EXPECT_EQ(brambole::test::runCommand("python3 '" + script + "' '" + out.toStdString() + "'"), 0);
        return out;
    }();
    return dir;
}

QString fixture(const char* name)
{
    return fixtures() + QLatin1Char('/') + QString::fromLatin1(name);
}

QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
}

// Every path below the folder, relative, sorted; links are not followed.
QStringList treeOf(const QString& folder)
{
    QStringList paths;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << QDir(folder).relativeFilePath(it.next());
    paths.sort();
    return paths;
}

// Answers password prompts in order; each answer may first do something (the user pressing the
// progress sheet's Cancel while the window is up). An exhausted script cancels.
class ActingPrompt : public platform::PasswordPrompt {
public:
    struct Answer {
        bool confirm;
        QString password;
        std::function<void()> before;
    };
    void script(std::vector<Answer> answers)
    {
        QMutexLocker lock(&m_mutex);
        m_answers = std::move(answers);
        m_asked = 0;
        m_messages.clear();
    }
    bool askPassword(QString& password, const QString& message) override
    {
        Answer answer{false, QString(), {}};
        {
            QMutexLocker lock(&m_mutex);
            ++m_asked;
            m_messages.append(message);
            if (!m_answers.empty()) {
                answer = m_answers.front();
                m_answers.erase(m_answers.begin());
            }
        }
        if (answer.before)
            answer.before();
        password = answer.confirm ? answer.password : QString();
        return answer.confirm;
    }
    int asked() const
    {
        QMutexLocker lock(&m_mutex);
        return m_asked;
    }
    // What each window said in place of the usual request ("" for the usual one).
    QStringList messages() const
    {
        QMutexLocker lock(&m_mutex);
        return m_messages;
    }

private:
    mutable QMutex m_mutex;
    std::vector<Answer> m_answers;
    int m_asked = 0;
    QStringList m_messages;
};

class ExtractEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixtures();
        platform::setPasswordPrompt(&prompt);
    }
    void TearDown() override { platform::setPasswordPrompt(nullptr); }

    // A password-protected 7z of one folder 'docs' holding secret.txt; headers encrypted when asked.
    QString encrypted7z(const QString& dir, const QString& name, bool encryptHeaders)
    {
        opstest::writeFile(dir + "/src/docs/secret.txt", "secret\n");
        QStringList args{"a", "-bd", "-ppw", dir + "/" + name, dir + "/src/docs"};
        if (encryptHeaders)
            args.insert(3, "-mhe=on");
        EXPECT_EQ(opstest::reference7z(args), 0);
        return dir + "/" + name;
    }

    opstest::JobTest job;
    ActingPrompt prompt;
};

// What the password window says when it first asks for the archive.
QString askingFor(const QString& name)
{
    return localizedString("msg.inputPasswordFor").arg(name);
}

FileInfoPtr row(const char* path, bool folder)
{
    return opstest::chosenRow(QString::fromUtf8(path), folder);
}

}  // namespace

TEST_F(ExtractEndToEnd, MultiLevelArchiveLandsInANewFolderEachTime)
{
    const QString dest = opstest::scratchDir("multi");
    for (const char* folder : {"multi", "multi 2"}) {
        SCOPED_TRACE(folder);
        const auto result = job.extract({opstest::extractRequest(fixture("multi.zip"), dest)});
        ASSERT_EQ(result->sFileStates.size(), 1u);
        const ArchiveFileInfo& entry = *result->sFileStates.front();
        EXPECT_EQ(entry.iResultCode, AppResultCode::SUCCESS);
        EXPECT_TRUE(entry.bArchiveHasMultilevelDirectory);
        EXPECT_EQ(entry.strStorePath, dest + "/" + folder);
        EXPECT_EQ(readAll(dest + "/" + folder + "/b/c.txt"), "archive c\n");
    }
    EXPECT_EQ(opstest::namesIn(dest), (QStringList{"multi", "multi 2"}));
}

// The folder an archive gets is the user's like any folder made there: the mode of a new folder under
// the user's umask, not the private mode it was written under.
TEST_F(ExtractEndToEnd, AnArchivesOwnFolderHasTheModeOfANewFolder)
{
    struct Case {
        mode_t umask;
        mode_t mode;
    };
    const Case cases[] = {{022, 0755}, {027, 0750}, {002, 0775}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.umask);
        const QString dest = opstest::scratchDir("modes");
        const mode_t saved = ::umask(c.umask);
        const auto result = job.extract({opstest::extractRequest(fixture("multi.zip"), dest)});
        ::umask(saved);
        ASSERT_EQ(result->sFileStates.front()->iResultCode, AppResultCode::SUCCESS);
        struct stat info {};
        ASSERT_EQ(::lstat(QFile::encodeName(dest + "/multi").constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.mode);
    }
}

TEST_F(ExtractEndToEnd, SingleTopLevelItemMovesTheNamesakeAside)
{
    const QString dest = opstest::scratchDir("single");
    opstest::writeFile(dest + "/docs/mine.txt", "mine\n");
    opstest::writeFile(dest + "/report.pdf", "my report\n");

    // The notice says what became of the user's item; the window says it only where no notification
    // service took the notice.
    auto announced = [&](const char* archive, bool serviceAnswers = true) {
        UncompressFileInfo request = opstest::extractRequest(fixture(archive), dest);
        request.bEnableNotify = true;
        job.notifications.shown.clear();
        job.notifications.serviceAnswers = serviceAnswers;
        job.host.problemAlerts.clear();
        const auto result = job.extract({request});
        EXPECT_EQ(job.notifications.shown.size(), 1);
        EXPECT_EQ(job.host.problemAlerts.size(), serviceAnswers ? 0 : 1);
        EXPECT_FALSE(job.host.problemAlerts.value(0).failed);
        if (!serviceAnswers) {
            EXPECT_EQ(job.host.problemAlerts.value(0).title, QString::fromLatin1(archive));
        }
        return result;
    };
    auto result = announced("docs.zip");
    EXPECT_EQ(result->sFileStates.front()->iResultCode, AppResultCode::SUCCESS);
    EXPECT_EQ(result->sFileStates.front()->strStorePath, dest + "/docs");
    EXPECT_FALSE(result->sFileStates.front()->bArchiveHasMultilevelDirectory);
    EXPECT_EQ(readAll(dest + "/docs/sub/b.txt"), "archive docs b\n");
    EXPECT_EQ(treeOf(dest + "/docs 2"), QStringList{"mine.txt"});
    const QString kept = localizedString("msg.extractNamesakeKept");
    EXPECT_TRUE(job.notifications.shown.value(0).contains(kept.arg("docs", "docs 2")))
        << job.notifications.shown.value(0).toStdString();
    // Again, where no notification service answers: the earlier result is moved aside in its turn,
    // and the window says so.
    result = announced("docs.zip", false);
    EXPECT_EQ(treeOf(dest + "/docs 3"), (QStringList{"a.txt", "sub", "sub/b.txt"}));
    EXPECT_TRUE(job.host.problemAlerts.value(0).message.contains(kept.arg("docs", "docs 3")));

    result = announced("report.zip");
    EXPECT_EQ(result->sFileStates.front()->strStorePath, dest + "/report.pdf");
    EXPECT_EQ(readAll(dest + "/report.pdf"), "archive report\n");
    EXPECT_EQ(readAll(dest + "/report 2.pdf"), "my report\n");
    EXPECT_TRUE(job.notifications.shown.value(0).contains(kept.arg("report.pdf", "report 2.pdf")))
        << job.notifications.shown.value(0).toStdString();
    // Nothing else: no staging folder is left behind.
    EXPECT_EQ(opstest::namesIn(dest), (QStringList{"docs", "docs 2", "docs 3", "report 2.pdf", "report.pdf"}));

    // Where nothing of the user's was in the way, nothing is said of it.
    const QString fresh = opstest::scratchDir("single-fresh");
    UncompressFileInfo request = opstest::extractRequest(fixture("docs.zip"), fresh);
    request.bEnableNotify = true;
    job.notifications.shown.clear();
    job.host.problemAlerts.clear();
    job.extract({request});
    EXPECT_TRUE(job.host.problemAlerts.isEmpty());
    ASSERT_EQ(job.notifications.shown.size(), 1);
    EXPECT_FALSE(job.notifications.shown[0].contains(kept.section(u'%', 0, 0)))
        << job.notifications.shown[0].toStdString();
}

// A compressed file that only bears a tar's name (an xz of plain text called report.tar.xz) is its own
// result. Beside the user's report.tar it takes a free name, the user's file staying as it is, and the
// notice says which is which, as it says where the user's item went when one is moved aside.
TEST_F(ExtractEndToEnd, ACompressedFileThatTookAFreeNameSaysWhichIsWhich)
{
    struct Case {
        const char* archive;
        const char* compress;  // the command that makes it from report.tar, writing to standard output
    };
    const Case cases[] = {{"report.tar.xz", "xz -c"}, {"report.tar.gz", "gzip -c"}, {"report.tar.lz", "lzip -c"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        const QString dir = opstest::scratchDir("named-tar");
        opstest::writeFile(dir + "/report.tar", "plain text, no tar\n");
        ASSERT_EQ(brambole::test::runCommand("cd '" + dir.toStdString() + "' && " + c.compress + " report.tar > " +
                                             c.archive + " && rm report.tar"),
                  0);
        const QString dest = opstest::scratchDir("named-tar-out");
        opstest::writeFile(dest + "/report.tar", "the user's\n");
        UncompressFileInfo request = opstest::extractRequest(dir + u'/' + c.archive, dest);
        request.bEnableNotify = true;
        job.notifications.shown.clear();
        const auto result = job.extract({request});
        const ArchiveFileInfo& entry = *result->sFileStates.front();
        EXPECT_EQ(entry.iResultCode, AppResultCode::SUCCESS);
        EXPECT_EQ(entry.strStorePath, dest + "/report 2.tar");
        EXPECT_EQ(opstest::namesIn(dest), (QStringList{"report 2.tar", "report.tar"}));
        EXPECT_EQ(readAll(dest + "/report.tar"), "the user's\n");
        EXPECT_EQ(readAll(dest + "/report 2.tar"), "plain text, no tar\n");
        const QString note =
            localizedString("msg.extractBesideNamesake").arg(QStringLiteral("report.tar"), QStringLiteral("report 2.tar"));
        ASSERT_EQ(job.notifications.shown.size(), 1);
        EXPECT_TRUE(job.notifications.shown[0].endsWith(localizedString("msg.extractSuccess") + u'\n' + note))
            << job.notifications.shown[0].toStdString();
    }
}

// An archive of several top-level items gets a folder of its own, never the user's folder of that name:
// beside it, the result takes a free name, and the notice says which is which, once (the window says
// it where no notification service answered). So does a compressed tar whose tar holds several items.
TEST_F(ExtractEndToEnd, AnArchivesFolderThatTookAFreeNameSaysWhichIsWhich)
{
    const QString dir = opstest::scratchDir("own-folder");
    opstest::writeFile(dir + "/src/a.txt", "archive a\n");
    opstest::writeFile(dir + "/src/sub/b.txt", "archive b\n");
    opstest::writeFile(dir + "/src/c.txt", "archive c\n");
    const QStringList items{dir + "/src/a.txt", dir + "/src/sub", dir + "/src/c.txt"};
    ASSERT_EQ(opstest::reference7z(QStringList{"a", "-bd", "-t7z", dir + "/mixed_small.7z"} + items), 0);
    ASSERT_EQ(opstest::reference7z(QStringList{"a", "-bd", "-ttar", dir + "/mixed_small.tar"} + items), 0);
    ASSERT_EQ(opstest::reference7z({"a", "-bd", "-tgzip", dir + "/mixed_small.tar.gz", dir + "/mixed_small.tar"}), 0);

    struct Case {
        const char* archive;
        bool serviceAnswers;
    };
    const Case cases[] = {{"mixed_small.7z", true}, {"mixed_small.tar.gz", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        const QString dest = opstest::scratchDir("own-folder-out");
        opstest::writeFile(dest + "/mixed_small/mine.txt", "mine\n");
        UncompressFileInfo request = opstest::extractRequest(dir + u'/' + c.archive, dest);
        request.bEnableNotify = true;
        job.notifications.shown.clear();
        job.notifications.serviceAnswers = c.serviceAnswers;
        job.host.problemAlerts.clear();
        const auto result = job.extract({request});
        job.notifications.serviceAnswers = true;
        const ArchiveFileInfo& entry = *result->sFileStates.front();
        EXPECT_EQ(entry.iResultCode, AppResultCode::SUCCESS);
        EXPECT_EQ(entry.strStorePath, dest + "/mixed_small 2");
        EXPECT_EQ(opstest::namesIn(dest), (QStringList{"mixed_small", "mixed_small 2"}));
        EXPECT_EQ(treeOf(dest + "/mixed_small"), QStringList{"mine.txt"});
        EXPECT_EQ(readAll(dest + "/mixed_small 2/sub/b.txt"), "archive b\n");
        const QString told = localizedString("msg.extractSuccess") + u'\n' +
                             localizedString("msg.extractBesideNamesake").arg("mixed_small", "mixed_small 2");
        ASSERT_EQ(job.notifications.shown.size(), 1);
        EXPECT_EQ(job.notifications.shown[0], QString::fromLatin1(c.archive) + ": " + told);
        if (c.serviceAnswers) {
            EXPECT_TRUE(job.host.problemAlerts.isEmpty());
        } else {
            ASSERT_EQ(job.host.problemAlerts.size(), 1);
            EXPECT_EQ(job.host.problemAlerts[0].message, told);
            EXPECT_FALSE(job.host.problemAlerts[0].failed);
        }
    }
}

TEST_F(ExtractEndToEnd, TarGzHoldingOneTarIsUnpackedInTwoPasses)
{
    const QString dest = opstest::scratchDir("targz");
    auto result = job.extract({opstest::extractRequest(fixture("x.tar.gz"), dest)}, true);
    const ArchiveFileInfo& entry = *result->sFileStates.front();
    EXPECT_EQ(entry.iResultCode, AppResultCode::SUCCESS);
    EXPECT_EQ(entry.strArchivePath, fixture("x.tar.gz"));
    EXPECT_EQ(entry.strStorePath, dest + "/x");
    EXPECT_TRUE(entry.strTempTarPath.isEmpty());
    EXPECT_EQ(treeOf(dest), (QStringList{"x", "x/inner.txt"}));

    const QString kept = opstest::scratchDir("targz-keep");
    result = job.extract({opstest::extractRequest(fixture("x.tar.gz"), kept)}, false);
    EXPECT_EQ(result->sFileStates.front()->strTempTarPath, kept + "/x.tar");
    EXPECT_EQ(treeOf(kept), (QStringList{"x", "x.tar", "x/inner.txt"}));
}

// A plain tar whose one entry is a tar is unpacked from that tar too, once: a tar found inside the inner
// tar stays a file.
TEST_F(ExtractEndToEnd, ATarHoldingOnlyATarIsUnpackedOnceMore)
{
    struct Case {
        const char* archive;
        bool deleteTempFile;
        QStringList tree;
        const char* root;
        const char* tempTar;  // the inner tar the entry names, or ""
    };
    const Case cases[] = {
        {"pair.tar", true, {"p", "p/file.txt"}, "p", ""},
        {"pair.tar", false, {"p", "p.tar", "p/file.txt"}, "p", "p.tar"},
        {"nest.tar", true, {"deep.tar"}, "deep.tar", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.archive) + (c.deleteTempFile ? " deleting" : " keeping"));
        const QString dest = opstest::scratchDir("tartar");
        const auto result = job.extract({opstest::extractRequest(fixture(c.archive), dest)}, c.deleteTempFile);
        const ArchiveFileInfo& entry = *result->sFileStates.front();
        EXPECT_EQ(entry.iResultCode, AppResultCode::SUCCESS);
        EXPECT_EQ(entry.strArchivePath, fixture(c.archive));
        EXPECT_EQ(treeOf(dest), c.tree);
        EXPECT_EQ(entry.strStorePath, dest + "/" + c.root);
        EXPECT_EQ(entry.strTempTarPath, *c.tempTar ? dest + "/" + c.tempTar : QString());
    }
}

TEST_F(ExtractEndToEnd, SeveralArchivesInDescendingOrder)
{
    const QString dest = opstest::scratchDir("order");
    const auto result = job.extract({opstest::extractRequest(fixture("a.zip"), dest), opstest::extractRequest(fixture("c.zip"), dest),
                                 opstest::extractRequest(fixture("b.zip"), dest)});
    QStringList order;
    for (const auto& entry : result->sFileStates) {
        order << QFileInfo(entry->strArchivePath).fileName();
        EXPECT_EQ(entry->iResultCode, AppResultCode::SUCCESS);
    }
    EXPECT_EQ(order, (QStringList{"c.zip", "b.zip", "a.zip"}));
    EXPECT_EQ(opstest::namesIn(dest), (QStringList{"a.txt", "b.txt", "c.txt"}));
}

// A cancelled password window ends that archive alone, with one Cancel: the job goes on with the next
// ones and asks for theirs, each window naming its archive. With encrypted names the window comes for
// the check's listing, and the extraction then takes the password the listing was given.
TEST_F(ExtractEndToEnd, APasswordWindowCancelledEndsThatArchiveOnly)
{
    using Answer = ActingPrompt::Answer;
    const Answer pw{true, "pw", {}};
    const Answer cancel{false, QString(), {}};
    for (const bool encryptNames : {false, true}) {
        SCOPED_TRACE(encryptNames ? "names encrypted" : "names readable");
        const QString dir = opstest::scratchDir("pw3");
        const QString dest = dir + "/dest";
        QDir().mkpath(dest);
        const QString p1 = encrypted7z(dir + "/1", "p1.7z", encryptNames);
        const QString p2 = encrypted7z(dir + "/2", "p2.7z", encryptNames);
        const QString p3 = encrypted7z(dir + "/3", "p3.7z", encryptNames);
        opstest::writeFile(dir + "/4/src/open/plain.txt", "plain\n");
        ASSERT_EQ(opstest::reference7z({"a", "-bd", dir + "/0.7z", dir + "/4/src/open"}), 0);
        // Descending order: p3, p2, p1, 0.
        prompt.script({pw, cancel, pw});
        const auto result =
            job.extract({opstest::extractRequest(p1, dest), opstest::extractRequest(p2, dest),
                         opstest::extractRequest(p3, dest), opstest::extractRequest(dir + "/0.7z", dest)});
        ASSERT_EQ(result->sFileStates.size(), 4u);
        EXPECT_EQ(result->sFileStates[0]->iResultCode, AppResultCode::SUCCESS);
        EXPECT_EQ(result->sFileStates[1]->iResultCode, AppResultCode::E_USER_CANCEL);
        EXPECT_EQ(result->sFileStates[2]->iResultCode, AppResultCode::SUCCESS);
        EXPECT_EQ(result->sFileStates[3]->iResultCode, AppResultCode::SUCCESS);
        // No second window for p2, and none said that a password was wrong: none was typed for p2.
        EXPECT_EQ(prompt.messages(), (QStringList{askingFor("p3.7z"), askingFor("p2.7z"), askingFor("p1.7z")}));
        // p1's docs took the name; p3's, there first, was moved aside for it.
        EXPECT_EQ(treeOf(dest), (QStringList{"docs", "docs 2", "docs 2/secret.txt", "docs/secret.txt", "open",
                                             "open/plain.txt"}));
    }
}

// After a wrong password the window says so and names the archive, instead of asking the same again;
// the sheet behind it shows nothing of the refused attempts as done; and the folder that the right
// password extracts has the time the archive gives it, as the reference command gives it.
TEST_F(ExtractEndToEnd, AWrongPasswordIsSaidInTheNextWindow)
{
    const QString dir = opstest::scratchDir("pwwrong");
    const QString headers = encrypted7z(dir + "/h", "headers.7z", true);
    const QString items = encrypted7z(dir + "/i", "items.7z", false);
    // Names readable, data under ZipCrypto; the folder's time lies well in the past.
    const QString crypto = dir + "/z/enc.zip";
    opstest::writeFile(dir + "/z/src/docs/secret.txt", "secret\n");
    const struct utimbuf past{1500000000, 1500000000};
    ASSERT_EQ(::utime(QFile::encodeName(dir + "/z/src/docs").constData(), &past), 0);
    ASSERT_EQ(opstest::reference7z({"a", "-bd", "-tzip", "-mem=ZipCrypto", "-ppw", crypto, dir + "/z/src/docs"}), 0);
    const QString wrong = localizedString("msg.wrongPasswordFor");
    ASSERT_TRUE(wrong.contains("%1"));
    for (const QString& archive : {headers, items, crypto}) {
        SCOPED_TRACE(archive.toStdString());
        const QString name = QFileInfo(archive).fileName();
        const QString dest = dir + "/dest-" + name;
        const QString reference = dir + "/ref-" + name;
        QDir().mkpath(dest);
        ASSERT_EQ(opstest::reference7z({"x", "-bd", "-ppw", "-o" + reference, archive}), 0);
        QList<std::uint32_t> behind;
        const auto look = [&behind] { behind << ZipManager::share().getCompletedPercent(); };
        prompt.script({{true, "bad", look}, {true, "worse", look}, {true, "pw", look}});
        const auto result = job.extract({opstest::extractRequest(archive, dest)});
        EXPECT_EQ(result->sFileStates.front()->iResultCode, AppResultCode::SUCCESS);
        EXPECT_EQ(prompt.messages(), (QStringList{askingFor(name), wrong.arg(name), wrong.arg(name)}));
        ASSERT_EQ(behind.size(), 3);
        // Nothing counted yet while the password is asked: the sheet shows no share of an earlier try.
        EXPECT_EQ(behind, (QList<std::uint32_t>{0, 0, 0}));
        EXPECT_EQ(readAll(dest + "/docs/secret.txt"), "secret\n");
        EXPECT_EQ(QFileInfo(dest + "/docs").lastModified(), QFileInfo(reference + "/docs").lastModified());
    }
    EXPECT_EQ(QFileInfo(dir + "/dest-enc.zip/docs").lastModified().toSecsSinceEpoch(), 1500000000);
}

// The password with which a listing opened the archive is the extraction's first try: no window.
TEST_F(ExtractEndToEnd, AnArchiveListedWithItsPasswordIsExtractedWithoutAsking)
{
    for (const bool encryptNames : {true, false}) {
        SCOPED_TRACE(encryptNames ? "names encrypted" : "names readable");
        const QString dir = opstest::scratchDir("pwremembered");
        const QString archive = encrypted7z(dir, "enc.7z", encryptNames);
        QDir().mkpath(dir + "/dest");
        ASSERT_EQ(job.list(archive, "pw").iResultCode, AppResultCode::SUCCESS);
        prompt.script({});
        const auto result = job.extract({opstest::extractRequest(archive, dir + "/dest")});
        EXPECT_EQ(result->sFileStates.front()->iResultCode, AppResultCode::SUCCESS);
        EXPECT_EQ(prompt.asked(), 0);
        EXPECT_EQ(readAll(dir + "/dest/docs/secret.txt"), "secret\n");
    }
    g_sFilePasswordDictionary().wipe();
}

TEST_F(ExtractEndToEnd, SheetCancelOnTheSecondOfThreeStopsTheJob)
{
    const QString dir = opstest::scratchDir("cancel3");
    const QString dest = dir + "/dest";
    opstest::writeFile(dest + "/keep.txt", "keep\n");
    // k2 is several top-level items, data encrypted, names readable: the job makes its folder, then
    // the engine asks for the password, and the user cancels the job while the window is up.
    opstest::writeFile(dir + "/src/one.txt", "1\n");
    opstest::writeFile(dir + "/src/two.txt", "2\n");
    ASSERT_EQ(opstest::reference7z({"a", "-bd", "-ppw", dir + "/k2.7z", dir + "/src/one.txt", dir + "/src/two.txt"}), 0);
    ASSERT_TRUE(QFile::copy(fixture("a.zip"), dir + "/k1.zip"));
    ASSERT_TRUE(QFile::copy(fixture("multi.zip"), dir + "/k3.zip"));
    prompt.script({{true, "pw", [] { ZipManager::share().userCancelWork(); }}});
    const auto result = job.extract({opstest::extractRequest(dir + "/k1.zip", dest), opstest::extractRequest(dir + "/k2.7z", dest),
                                 opstest::extractRequest(dir + "/k3.zip", dest)});
    // k3, k2, k1 in that order; k1 is never started and k2's own folder is gone.
    ASSERT_EQ(result->sFileStates.size(), 2u);
    EXPECT_EQ(result->sFileStates[0]->iResultCode, AppResultCode::SUCCESS);
    EXPECT_EQ(result->sFileStates[1]->iResultCode, AppResultCode::E_USER_CANCEL);
    EXPECT_EQ(opstest::namesIn(dest), (QStringList{"k3", "keep.txt"}));
}

// One Cancel in the window of the check's listing ends the archive: no second window from the
// extraction, nothing created or moved.
TEST_F(ExtractEndToEnd, CancelledPasswordDuringTheCheckEndsTheArchiveThenTheRightPasswordExtracts)
{
    const QString dir = opstest::scratchDir("pwcheck");
    const QString archive = encrypted7z(dir, "enc.7z", true);
    const QString dest = dir + "/dest";
    opstest::writeFile(dest + "/docs/mine.txt", "mine\n");
    opstest::writeFile(dest + "/other.txt", "other\n");
    const QStringList before = treeOf(dest);

    // Cancelled in the check: the archive ends there, and nothing changes.
    prompt.script({{false, QString(), {}}, {true, "pw", {}}});
    auto result = job.extract({opstest::extractRequest(archive, dest)});
    EXPECT_EQ(result->sFileStates.front()->iResultCode, AppResultCode::E_USER_CANCEL);
    EXPECT_EQ(prompt.asked(), 1);
    EXPECT_EQ(treeOf(dest), before);
    EXPECT_EQ(readAll(dest + "/docs/mine.txt"), "mine\n");

    prompt.script({{true, "wrong", {}}, {true, "pw", {}}});
    result = job.extract({opstest::extractRequest(archive, dest)});
    EXPECT_EQ(result->sFileStates.front()->iResultCode, AppResultCode::SUCCESS);
    EXPECT_EQ(readAll(dest + "/docs/secret.txt"), "secret\n");
    EXPECT_EQ(readAll(dest + "/docs 2/mine.txt"), "mine\n");
    EXPECT_EQ(readAll(dest + "/other.txt"), "other\n");
}

TEST_F(ExtractEndToEnd, AUserCancelDuringTheCheckStopsBeforeExtraction)
{
    const QString dir = opstest::scratchDir("cancelcheck");
    const QString archive = encrypted7z(dir, "enc.7z", true);
    const QString dest = dir + "/dest";
    opstest::writeFile(dest + "/other.txt", "other\n");
    ASSERT_TRUE(QFile::copy(fixture("a.zip"), dir + "/a.zip"));
    prompt.script({{true, "pw", [] { ZipManager::share().userCancelWork(); }}});
    const auto result = job.extract({opstest::extractRequest(dir + "/a.zip", dest), opstest::extractRequest(archive, dest)});
    ASSERT_EQ(result->sFileStates.size(), 1u);  // enc.7z first; a.zip never starts
    EXPECT_EQ(result->sFileStates.front()->iResultCode, AppResultCode::E_USER_CANCEL);
    EXPECT_EQ(opstest::namesIn(dest), QStringList{"other.txt"});
}

// Hostile archives write, rename and delete nothing outside the destination.
TEST_F(ExtractEndToEnd, TraversalArchivesStayInsideTheDestination)
{
    const QString parent = opstest::scratchDir("hostile");
    const QString dest = parent + "/dest";
    opstest::writeFile(parent + "/victim", "outside\n");
    opstest::writeFile(parent + "/x", "outside x\n");
    QDir().mkpath(parent + "/outside");
    opstest::writeFile(dest + "/keep.txt", "keep\n");
    const std::string tmpName = "brambole-extract-test-" + std::to_string(::getpid());
    const std::string script = std::string(BRAMBOLE_FIXTURE_SCRIPTS) + "/hostile_archives.py";
    ASSERT_EQ(brambole::test::runCommand("python3 '" + script + "' '" + parent.toStdString() + "' " + tmpName), 0);
    const QStringList outsideBefore = treeOf(parent).filter(QRegularExpression("^(?!dest)"));

    for (const char* name : {"up.tar", "abs.tar", "switches.zip"}) {
        SCOPED_TRACE(name);
        const auto result = job.extract({opstest::extractRequest(fixture(name), dest)});
        const QString root = result->sFileStates.front()->strStorePath;
        EXPECT_TRUE(root == dest || root.startsWith(dest + "/")) << root.toStdString();
    }
    for (const char* name : {"hostile.tar", "hostile.zip"}) {
        SCOPED_TRACE(name);
        job.extract({opstest::extractRequest(parent + "/" + name, dest)});
    }
    EXPECT_EQ(treeOf(parent).filter(QRegularExpression("^(?!dest)")), outsideBefore);
    EXPECT_EQ(readAll(parent + "/victim"), "outside\n");
    EXPECT_EQ(readAll(parent + "/x"), "outside x\n");
    EXPECT_TRUE(treeOf(parent + "/outside").isEmpty());
    EXPECT_FALSE(QFileInfo::exists("/tmp/" + QString::fromStdString(tmpName)));
    EXPECT_EQ(readAll(dest + "/keep.txt"), "keep\n");
    EXPECT_EQ(readAll(dest + "/victim"), "archive victim\n");
    EXPECT_EQ(readAll(dest + "/abs/file"), "archive abs\n");
}

TEST_F(ExtractEndToEnd, AHiddenFileOfTheDestinationIsNotOverwritten)
{
    const QString dest = opstest::scratchDir("hidden");
    opstest::writeFile(dest + "/.hidden", "mine\n");
    const auto result = job.extract({opstest::extractRequest(fixture("hidden.zip"), dest)});
    EXPECT_EQ(result->sFileStates.front()->iResultCode, AppResultCode::SUCCESS);
    EXPECT_EQ(result->sFileStates.front()->strStorePath, dest + "/docs");
    EXPECT_EQ(readAll(dest + "/.hidden"), "mine\n");
    EXPECT_EQ(readAll(dest + "/.hidden 2"), "archive hidden\n");
    EXPECT_EQ(readAll(dest + "/docs/a.txt"), "archive docs a\n");
}

TEST_F(ExtractEndToEnd, ChosenItemsLandDirectlyInTheDestination)
{
    const QString dest = opstest::scratchDir("chosen");
    opstest::writeFile(dest + "/docs/mine.txt", "mine\n");
    opstest::writeFile(dest + "/a.txt", "my a\n");

    // A file two levels deep of a multi-level archive: no folder named after the archive remains.
    EXPECT_EQ(job.extractChosen(fixture("multi.zip"), {row("b/c.txt", false)}, dest), QStringList{dest + "/c.txt"});
    // Files inside the one top-level folder: the user's folder of that name is left where it is.
    EXPECT_EQ(job.extractChosen(fixture("docs.zip"), {row("docs/a.txt", false), row("docs/sub", true)}, dest),
              (QStringList{dest + "/a 2.txt", dest + "/sub"}));
    EXPECT_EQ(readAll(dest + "/a.txt"), "my a\n");
    EXPECT_EQ(readAll(dest + "/a 2.txt"), "archive docs a\n");
    EXPECT_EQ(treeOf(dest + "/docs"), QStringList{"mine.txt"});
    // Entries are literal names: "*.txt" and "-rf" select only themselves.
    EXPECT_EQ(job.extractChosen(fixture("switches.zip"), {row("*.txt", false), row("-rf", false)}, dest),
              (QStringList{dest + "/*.txt", dest + "/-rf"}));
    EXPECT_EQ(opstest::namesIn(dest),
              (QStringList{"*.txt", "-rf", "a 2.txt", "a.txt", "c.txt", "docs", "sub"}));

    // The one top-level folder chosen whole is extracted in place, the namesake moved aside.
    EXPECT_EQ(job.extractChosen(fixture("docs.zip"), {row("docs", true)}, dest), QStringList{dest + "/docs"});
    EXPECT_EQ(treeOf(dest + "/docs 2"), QStringList{"mine.txt"});
    EXPECT_EQ(readAll(dest + "/docs/sub/b.txt"), "archive docs b\n");
    EXPECT_EQ(job.host.reveals.last(), QStringList{dest + "/docs"});

    // A chosen entry that climbs out is read where the engine writes it: inside.
    const QString inner = dest + "/inner";
    QDir().mkpath(inner);
    EXPECT_EQ(job.extractChosen(fixture("up.tar"), {row("../victim", false)}, inner), QStringList{inner + "/victim"});
    EXPECT_EQ(opstest::namesIn(inner), QStringList{"victim"});
    EXPECT_FALSE(QFileInfo::exists(dest + "/victim"));

    const QString scratch = globalGetTemporaryPath() + "ChooseFileDir";
    EXPECT_TRUE(QFileInfo(scratch).isDir());
    EXPECT_TRUE(opstest::namesIn(scratch).isEmpty());
}

TEST_F(ExtractEndToEnd, AnEmptyRequestListCompletesWithoutAJob)
{
    const auto result = job.extract({});
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->sFileStates.empty());
}

TEST_F(ExtractEndToEnd, AVolumeSetIsExtractedOnceFromItsFirstVolume)
{
    const QString dir = opstest::scratchDir("volumes");
    QByteArray noise;
    for (int i = 0; i < 40000; ++i)
        noise.append(char((i * 7919) % 251));
    opstest::writeFile(dir + "/src/big.bin", noise);
    ASSERT_EQ(opstest::reference7z({"a", "-bd", "-mx=0", "-v16k", dir + "/set/a.7z", dir + "/src/big.bin"}), 0);
    ASSERT_TRUE(QFileInfo::exists(dir + "/set/a.7z.003"));
    const QString dest = dir + "/dest";
    QDir().mkpath(dest);
    const auto result = job.extract({opstest::extractRequest(dir + "/set/a.7z.002", dest), opstest::extractRequest(dir + "/set/a.7z.001", dest),
                                 opstest::extractRequest(dir + "/set/a.7z.003", dest)});
    ASSERT_EQ(result->sFileStates.size(), 1u);
    EXPECT_EQ(result->sFileStates.front()->strArchivePath, dir + "/set/a.7z.001");
    EXPECT_EQ(result->sFileStates.front()->iResultCode, AppResultCode::SUCCESS);
    QFile out(dest + "/big.bin");
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_TRUE(brambole::test::sameBytes(out.readAll(), noise));
}

TEST_F(ExtractEndToEnd, LzipCompressedTarTakesTheLzipRouteAndASecondPass)
{
    const QString dir = opstest::scratchDir("tlz");
    ASSERT_TRUE(QFile::copy(fixture("x.tar.gz"), dir + "/x.tar.gz"));
    ASSERT_EQ(brambole::test::runCommand("cd '" + dir.toStdString() + "' && gzip -d x.tar.gz && lzip x.tar"), 0);
    const QString dest = dir + "/dest";
    opstest::writeFile(dest + "/x.tar", "my own file named like the inner tar\n");
    const auto result = job.extract({opstest::extractRequest(dir + "/x.tar.lz", dest)});
    EXPECT_EQ(result->sFileStates.front()->iResultCode, AppResultCode::SUCCESS);
    EXPECT_EQ(readAll(dest + "/x/inner.txt"), "inner\n");
    // The lzip tool replaces its output file; it wrote in the job's staging folder, not over this one.
    EXPECT_EQ(readAll(dest + "/x.tar"), "my own file named like the inner tar\n");
    EXPECT_EQ(opstest::namesIn(dest), (QStringList{"x", "x.tar"}));
}

// The folder of a compressed tar of several items is named after the archive, by the free-name rule,
// also when its inner tar had to take a free name beside the user's own tar of that name: "x", then
// "x 2", never the inner tar's "x 2".
TEST_F(ExtractEndToEnd, ACompressedTarsFolderIsNamedAfterTheArchiveNotItsInnerTar)
{
    const QString dir = opstest::scratchDir("tarname");
    opstest::writeFile(dir + "/src/a.txt", "a\n");
    opstest::writeFile(dir + "/src/b.txt", "b\n");
    ASSERT_EQ(opstest::reference7z({"a", "-bd", "-ttar", dir + "/x.tar", dir + "/src/a.txt", dir + "/src/b.txt"}), 0);
    ASSERT_EQ(opstest::reference7z({"a", "-bd", "-tgzip", dir + "/x.tar.gz", dir + "/x.tar"}), 0);
    ASSERT_EQ(brambole::test::runCommand("cd '" + dir.toStdString() + "' && lzip -k x.tar"), 0);
    for (const char* archive : {"x.tar.gz", "x.tar.lz"}) {
        SCOPED_TRACE(archive);
        const QString dest = dir + "/dest-" + archive;
        opstest::writeFile(dest + "/x.tar", "my own tar\n");
        for (const QString& expected : {QStringLiteral("x"), QStringLiteral("x 2")}) {
            const auto result = job.extract({opstest::extractRequest(dir + "/" + archive, dest)}, true);
            const ArchiveFileInfo& entry = *result->sFileStates.front();
            EXPECT_EQ(entry.iResultCode, AppResultCode::SUCCESS);
            EXPECT_EQ(entry.strStorePath, dest + "/" + expected);
            EXPECT_EQ(readAll(dest + "/" + expected + "/b.txt"), "b\n");
        }
        EXPECT_EQ(opstest::namesIn(dest), (QStringList{"x", "x 2", "x.tar"}));
        EXPECT_EQ(readAll(dest + "/x.tar"), "my own tar\n");
    }
}

// A failed extraction keeps what it could read, but beside the user's item of the same name, never in
// its place, and the window says where: one stream of each kind cut in half, an archive of many items
// whose second file fails its CRC (damaged.zip), and chosen items of it (its one top-level folder whole,
// a file inside it). The user's item keeps its name and its bytes.
TEST_F(ExtractEndToEnd, AFailedExtractionNeverTakesTheNameOfTheUsersItem)
{
    const QString streams = opstest::scratchDir("failed-streams");
    ASSERT_EQ(brambole::test::runCommand(
                  "cd '" + streams.toStdString() +
                  "' && python3 -c \"import random; open('cut.bin', 'wb').write(random.Random(5).randbytes(70000))\""
                  " && xz -k cut.bin && gzip -k cut.bin && bzip2 -k cut.bin"
                  " && for f in cut.bin.xz cut.bin.gz cut.bin.bz2; do truncate -s $(( $(stat -c %s $f) / 2 )) $f; done"),
              0);
    const QByteArray whole = [&] {
        QFile f(streams + "/cut.bin");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    struct Case {
        QString archive;
        QList<FileInfoPtr> chosen;  // none: the whole archive
        QString own;                // the user's item, named like the archive's item
        bool ownIsFolder;
        QString keptAs;             // where what was kept of the archive goes
    };
    const Case cases[] = {
        {streams + "/cut.bin.xz", {}, "cut.bin", false, "cut 2.bin"},
        {streams + "/cut.bin.gz", {}, "cut.bin", false, "cut 2.bin"},
        {streams + "/cut.bin.bz2", {}, "cut.bin", false, "cut 2.bin"},
        {fixture("damaged.zip"), {}, "good", true, "good 2"},
        {fixture("damaged.zip"), {row("good", true)}, "good", true, "good 2"},
        {fixture("damaged.zip"), {row("good/two.txt", false)}, "two.txt", false, "two 2.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.archive + " " + c.own).toStdString());
        const QString dest = opstest::scratchDir("failed-namesake");
        const QString mine = c.ownIsFolder ? dest + "/" + c.own + "/mine.txt" : dest + "/" + c.own;
        opstest::writeFile(mine, "mine\n");
        job.host.problemAlerts.clear();
        if (c.chosen.isEmpty()) {
            UncompressFileInfo request = opstest::extractRequest(c.archive, dest);
            request.bEnableNotify = true;
            const auto result = job.extract({request});
            EXPECT_EQ(result->sFileStates.front()->iResultCode, AppResultCode::E_FAILED);
            EXPECT_EQ(result->sFileStates.front()->strStorePath, dest + "/" + c.keptAs);
        } else {
            EXPECT_TRUE(job.extractChosen(c.archive, c.chosen, dest).isEmpty());
        }
        ASSERT_TRUE(opstest::waitUntil([&] { return !job.host.problemAlerts.isEmpty(); }, 5000));

        EXPECT_EQ(readAll(mine), "mine\n");
        if (c.ownIsFolder) {
            EXPECT_EQ(treeOf(dest + "/" + c.own), QStringList{"mine.txt"});
        }
        QStringList names{c.keptAs, c.own};
        names.sort();
        EXPECT_EQ(opstest::namesIn(dest), names);
        if (c.own == "cut.bin") {
            // What could be decoded before the cut (bzip2 gives nothing of a cut block).
            QFile kept(dest + "/" + c.keptAs);
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_TRUE(whole.startsWith(kept.readAll()));
        } else if (c.ownIsFolder) {
            EXPECT_EQ(readAll(dest + "/" + c.keptAs + "/one.txt"), "first file is fine\n");
        }
        const auto& alert = job.host.problemAlerts.front();
        EXPECT_TRUE(alert.failed);
        EXPECT_TRUE(alert.message.startsWith(localizedString("msg.extractFail"))) << alert.message.toStdString();
        EXPECT_TRUE(alert.message.contains(localizedString("msg.extractFailedKeptBeside").arg(c.own, c.keptAs)))
            << alert.message.toStdString();
        EXPECT_TRUE(alert.message.contains(localizedString("msg.extractFailedItems"))) << alert.message.toStdString();
    }
}

TEST_F(ExtractEndToEnd, ACancelledExtractionLeavesTheNamesakeWhereItWas)
{
    const QString dir = opstest::scratchDir("cancel-namesake");
    const QString archive = encrypted7z(dir, "data.7z", false);  // names readable, data encrypted
    const QString dest = dir + "/dest";
    opstest::writeFile(dest + "/docs/mine.txt", "mine\n");
    prompt.script({{true, "pw", [] { ZipManager::share().userCancelWork(); }}});
    const auto result = job.extract({opstest::extractRequest(archive, dest)});
    EXPECT_EQ(result->sFileStates.front()->iResultCode, AppResultCode::E_USER_CANCEL);
    EXPECT_EQ(treeOf(dest), (QStringList{"docs", "docs/mine.txt"}));
}

// Both fail as an extraction; in the window a file that is no archive also says so. Neither claims that
// items were kept.
TEST_F(ExtractEndToEnd, AnUnreadableArchiveGivesAFailureEntryAndNotice)
{
    struct Recorder : platform::Notifier {
        void notify(const QString& title, const QString& message, const std::optional<QString>&,
                    platform::NotificationShown told) override
        {
            shown << title + ": " + message;
            if (told)
                told(true);
        }
        QStringList shown;
    } notifier;
    struct Host : OperationHost {
        void revealFiles(const QStringList&) override {}
        void showMessage(const QString& text) override { told << text; }
        void showItemProblems(const QString&, const QString& message, const QStringList&, bool) override
        {
            told << message;
        }
        QStringList told;
    } host;
    struct Case {
        const char* name;
        QByteArray content;
        AppResultCode code;
        const char* reasonKey;  // what the window says after the outcome, or nullptr
    };
    const Case cases[] = {
        {"notes.zip", "plain text, not an archive", AppResultCode::E_NOT_ARCHIVE, "msg.extractNotArchive"},
        {"broken.zip", QByteArray("PK\x03\x04", 4) + QByteArray(64, 'x'), AppResultCode::E_FAILED, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notifier.shown.clear();
        host.told.clear();
        platform::setNotifier(&notifier);
        ZipManager::share().setHost(&host);
        const QString dir = opstest::scratchDir("unreadable");
        const QString dest = dir + "/dest";
        opstest::writeFile(dest + "/keep.txt", "keep\n");
        UncompressFileInfo info = opstest::extractRequest(opstest::writeFile(dir + u'/' + c.name, c.content), dest);
        info.bEnableNotify = true;
        const auto result = job.extract({info});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !host.told.isEmpty(); }, 10000));
        platform::setNotifier(nullptr);
        ZipManager::share().setHost(nullptr);
        const ArchiveFileInfo& entry = *result->sFileStates.front();
        EXPECT_EQ(entry.iResultCode, c.code);
        EXPECT_TRUE(entry.strStorePath.isEmpty());
        EXPECT_FALSE(entry.bArchiveHasMultilevelDirectory);
        const QString failed = localizedString("msg.extractFail");
        EXPECT_EQ(notifier.shown, QStringList{QString::fromLatin1(c.name) + ": " + failed});
        EXPECT_TRUE(host.told.first().startsWith(failed));
        if (c.reasonKey) {
            EXPECT_EQ(host.told.first(), failed + u'\n' + localizedString(c.reasonKey));
        }
        EXPECT_FALSE(host.told.first().contains(localizedString("msg.extractFailedItems")));
        EXPECT_EQ(opstest::namesIn(dest), QStringList{"keep.txt"});
    }
}
