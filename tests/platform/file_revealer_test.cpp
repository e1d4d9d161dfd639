#include "platform/desktop_launch.h"
#include "platform/file_opener.h"
#include "platform/file_revealer.h"
#include "support/desktop_children.h"

#include <QDBusConnection>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace platform;

class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QList<QStringList> shown;
public slots:
    void ShowItems(const QStringList& uris, const QString& startupId)
    {
        Q_UNUSED(startupId);
        shown.append(uris);
    }
};

using brambole::test::CapturedStandardError;
using brambole::test::FakeXdgOpen;

TEST(FileRevealerTest, ParentFoldersOnceEachInOrder)
{
    EXPECT_EQ(distinctParentFolders({QStringLiteral("/a/x"), QStringLiteral("/b/y"), QStringLiteral("/a/z"),
                                     QStringLiteral("/a/sub/")}),
              (QStringList{QStringLiteral("/a"), QStringLiteral("/b")}));
}

// A file manager opens a window for every path of a request (Nemo does, even for paths of one
// folder): each folder is asked for once, with its first path.
TEST(FileRevealerTest, OneRequestPerFolderWithItsFirstPath)
{
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS") || !QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus (run the tests under dbus-run-session)";
    QDBusConnection managerBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-fm");
    FakeFileManager manager;
    ASSERT_TRUE(managerBus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                          QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(managerBus.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    FakeXdgOpen opener(0);

    struct Case {
        const char* name;
        QStringList paths;
        QList<QStringList> requests;
        QList<QUrl> urls;  // given as URLs instead of paths when not empty
    };
    const Case cases[] = {
        {"two items of one folder", {"/home/u/a b.zip", "/home/u/c"}, {{"file:///home/u/a%20b.zip"}}, {}},
        {"two folders", {"/home/u/a b.zip", "/srv/x#1.7z", "/home/u/c"},
         {{"file:///home/u/a%20b.zip"}, {"file:///srv/x%231.7z"}}, {}},
        {"nothing", {}, {}, {}},
        {"URLs of two folders", {}, {{"file:///home/u/a%20b.zip"}, {"file:///srv/x%231.7z"}},
         {QUrl::fromLocalFile("/home/u/a b.zip"), QUrl::fromLocalFile("/srv/x#1.7z")}},
        {"a URL of no local file", {}, {}, {QUrl("https://example.org/a.zip")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager.shown.clear();
        if (c.urls.isEmpty())
            globalShowInFinder(c.paths);
        else
            globalShowInFinder(c.urls);
        if (c.requests.isEmpty())
            QTest::qWait(50);
        else
            ASSERT_TRUE(QTest::qWaitFor([&] { return manager.shown.size() >= c.requests.size(); }, 10000));
        // Later requests would have come by now.
        QTest::qWait(50);
        EXPECT_EQ(manager.shown, c.requests);
    }
    EXPECT_TRUE(opener.opened().isEmpty());

    managerBus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
    managerBus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    QDBusConnection::disconnectFromBus("fake-fm");
}

TEST(FileRevealerTest, WithoutAFileManagerTheFoldersOpen)
{
    FakeXdgOpen opener(0);
    DBusFileRevealer offline(QDBusConnection(QStringLiteral("no-such-connection")));
    offline.revealFiles({QStringLiteral("/a/x"), QStringLiteral("/a/y"), QStringLiteral("/b/z")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return opener.opened().size() >= 2; }, 10000));
    // Each folder has an opener process of its own: they may report in either order.
    QStringList opened = opener.opened();
    opened.sort();
    EXPECT_EQ(opened, (QStringList{QStringLiteral("/a"), QStringLiteral("/b")}));

    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") && QDBusConnection::sessionBus().isConnected()) {
        FakeXdgOpen later(0);
        DBusFileRevealer noDaemon;  // the bus is there, no file manager on it
        noDaemon.revealFiles({QStringLiteral("/c/w")});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !later.opened().isEmpty(); }, 10000));
        EXPECT_EQ(later.opened(), QStringList{QStringLiteral("/c")});
    }
}

