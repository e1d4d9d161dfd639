#include "support/test_env.h"

#include <QDir>
#include <QFile>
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
    // The running window tells what cannot be used; the start that handed it over says nothing more.
    EXPECT_FALSE(QString::fromUtf8(second.readAllStandardError()).contains(QStringLiteral("does not exist")));
    EXPECT_EQ(first.state(), QProcess::Running);

    // A wrong command line is refused before anything starts, naming the argument at fault.
    QProcess wrong;
    wrong.setProcessEnvironment(env);
    wrong.start(program, {QStringLiteral("--delete"), QStringLiteral("x")});
    ASSERT_TRUE(wrong.waitForFinished(20000));
    EXPECT_EQ(wrong.exitCode(), 2);
    EXPECT_TRUE(QString::fromUtf8(wrong.readAllStandardError()).startsWith(
        QStringLiteral("brambole: unknown option \u201c--delete\u201d\n\nUsage: brambole ")));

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

// Starts from a terminal never abort, whatever the platform variable holds. Without a display a start
// names what cannot be used, says in one line that no window can be opened and ends with status 1; a
// running instance still takes its files, and the hand-over needs no runtime folder (the channel then
// lives in the user's cache, which Qt is given as its runtime folder too).
TEST(SecondStartTest, StartsWithoutADisplayOrARuntimeFolder)
{
    const QString program = QStringLiteral(BRAMBOLE_BINARY_DIR "/src/app/brambole");
    if (!QFileInfo(program).isExecutable())
        GTEST_SKIP() << "the application is not built";
    const QString root = QString::fromStdString(brambole::test::makeScratchDir("terminal"));
    QProcessEnvironment terminal = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_SESSION_TYPE", "QT_QPA_PLATFORM",
                             "XDG_RUNTIME_DIR"})
        terminal.remove(QString::fromLatin1(name));
    terminal.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
    const QString archive = root + QStringLiteral("/a.zip"), missing = root + QStringLiteral("/no-such.zip");
    QFile(archive).open(QIODevice::WriteOnly);
    const QString unset = QStringLiteral("brambole: no window can be opened: no display is set (neither DISPLAY nor "
                                         "WAYLAND_DISPLAY).\n");

    const auto run = [&](const QProcessEnvironment& env, const QStringList& args, QString* err) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program, args);
        if (!p.waitForFinished(20000)) {
            p.kill();
            p.waitForFinished();
            return -1;
        }
        *err = QString::fromUtf8(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : 128 + p.exitCode();
    };
    const auto notAnswering = [](const char* display) {
        return QStringLiteral("brambole: no window can be opened: the display \u201c%1\u201d does not answer.\n")
            .arg(QLatin1String(display));
    };
    const auto noPlugin = [](const char* named) {
        return QStringLiteral("brambole: no window can be opened: Qt has no platform plug-in of those named in \u201c%1\u201d.\n")
            .arg(QLatin1String(named));
    };
    struct Case {
        const char* name;
        QString display;   // empty: none
        QString platform;  // QT_QPA_PLATFORM; empty: none
        QStringList args;
        int status;
        QString says;  // the whole of standard error
    };
    const Case cases[] = {
        {"a missing path", {}, {}, {missing}, 1, QStringLiteral("brambole: \u201c%1\u201d does not exist.\n").arg(missing) + unset},
        {"an archive", {}, {}, {QStringLiteral("--extract"), archive}, 1, unset},
        {"nothing", {}, {}, {}, 1, unset},
        {"a display that does not answer", QStringLiteral(":9917"), {}, {archive}, 1, notAnswering(":9917")},
        // Whatever the platform variable holds, a start that cannot open a window ends in one line.
        {"xcb without a display", {}, QStringLiteral("xcb"), {archive}, 1, unset},
        {"xcb at a display that does not answer", QStringLiteral(":9917"), QStringLiteral("xcb"), {archive}, 1,
         notAnswering(":9917")},
        {"xcb with options", QStringLiteral(":9917"), QStringLiteral("xcb:nograb"), {archive}, 1, notAnswering(":9917")},
        {"wayland while only X is named", QStringLiteral(":9917"), QStringLiteral("wayland"), {archive}, 1,
         notAnswering("wayland-0")},
        {"a list of platforms none of which starts", QStringLiteral(":9917"), QStringLiteral("wayland-egl;xcb"), {archive}, 1,
         notAnswering("wayland-0")},
        {"a frame buffer that cannot be used", {}, QStringLiteral("linuxfb:fb=/nonexistent/fb9"), {archive}, 1,
         QStringLiteral("brambole: no window can be opened: the frame buffer \u201c/nonexistent/fb9\u201d cannot be used.\n")},
        {"an unknown platform", QStringLiteral(":9917"), QStringLiteral("foo"), {archive}, 1, noPlugin("foo")},
        // Qt's own options on the command line are judged as the variables are, and the command line wins.
        {"-platform xcb without a display", {}, {}, {QStringLiteral("-platform"), QStringLiteral("xcb"), archive}, 1, unset},
        {"-platform wayland without a compositor", {}, {}, {QStringLiteral("-platform"), QStringLiteral("wayland"), archive},
         1, notAnswering("wayland-0")},
        {"-platform naming no plug-in", {}, {}, {QStringLiteral("-platform"), QStringLiteral("bogus"), archive}, 1,
         noPlugin("bogus")},
        {"-platform naming no plug-in, with a display", QStringLiteral(":9917"), {},
         {archive, QStringLiteral("-platform"), QStringLiteral("bogus")}, 1, noPlugin("bogus")},
        {"-platform over the variable", {}, QStringLiteral("offscreen"), {QStringLiteral("-platform"), QStringLiteral("xcb"), archive},
         1, unset},
        {"-display that does not answer", {}, {}, {QStringLiteral("-display"), QStringLiteral(":9917"), archive}, 1,
         notAnswering(":9917")},
        {"--display that does not answer", {}, {}, {QStringLiteral("--display"), QStringLiteral(":9917"), missing}, 1,
         QStringLiteral("brambole: \u201c%1\u201d does not exist.\n").arg(missing) + notAnswering(":9917")},
        // Where the platform named can open a window, the option is taken and the start goes on: here to
        // end without one, having nothing it could open.
        {"-platform that opens a window", {}, {}, {QStringLiteral("-platform"), QStringLiteral("offscreen"), missing}, 1,
         QStringLiteral("brambole: \u201c%1\u201d does not exist.\n").arg(missing)},
        {"-display beside a platform that needs none", {}, QStringLiteral("offscreen"),
         {QStringLiteral("-display"), QStringLiteral(":9917"), missing}, 1,
         QStringLiteral("brambole: \u201c%1\u201d does not exist.\n").arg(missing)},
        {"a path after -- named like an option", {}, {}, {QStringLiteral("--"), QStringLiteral("-platform")}, 1,
         QStringLiteral("brambole: \u201c%1/-platform\u201d does not exist.\n").arg(QDir::currentPath()) + unset},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment env = terminal;
        if (!c.display.isEmpty())
            env.insert(QStringLiteral("DISPLAY"), c.display);
        if (!c.platform.isEmpty())
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), c.platform);
        QString err;
        EXPECT_EQ(run(env, c.args, &err), c.status);
        EXPECT_EQ(err, c.says);
    }
    QString err;
    EXPECT_EQ(run(terminal, {QStringLiteral("--bogus")}, &err), 2);
    EXPECT_TRUE(err.startsWith(QStringLiteral("brambole: unknown option \u201c--bogus\u201d\n"))) << qPrintable(err);

    // A window without a runtime folder: later starts, with or without a display, hand their files to it.
    QProcessEnvironment windowed = terminal;
    windowed.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess first;
    first.setProcessEnvironment(windowed);
    first.start(program, {});
    ASSERT_TRUE(first.waitForStarted(10000));
    const QString folder = root + QStringLiteral("/cache/Brambole/instance");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(folder + QStringLiteral("/brambole.socket")); }, 20000));
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(run(terminal, {}, &err), 0) << qPrintable(err);
    EXPECT_EQ(run(windowed, {}, &err), 0) << qPrintable(err);
    // A platform that cannot start still hands the files over.
    QProcessEnvironment x11 = terminal;
    x11.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    x11.insert(QStringLiteral("DISPLAY"), QStringLiteral(":9917"));
    EXPECT_EQ(run(x11, {archive}, &err), 0) << qPrintable(err);
    EXPECT_EQ(first.state(), QProcess::Running);
    first.terminate();
    if (!first.waitForFinished(10000))
        first.kill();
    // Qt was given the channel's private folder as its runtime folder: it had nothing to warn about.
    EXPECT_FALSE(QString::fromLocal8Bit(first.readAllStandardError()).contains(QStringLiteral("XDG_RUNTIME_DIR")));
}

