#include "platform/file_revealer.h"

#include <QDBusConnection>
#include <QDesktopServices>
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

// Catches what would go to the desktop's folder opener.
class OpenedFolders : public QObject {
    Q_OBJECT
public:
    OpenedFolders() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~OpenedFolders() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList paths;
public slots:
    void open(const QUrl& url) { paths.append(url.toLocalFile()); }
};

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
    OpenedFolders opened;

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
    EXPECT_TRUE(opened.paths.isEmpty());

    managerBus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
    managerBus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    QDBusConnection::disconnectFromBus("fake-fm");
}

TEST(FileRevealerTest, WithoutAFileManagerTheFoldersOpen)
{
    OpenedFolders opened;
    DBusFileRevealer offline(QDBusConnection(QStringLiteral("no-such-connection")));
    offline.revealFiles({QStringLiteral("/a/x"), QStringLiteral("/a/y"), QStringLiteral("/b/z")});
    EXPECT_EQ(opened.paths, (QStringList{QStringLiteral("/a"), QStringLiteral("/b")}));

    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") && QDBusConnection::sessionBus().isConnected()) {
        opened.paths.clear();
        DBusFileRevealer noDaemon;  // the bus is there, no file manager on it
        noDaemon.revealFiles({QStringLiteral("/c/w")});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.paths.isEmpty(); }, 10000));
        EXPECT_EQ(opened.paths, QStringList{QStringLiteral("/c")});
    }
}

}  // namespace

#include "file_revealer_test.moc"