// The desktop's opener writes nowhere the user sees; what it could not do is told once per item.
TEST(FileRevealerTest, WhatTheOpenerCannotDoIsToldAndItWritesNowhere)
{
    QStringList told;
    setDesktopFailureTeller([&](const QString& sentence, DesktopAct) { told << sentence; });
    struct Case {
        const char* name;
        int status;  // the opener's
        bool reveal;  // else open
        QStringList told;
    };
    const Case cases[] = {
        {"a reveal done", 0, true, {}},
        {"a reveal not done", 3, true,
         {QStringLiteral("\u201c/a/x\u201d could not be shown: no file manager opened its folder."),
          QStringLiteral("\u201c/b/z\u201d could not be shown: no file manager opened its folder.")}},
        {"an open done", 0, false, {}},
        {"an open not done", 4, false, {QStringLiteral("\u201c/a/x\u201d could not be opened: no application opened it.")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        told.clear();
        FakeXdgOpen opener(c.status);
        CapturedStandardError terminal;
        if (c.reveal)
            DBusFileRevealer(QDBusConnection(QStringLiteral("no-such-connection")))
                .revealFiles({QStringLiteral("/a/x"), QStringLiteral("/a/y"), QStringLiteral("/b/z")});
        else
            EXPECT_TRUE(fileOpener().openFile(QStringLiteral("/a/x")));
        const qsizetype runs = c.reveal ? 2 : 1;
        ASSERT_TRUE(QTest::qWaitFor([&] { return opener.opened().size() == runs && told.size() >= c.told.size(); }, 10000));
        QTest::qWait(300);  // time for a sentence too many
        told.sort();
        EXPECT_EQ(told, c.told);
        EXPECT_EQ(terminal.text(), QString());
    }
    // No opener at all.
    told.clear();
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", "/nonexistent");
    EXPECT_FALSE(fileOpener().openFile(QStringLiteral("/a/x")));
    qputenv("PATH", path);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !told.isEmpty(); }, 10000));
    EXPECT_EQ(told, QStringList{QStringLiteral("\u201c/a/x\u201d could not be opened: no application opened it.")});
    setDesktopFailureTeller({});
}

// The same file asked for again and again (a key held down, an act repeated) while the desktop's opener
// still works at it: one opener runs for it, and its failure is told once. Another file is a request of
// its own; once the opener has ended, the file is opened anew.
TEST(FileRevealerTest, AFileAskedForAgainAtOnceGetsNoSecondOpener)
{
    QStringList told;
    setDesktopFailureTeller([&](const QString& sentence, DesktopAct) { told << sentence; });
    FakeXdgOpen opener(3, true);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(fileOpener().openFile(QStringLiteral("/a/x.bin")));
    EXPECT_TRUE(fileOpener().openFile(QStringLiteral("/a/y.bin")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return opener.opened().size() >= 2; }, 10000));
    QTest::qWait(300);  // time for an opener too many
    QStringList opened = opener.opened();
    opened.sort();
    EXPECT_EQ(opened, (QStringList{QStringLiteral("/a/x.bin"), QStringLiteral("/a/y.bin")}));
    EXPECT_TRUE(told.isEmpty());
    // An opener that still runs a while later is waiting on the application it started: a request then
    // is the user's again, and is handed on.
    QTest::qWait(2100);
    EXPECT_TRUE(fileOpener().openFile(QStringLiteral("/a/x.bin")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return opener.opened().size() >= 3; }, 10000));
    opener.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return told.size() >= 3; }, 10000));
    QTest::qWait(300);
    told.sort();
    EXPECT_EQ(told, (QStringList{QStringLiteral("\u201c/a/x.bin\u201d could not be opened: no application opened it."),
                                 QStringLiteral("\u201c/a/x.bin\u201d could not be opened: no application opened it."),
                                 QStringLiteral("\u201c/a/y.bin\u201d could not be opened: no application opened it.")}));
    EXPECT_TRUE(fileOpener().openFile(QStringLiteral("/a/x.bin")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return opener.opened().size() >= 4; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return told.size() >= 4; }, 10000));
    setDesktopFailureTeller({});
}

}  // namespace

#include "file_revealer_test.moc"
