#include "platform/notifier.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QTimer>
#include <QVariantMap>

namespace platform {
namespace {

Notifier* g_notifier = nullptr;

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

}  // namespace

void setNotifier(Notifier* notifier)
{
    g_notifier = notifier;
}

Notifier* notifier()
{
    return g_notifier;
}

DBusNotifier::DBusNotifier(QDBusConnection bus, std::chrono::milliseconds closeAfter, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)), m_closeAfter(closeAfter)
{
}

void DBusNotifier::notify(const QString& title, const QString& message, const std::optional<QString>& soundName,
                          NotificationShown shown)
{
    if (soundName && !soundName->isEmpty() && m_soundPlayer)
        m_soundPlayer(*soundName);
    if (!m_bus.isConnected()) {
        if (shown)
            shown(false);
        return;
    }
    // Whether the body is read as markup is the daemon's to say: where it is, the names of files in it
    // are escaped to be shown as they stand; where it is not, the text is shown as it is sent.
    QDBusMessage ask = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(ask), this);
    m_waiting.emplace(watcher, Waiting{title, message, soundName.has_value(), std::move(shown)});
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        const auto it = m_waiting.find(w);
        const Waiting waiting = it->second;
        m_waiting.erase(it);
        w->deleteLater();
        QDBusPendingReply<QStringList> reply = *w;
        // A daemon that does not answer is taken to read markup: tags then never show as markup.
        const bool markup = reply.isError() || reply.value().contains(QStringLiteral("body-markup"));
        post(waiting.title, markup ? waiting.message.toHtmlEscaped() : waiting.message, waiting.silenceDaemon,
             waiting.shown);
    });
}

DBusNotifier::~DBusNotifier()
{
    // Told as the application ends (a job cancelled by quitting): the answer would come too late, so
    // these go out at once, escaped, and are left to the daemon's own timeout.
    for (const auto& [watcher, waiting] : m_waiting)
        m_bus.send(notifyCall(waiting.title, waiting.message.toHtmlEscaped(), waiting.silenceDaemon));
}

QDBusMessage DBusNotifier::notifyCall(const QString& title, const QString& body, bool silenceDaemon) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("brambole"));
    // With a sound of the application's own (played before), or none chosen, a daemon that has sounds
    // must not add its own to it; without a name the daemon's own notification sound is the one meant.
    if (silenceDaemon)
        hints.insert(QStringLiteral("suppress-sound"), true);
    call << QCoreApplication::applicationName() << uint(0) << QString() << title << body << QStringList() << hints
         << int(-1);
    return call;
}

void DBusNotifier::post(const QString& title, const QString& body, bool silenceDaemon, NotificationShown shown)
{
    const QDBusMessage call = notifyCall(title, body, silenceDaemon);
    // Without a daemon the call fails on its own: nothing was shown, which only the caller may mind.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, shown](QDBusPendingCallWatcher* w) {
        QDBusPendingReply<uint> reply = *w;
        w->deleteLater();
        if (!reply.isError())
            closeLater(reply.value());
        if (shown)
            shown(!reply.isError());
    });
}

void DBusNotifier::closeLater(uint id)
{
    QTimer::singleShot(m_closeAfter, this, [this, id] {
        if (!m_bus.isConnected())
            return;
        QDBusMessage call =
            QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("CloseNotification"));
        call << id;
        m_bus.asyncCall(call);
    });
}

}  // namespace platform

void globalShowScreenNotifyMessage(const QString& strTitle, const QString& strMessage,
                                   const std::optional<QString>& strSoundName, platform::NotificationShown shown)
{
    if (platform::Notifier* n = platform::notifier())
        n->notify(strTitle, strMessage, strSoundName, std::move(shown));
    else if (shown)
        shown(false);
}
