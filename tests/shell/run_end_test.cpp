// The application itself, ended from outside: a termination signal ends it as Quit does (it cleans up),
// and what a killed run left behind (its scratch folder in the cache, the hidden staging folder of an
// extraction) is gone after the next start.

#include "support/reference_7z.h"
#include "support/test_env.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

namespace {

const QString kProgram = QStringLiteral(BRAMBOLE_BINARY_DIR "/src/app/brambole");

// A private set of user folders, so that the runs never see the real user's cache or settings.
struct UserFolders {
    QString root;
    QProcessEnvironment env;

    explicit UserFolders(const char* hint)
    {
        root = QString::fromStdString(brambole::test::makeScratchDir(hint));
        env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            const QString folder = root + u'/' + QString::fromLatin1(name).toLower();
            QDir().mkpath(folder);
            ::chmod(QFile::encodeName(folder).constData(), 0700);
            env.insert(QString::fromLatin1(name), folder);
        }
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    QString socket() const { return env.value(QStringLiteral("XDG_RUNTIME_DIR")) + QStringLiteral("/brambole.socket"); }
    QString cache() const { return env.value(QStringLiteral("XDG_CACHE_HOME")); }
};

// Folders below `folder` whose name starts with the prefix; links are not followed.
QStringList foldersNamed(const QString& folder, const QString& prefix)
{
    QStringList found;
    QDirIterator it(folder, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileName().startsWith(prefix))
            found << path;
    }
    found.sort();
    return found;
}

// Starts the application and waits until it listens and has made its scratch folder.
bool start(QProcess& app, const UserFolders& user, const QStringList& args = {})
{
    app.setProcessEnvironment(user.env);
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    QFile::remove(user.socket());
    app.start(kProgram, args);
    if (!app.waitForStarted(10000))
        return false;
    return QTest::qWaitFor(
        [&] { return QFileInfo::exists(user.socket()) && !foldersNamed(user.cache(), QStringLiteral("scratch-")).isEmpty(); },
        30000);
}

void stop(QProcess& app)
{
    if (app.state() == QProcess::NotRunning)
        return;
    app.terminate();
    if (!app.waitForFinished(20000))
        app.kill();
    app.waitForFinished(5000);
}

// A zip whose entry is encrypted: its listing needs no password, its extraction waits in the password
// window, with the staging folder made beside the destination.
QString lockedZip(const QString& folder)
{
    QDir().mkpath(folder + QStringLiteral("/src"));
    QFile f(folder + QStringLiteral("/src/secret.txt"));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("secret\n");
    f.close();
    const QString zip = folder + QStringLiteral("/locked.zip");
    EXPECT_EQ(brambole::test::reference7z({"a", "-bd", "-tzip", "-ppw", zip, folder + QStringLiteral("/src/secret.txt")}), 0);
    return zip;
}

// Starts an extraction of the locked zip and waits until it stands in the password window with its
// staging folder made.
bool startWaitingExtraction(QProcess& app, const UserFolders& user, const QString& zip)
{
    return start(app, user, {QStringLiteral("--extract"), zip})
           && QTest::qWaitFor(
               [&] { return !foldersNamed(QFileInfo(zip).path(), QStringLiteral(".brambole-extract-")).isEmpty(); }, 30000);
}

TEST(RunEnd, TerminationSignalsEndTheRunAsQuitDoes)
{
    if (!QFileInfo(kProgram).isExecutable())
        GTEST_SKIP() << "the application is not built";
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        const UserFolders user("run-end-signal");
        QProcess app;
        ASSERT_TRUE(start(app, user));
        ASSERT_EQ(::kill(pid_t(app.processId()), signalNumber), 0);
        const bool ended = app.waitForFinished(30000);
        if (!ended)
            app.kill();
        ASSERT_TRUE(ended);
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app.exitCode(), 0);
        EXPECT_EQ(foldersNamed(user.cache(), QStringLiteral("scratch-")), QStringList());
    }
}

// A signal that comes while an extraction waits for its password cancels the job: its staging folder
// goes, nothing is extracted, and the run ends cleanly.
TEST(RunEnd, ATerminationSignalDuringAnExtractionCancelsItAndCleansUp)
{
    if (!QFileInfo(kProgram).isExecutable())
        GTEST_SKIP() << "the application is not built";
    const UserFolders user("run-end-job");
    const QString zip = lockedZip(user.root + QStringLiteral("/work"));
    const QString folder = QFileInfo(zip).path();
    QProcess app;
    ASSERT_TRUE(startWaitingExtraction(app, user, zip));
    ASSERT_EQ(::kill(pid_t(app.processId()), SIGTERM), 0);
    const bool ended = app.waitForFinished(30000);
    if (!ended)
        app.kill();
    ASSERT_TRUE(ended);
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(foldersNamed(folder, QStringLiteral(".brambole-extract-")), QStringList());
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/secret.txt")));
    EXPECT_EQ(foldersNamed(user.cache(), QStringLiteral("scratch-")), QStringList());
}

// A run killed outright cannot clean up; the next start removes what it left, and nothing of a run
// that still goes on.
TEST(RunEnd, AKilledRunsScratchAndStagingFoldersGoAtTheNextStart)
{
    if (!QFileInfo(kProgram).isExecutable())
        GTEST_SKIP() << "the application is not built";
    const UserFolders user("run-end-kill");
    const QString zip = lockedZip(user.root + QStringLiteral("/work"));
    const QString folder = QFileInfo(zip).path();

    QProcess killed;
    ASSERT_TRUE(startWaitingExtraction(killed, user, zip));
    killed.kill();
    ASSERT_TRUE(killed.waitForFinished(10000));
    const QStringList leftScratch = foldersNamed(user.cache(), QStringLiteral("scratch-"));
    const QStringList leftStaging = foldersNamed(folder, QStringLiteral(".brambole-extract-"));
    ASSERT_EQ(leftScratch.size(), 1);
    ASSERT_EQ(leftStaging.size(), 1);
    // A folder of the same look that no run noted is the user's own and stays.
    QDir().mkpath(folder + QStringLiteral("/.brambole-extract-Mine00"));

    // A scratch folder of a run that still goes on stays as well.
    QProcess alive;
    alive.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(alive.waitForStarted(5000));
    const QString aliveScratch =
        QFileInfo(leftScratch.first()).path() + QStringLiteral("/scratch-%1-Alive0").arg(alive.processId());
    QDir().mkpath(aliveScratch);

    QProcess next;
    ASSERT_TRUE(start(next, user));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(leftScratch.first()); }, 20000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(leftStaging.first()); }, 20000));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/.brambole-extract-Mine00")));
    EXPECT_TRUE(QFileInfo::exists(aliveScratch));
    EXPECT_TRUE(QFileInfo::exists(zip));
    stop(next);
    alive.kill();
    alive.waitForFinished(5000);
}

}  // namespace
