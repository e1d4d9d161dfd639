#include "support/test_env.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The application itself, started twice: the second start must hand its request to the first and
// end at once instead of opening a window of its own.
TEST(SecondStartTest, TheProgramForwardsToTheRunningInstanceAndEnds)
{
    const QString program = QStringLiteral(BRAMBOLE_BINARY_DIR "/src/app/brambole");
    if (!QFileInfo(program).isExecutable())
        GTEST_SKIP() << "the application is not built";
    const QString runtime = QString::fromStdString(brambole::test::makeScratchDir("runtime"));
    ::chmod(QFile::encodeName(runtime).constData(), 0700);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    QProcess first;
    first.setProcessEnvironment(env);
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first.start(program, {});
    ASSERT_TRUE(first.waitForStarted(10000));
    const QString socket = runtime + QStringLiteral("/brambole.socket");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(socket); }, 20000));

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(program, {QStringLiteral("--extract"), runtime + QStringLiteral("/no-such.zip")});
    const bool ended = second.waitForFinished(20000);
    if (!ended)
        second.kill();
    EXPECT_TRUE(ended) << "the second start opened its own window";
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    // A wrong command line is refused before anything starts.
    QProcess wrong;
    wrong.setProcessEnvironment(env);
    wrong.start(program, {QStringLiteral("--delete"), QStringLiteral("x")});
    ASSERT_TRUE(wrong.waitForFinished(20000));
    EXPECT_EQ(wrong.exitCode(), 2);

    first.terminate();
    if (!first.waitForFinished(10000))
        first.kill();
    ASSERT_FALSE(QFileInfo::exists(socket));

    // With no window up, a start with nothing it could hand over says so and ends without one; the usage
    // and the version need no window either.
    struct Case {
        const char* name;
        QStringList args;
        int status;
        QProcess::ProcessChannel channel;
        QString says;
    };
    const QString missing = runtime + QStringLiteral("/no-such.zip");
    const Case cases[] = {
        {"a missing archive", {QStringLiteral("--extract"), missing}, 1, QProcess::StandardError,
         QStringLiteral("brambole: \u201c%1\u201d does not exist.\n").arg(missing)},
        {"a folder to open", {runtime}, 1, QProcess::StandardError,
         QStringLiteral("brambole: \u201c%1\u201d is a folder, not an archive").arg(runtime)},
        {"help", {QStringLiteral("--help")}, 0, QProcess::StandardOutput, QStringLiteral("Usage: brambole ")},
        {"version", {QStringLiteral("--version")}, 0, QProcess::StandardOutput, QStringLiteral("brambole 0.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess alone;
        alone.setProcessEnvironment(env);
        alone.start(program, c.args);
        const bool done = alone.waitForFinished(20000);
        if (!done)
            alone.kill();
        ASSERT_TRUE(done) << "it opened a window";
        EXPECT_EQ(alone.exitCode(), c.status);
        alone.setReadChannel(c.channel);
        EXPECT_TRUE(QString::fromUtf8(alone.readAll()).contains(c.says));
        EXPECT_FALSE(QFileInfo::exists(socket));
    }
}

}  // namespace
