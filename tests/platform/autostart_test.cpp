#include "platform/autostart.h"

#include "platform/desktop_applications.h"
#include "support/test_env.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace platform;

// The entry goes into a private XDG config folder, never into the tester's own session.
class AutostartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        saved = qgetenv("XDG_CONFIG_HOME");
        hadSaved = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    }
    void TearDown() override
    {
        if (hadSaved)
            qputenv("XDG_CONFIG_HOME", saved);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    static QString read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QTemporaryDir dir{QString::fromStdString(brambole::test::privateRoot() + "/autostart-XXXXXX")};
    QByteArray saved;
    bool hadSaved = false;
};

TEST_F(AutostartTest, EntryIsWrittenWhereSessionManagersLookAndRemovedAgain)
{
    const QString entry = dir.path() + QStringLiteral("/autostart/brambole.desktop");
    EXPECT_EQ(autostartEntryPath(), entry);
    EXPECT_EQ(setStartAtLogin(false, QStringLiteral("/usr/bin/brambole")), QString()) << "nothing to remove";

    ASSERT_EQ(setStartAtLogin(true, QStringLiteral("/usr/bin/brambole")), QString());
    ASSERT_TRUE(QFileInfo::exists(entry));
    const QString text = read(entry);
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nType=Application\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=/usr/bin/brambole\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nName=Brambole\n")));

    // Written again (a moved program): replaced, not appended.
    ASSERT_EQ(setStartAtLogin(true, QStringLiteral("/opt/b/brambole")), QString());
    EXPECT_EQ(read(entry).count(QStringLiteral("\nExec=")), 1);
    EXPECT_TRUE(read(entry).contains(QStringLiteral("\nExec=/opt/b/brambole\n")));

    ASSERT_EQ(setStartAtLogin(false, QStringLiteral("/opt/b/brambole")), QString());
    EXPECT_FALSE(QFileInfo::exists(entry));
}

TEST_F(AutostartTest, AnUnwritableConfigFolderIsReportedNotIgnored)
{
    QFile blocker(dir.path() + QStringLiteral("/autostart"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
    blocker.close();
    EXPECT_FALSE(setStartAtLogin(true, QStringLiteral("/usr/bin/brambole")).isEmpty());
}

// An entry that cannot be removed (a folder stands in its place) is reported with the system's reason.
TEST_F(AutostartTest, AnEntryThatCannotBeRemovedSaysWhy)
{
    ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("/autostart/brambole.desktop/in")));
    const QString error = setStartAtLogin(false, QStringLiteral("/usr/bin/brambole"));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_NE(error, QStringLiteral("Unknown error"));
}

TEST_F(AutostartTest, ExecLineRunsThePathAsItStandsWhateverItHolds)
{
    // Each path as written to the Exec line, then as a desktop-entry reader splits it back.
    const struct {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/usr/bin/brambole", "/usr/bin/brambole"},
        {"/home/a b/brambole", "\"/home/a b/brambole\""},
        {"/x/$(touch pwned)/b", "\"/x/\\\\$(touch pwned)/b\""},
        {"/x/`id`/b", "\"/x/\\\\`id\\\\`/b\""},
        {"/x/\"q\"/b", "\"/x/\\\\\"q\\\\\"/b\""},
        {"/x/back\\slash", "\"/x/back\\\\\\\\slash\""},
        {"/x/100%/b", "/x/100%%/b"},
        {"/x/a;rm -rf ~/b", "\"/x/a;rm -rf ~/b\""},
        {"/x/new\nline", "\"/x/new\\nline\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(desktopExecArgument(QString::fromUtf8(c.path)), QString::fromUtf8(c.exec)) << c.path;
}

TEST_F(AutostartTest, EntryIsSkippedOnceTheProgramIsGone)
{
    // The entry's TryExec, read back as a session reads it, finds the program while it is installed
    // and no longer once it has been removed, whatever its path holds.
    const char* const folders[] = {"bin", "a b", "100%41 x", "back\\slash", "new\nline", "t\u00e9st"};
    for (const char* folder : folders) {
        SCOPED_TRACE(folder);
        const QString programDir = dir.path() + QStringLiteral("/") + QString::fromUtf8(folder);
        ASSERT_TRUE(QDir().mkpath(programDir));
        const QString program = programDir + QStringLiteral("/brambole");
        QFile file(program);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

        ASSERT_EQ(setStartAtLogin(true, program), QString());
        const QString tryExec = readDesktopEntryGroup(autostartEntryPath(), QStringLiteral("Desktop Entry"))
                                    .value(QStringLiteral("TryExec"));
        EXPECT_TRUE(isTryExecFound(tryExec)) << tryExec.toStdString();
        ASSERT_TRUE(QFile::remove(program));
        EXPECT_FALSE(isTryExecFound(tryExec)) << tryExec.toStdString();
    }
}

}  // namespace
