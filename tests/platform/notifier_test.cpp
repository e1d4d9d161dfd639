#include "platform/notifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QTest>
#include <QVariantMap>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace {

using namespace platform;

// Stands in for the desktop's notification daemon on the test's private session bus.
class FakeNotificationServer : public QObject, protected QDBusContext {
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
    bool refuseCapabilities = false;
    bool refuseNotifications = false;

public slots:
    QStringList GetCapabilities()
    {
        if (refuseCapabilities)
            sendErrorReply(QDBusError::NotSupported, QStringLiteral("no capabilities here"));
        return capabilities;
    }
    uint Notify(const QString& appName, uint replacesId, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout)
    {
        Q_UNUSED(replacesId);
        Q_UNUSED(timeout);
        if (refuseNotifications) {
            sendErrorReply(QDBusError::Failed, QStringLiteral("not now"));
            return 0;
        }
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
    server.capabilities << QStringLiteral("body-markup");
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
    // This daemon reads the body as markup: a file name must reach the user as it stands.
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
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-daemon-sounds");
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
        QDBusConnection::disconnectFromBus("fake-daemon-sounds");
    }
};

// Without a sound name the notification takes the desktop's own sound: nothing keeps the daemon from
// playing it. The application's own sound is played beside the notification, and a daemon's sound
// would go over it; a silent choice ("") stays silent. No notification offers an action, not even
// where the daemon has them.
TEST(NotifierTest, TheSoundIsTheDesktopsUnlessTheCallerNamesOne)
{
    if (!haveSessionBus())
        GTEST_SKIP() << "no session bus (run the tests under dbus-run-session)";
    DaemonOnBus daemon;
    daemon.server.capabilities << QStringLiteral("actions") << QStringLiteral("sound");
    DBusNotifier notifier(QDBusConnection::sessionBus(), std::chrono::seconds(30));
    QStringList played;
    notifier.setSoundPlayer([&](const QString& name) { played << name; });
    setNotifier(&notifier);
    struct Case {
        const char* name;
        std::optional<QString> sound;
        bool daemonSilenced;
        QStringList played;
    };
    const Case cases[] = {
        {"no sound named", std::nullopt, false, {}},
        {"the application's sound", QStringLiteral("mycomplete.aif"), true, {QStringLiteral("mycomplete.aif")}},
        {"no sound chosen", QString(), true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        daemon.server.posted.clear();
        played.clear();
        if (c.sound)
            globalShowScreenNotifyMessage(QStringLiteral("photos.7z"), QStringLiteral("Extracted."), *c.sound);
        else
            globalShowScreenNotifyMessage(QStringLiteral("photos.7z"), QStringLiteral("Extracted."));
        ASSERT_TRUE(QTest::qWaitFor([&] { return daemon.server.posted.size() == 1; }, 10000));
        const auto& n = daemon.server.posted.first();
        EXPECT_EQ(n.hints.value(QStringLiteral("suppress-sound")).toBool(), c.daemonSilenced);
        // The desktop's sound is the daemon's choice, not one named for it.
        EXPECT_FALSE(n.hints.contains(QStringLiteral("sound-name")));
        EXPECT_FALSE(n.hints.contains(QStringLiteral("sound-file")));
        EXPECT_TRUE(n.actions.isEmpty());
        EXPECT_EQ(played, c.played);
    }
    setNotifier(nullptr);
}

// A daemon that does not read markup shows the body as it is sent, so it gets the text unescaped; one
// that reads it, or does not say, gets the text escaped. Either way the user sees the names as they
// stand. A notification still waiting for that answer when the application ends goes out all the same.
TEST(NotifierTest, TheBodyIsEscapedOnlyForADaemonThatReadsMarkup)
{
    if (!haveSessionBus())
        GTEST_SKIP() << "no session bus (run the tests under dbus-run-session)";
    DaemonOnBus daemon;
    const QString message = QStringLiteral("“Tom & Jerry <1>.7z” was extracted.");
    const QString escaped = QStringLiteral("“Tom &amp; Jerry &lt;1&gt;.7z” was extracted.");
    struct Case {
        const char* name;
        QStringList capabilities;
        bool refused;
        bool endedAtOnce;
        QString body;
    };
    const Case cases[] = {
        {"plain body", {QStringLiteral("body")}, false, false, message},
        {"no capabilities", {}, false, false, message},
        {"markup", {QStringLiteral("body"), QStringLiteral("body-markup")}, false, false, escaped},
        {"no answer", {QStringLiteral("body")}, true, false, escaped},
        {"application ending", {QStringLiteral("body")}, false, true, escaped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        daemon.server.capabilities = c.capabilities;
        daemon.server.refuseCapabilities = c.refused;
        daemon.server.posted.clear();
        {
            DBusNotifier notifier(QDBusConnection::sessionBus(), std::chrono::seconds(30));
            notifier.notify(QStringLiteral("Tom & Jerry <1>.7z"), message, std::nullopt);
            if (!c.endedAtOnce) {
                ASSERT_TRUE(QTest::qWaitFor([&] { return daemon.server.posted.size() == 1; }, 10000));
            }
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return daemon.server.posted.size() == 1; }, 10000));
        EXPECT_EQ(daemon.server.posted.first().summary, QStringLiteral("Tom & Jerry <1>.7z"));
        EXPECT_EQ(daemon.server.posted.first().body, c.body);
    }
}

// The caller learns, once, whether a notification service took the notification (what it says may
// then have to be told in the window instead).
TEST(NotifierTest, TheCallerLearnsWhetherAServiceTookTheNotification)
{
    if (!haveSessionBus())
        GTEST_SKIP() << "no session bus (run the tests under dbus-run-session)";
    struct Case {
        const char* name;
        bool daemon;
        bool refuses;
        bool bus;
        bool shown;
    };
    const Case cases[] = {
        {"a daemon that shows it", true, false, true, true},
        {"a daemon that refuses it", true, true, true, false},
        {"no daemon on the bus", false, false, true, false},
        {"no bus", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<DaemonOnBus> daemon;
        if (c.daemon) {
            daemon.emplace();
            daemon->server.refuseNotifications = c.refuses;
        }
        DBusNotifier notifier(c.bus ? QDBusConnection::sessionBus() : QDBusConnection(QStringLiteral("no-such-connection")),
                              std::chrono::seconds(30));
        QList<bool> answers;
        notifier.notify(QStringLiteral("t"), QStringLiteral("m"), std::nullopt, [&](bool shown) { answers << shown; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.isEmpty(); }, 10000));
        QTest::qWait(100);  // time for an answer too many
        EXPECT_EQ(answers, QList<bool>{c.shown});
    }
    // Without a notifier nothing can be shown.
    setNotifier(nullptr);
    QList<bool> answers;
    globalShowScreenNotifyMessage(QStringLiteral("t"), QStringLiteral("m"), std::nullopt,
                                  [&](bool shown) { answers << shown; });
    EXPECT_EQ(answers, QList<bool>{false});
}

}  // namespace

#include "notifier_test.moc"