// A runtime folder that is named but cannot be used (missing, open to others) counts as none: the window
// runs with the private folder in the cache as its runtime folder, Qt says nothing about the one named,
// and nothing is made in the temporary folder (Qt's own fallback is "runtime-USER" there).
TEST(SecondStartTest, AnUnusableRuntimeFolderCountsAsNone)
{
    const QString program = QStringLiteral(BRAMBOLE_BINARY_DIR "/src/app/brambole");
    if (!QFileInfo(program).isExecutable())
        GTEST_SKIP() << "the application is not built";
    const QString root = QString::fromStdString(brambole::test::makeScratchDir("unusable-runtime"));
    const QString open = root + QStringLiteral("/open");
    ASSERT_TRUE(QDir().mkpath(open));
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0755), 0);
    for (const QString& runtime : {root + QStringLiteral("/missing"), open}) {
        SCOPED_TRACE(runtime.toStdString());
        const QString tmp = QString::fromStdString(brambole::test::makeScratchDir("tmp"));
        const QString cache = QString::fromStdString(brambole::test::makeScratchDir("cache"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
        env.insert(QStringLiteral("TMPDIR"), tmp);
        QProcess window;
        window.setProcessEnvironment(env);
        window.start(program, {});
        ASSERT_TRUE(window.waitForStarted(10000));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return QFileInfo::exists(cache + QStringLiteral("/Brambole/instance/brambole.socket")); }, 20000));
        window.terminate();
        if (!window.waitForFinished(10000))
            window.kill();
        window.waitForFinished();
        EXPECT_FALSE(QString::fromLocal8Bit(window.readAllStandardError()).contains(QStringLiteral("XDG_RUNTIME_DIR")));
        const QStringList made = QDir(tmp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        EXPECT_TRUE(made.isEmpty()) << qPrintable(made.join(u' '));
        EXPECT_FALSE(QFileInfo::exists(runtime + QStringLiteral("/brambole.socket")));
    }
}

}  // namespace
