#include "platform/notifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSignalSpy>
#include <QTest>
#include <QVariantMap>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace platform;

// Stands in for the desktop's notification daemon on the test's private session bus.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Posted {
        QString appName, icon, summary, body;
        QStringList actions;
        QVariantMap hints;
    };
    QList<Posted> posted;
    QList<uint> closed;
    QStringList capabilities{QStringLiteral("body")};

public slots:
    QStringList GetCapabilities() { return capabilities; }
    uint Notify(const QString& appName, uint replacesId, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout)
    {
        Q_UNUSED(replacesId);
        Q_UNUSED(timeout);
        posted.append({appName, icon, summary, body, actions, hints});
        return uint(100 + posted.size());
    }
    void CloseNotification(uint id) { closed.append(id); }
};

bool haveSessionBus()
{
    return std::getenv("DBUS_SESSION_BUS_ADDRESS") && QDBusConnection::sessionBus().isConnected();
}

TEST(NotifierTest, NotificationReachesTheDaemonAndIsClosedLater)
{
    if (!haveSessionBus())
        GTEST_SKIP() << "no session bus (run the tests under dbus-run-session)";
    // The daemon has its own connection, as it would in its own process.
    QDBusConnection daemonBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-daemon");
    ASSERT_TRUE(daemonBus.isConnected());
    FakeNotificationServer server;
    ASSERT_TRUE(daemonBus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                                         QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(daemonBus.registerService(QStringLiteral("org.freedesktop.Notifications")));

    DBusNotifier notifier(QDBusConnection::sessionBus(), std::chrono::milliseconds(50));
    QStringList played;
    notifier.setSoundPlayer([&](const QString& name) { played << name; });
    setNotifier(&notifier);
    globalShowScreenNotifyMessage(QStringLiteral("Done: a&b.zip"), QStringLiteral("<b>x</b> & y.7z"),
                                  QStringLiteral("mycomplete.aif"));
    setNotifier(nullptr);

    ASSERT_TRUE(QTest::qWaitFor([&] { return server.posted.size() == 1; }, 10000));
    const auto& n = server.posted.first();
    EXPECT_EQ(n.summary, QStringLiteral("Done: a&b.zip"));
    // The body may be read as markup by the daemon: a file name must reach the user as it stands.
    EXPECT_EQ(n.body, QStringLiteral("&lt;b&gt;x&lt;/b&gt; &amp; y.7z"));
    EXPECT_TRUE(n.actions.isEmpty());
    EXPECT_EQ(played, QStringList{QStringLiteral("mycomplete.aif")});

    ASSERT_TRUE(QTest::qWaitFor([&] { return server.closed.size() == 1; }, 10000));
    EXPECT_EQ(server.closed.first(), 101u);

    daemonBus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    daemonBus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    QDBusConnection::disconnectFromBus("fake-daemon");
}

TEST(NotifierTest, WithoutDaemonOrBusNothingIsShownAndNothingFails)
{
    // No daemon on the bus: the call fails quietly and no close is ever sent.
    if (haveSessionBus()) {
        ASSERT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(
            QStringLiteral("org.freedesktop.Notifications")));
        DBusNotifier notifier(QDBusConnection::sessionBus(), std::chrono::milliseconds(10));
        notifier.notify(QStringLiteral("t"), QStringLiteral("m"), QString());
        QTest::qWait(100);
    }
    // No bus at all.
    DBusNotifier offline(QDBusConnection(QStringLiteral("no-such-connection")), std::chrono::milliseconds(10));
    offline.notify(QStringLiteral("t"), QStringLiteral("m"), QString());
    // Without a notifier the message is dropped.
    setNotifier(nullptr);
    globalShowScreenNotifyMessage(QStringLiteral("t"), QStringLiteral("m"));
    SUCCEED();
}

// The daemon on its own connection, registered for the length of a test.
struct DaemonOnBus {
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-daemon-actions");
    FakeNotificationServer server;
    DaemonOnBus()
    {
        bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server, QDBusConnection::ExportAllSlots);
        bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }
    ~DaemonOnBus()
    {
        bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        QDBusConnection::disconnectFromBus("fake-daemon-actions");
    }
    void emitAction(uint id, const QString& key)
    {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                         QStringLiteral("org.freedesktop.Notifications"),
                                                         QStringLiteral("ActionInvoked"));
        signal << id << key;
        bus.send(signal);
    }
};

TEST(NotifierTest, ResultNoticeOffersShowInFolderWhereTheDaemonHasActions)
{
    if (!haveSessionBus())
        GTEST_SKIP() << "no session bus (run the tests under dbus-run-session)";
    DaemonOnBus daemon;
    daemon.server.capabilities << QStringLiteral("actions");
    DBusNotifier notifier(QDBusConnection::sessionBus(), std::chrono::seconds(30));
    QStringList revealed;
    notifier.setRevealer([&](const QString& path) { revealed << path; });
    setNotifier(&notifier);
    globalShowResultNotifyMessage(QStringLiteral("photos.7z"), QStringLiteral("Extracted."), QString(),
                                  QStringLiteral("/home/u/photos"));
    globalShowResultNotifyMessage(QStringLiteral("b.7z"), QStringLiteral("Extracted."), QString(),
                                  QStringLiteral("/home/u/b"));
    setNotifier(nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return daemon.server.posted.size() == 2; }, 10000));
    EXPECT_EQ(daemon.server.posted[0].actions, (QStringList{QStringLiteral("show-in-folder"), QStringLiteral("Show in Folder")}));

    // Another application's action, or another key, opens nothing; ours opens the result of that notice.
    // The notifier learns the ids from the daemon's replies, which may come later: the actions are
    // sent again until one of them is taken.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            daemon.emitAction(999, QStringLiteral("show-in-folder"));
            daemon.emitAction(101, QStringLiteral("default"));
            daemon.emitAction(102, QStringLiteral("show-in-folder"));
            QTest::qWait(50);
            return !revealed.isEmpty();
        },
        10000));
    QTest::qWait(200);
    EXPECT_EQ(revealed, QStringList{QStringLiteral("/home/u/b")});
    // Once shown, that notice's action is spent.
    daemon.emitAction(102, QStringLiteral("show-in-folder"));
    QTest::qWait(200);
    EXPECT_EQ(revealed.size(), 1);
}

TEST(NotifierTest, ResultNoticeWithoutActionsIsAPlainNotification)
{
    if (!haveSessionBus())
        GTEST_SKIP() << "no session bus (run the tests under dbus-run-session)";
    DaemonOnBus daemon;  // "body" only
    DBusNotifier notifier(QDBusConnection::sessionBus(), std::chrono::seconds(30));
    notifier.setRevealer([](const QString&) {});
    notifier.notifyResult(QStringLiteral("a.zip"), QStringLiteral("Compressed."), QString(), QStringLiteral("/x/a.zip"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return daemon.server.posted.size() == 1; }, 10000));
    EXPECT_TRUE(daemon.server.posted[0].actions.isEmpty());
    EXPECT_EQ(daemon.server.posted[0].body, QStringLiteral("Compressed."));
}

}  // namespace

#include "notifier_test.moc"
