#include "platform/notifier.h"

#include "model/strings.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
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

void DBusNotifier::notify(const QString& title, const QString& message, const QString& soundName)
{
    if (!soundName.isEmpty() && m_soundPlayer)
        m_soundPlayer(soundName);
    post(title, message, {}, {});
}

void DBusNotifier::notifyResult(const QString& title, const QString& message, const QString& soundName,
                                const QString& showInFolderPath)
{
    if (showInFolderPath.isEmpty() || !m_revealer) {
        notify(title, message, soundName);
        return;
    }
    if (!soundName.isEmpty() && m_soundPlayer)
        m_soundPlayer(soundName);
    if (!m_bus.isConnected())
        return;
    // A daemon without actions would show the button's text as nothing, or drop the notification.
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, title, message, showInFolderPath](QDBusPendingCallWatcher* w) {
                QDBusPendingReply<QStringList> reply = *w;
                w->deleteLater();
                if (reply.isError())
                    return;  // no daemon: nothing to show
                if (reply.value().contains(QStringLiteral("actions")))
                    post(title, message,
                         {QString::fromLatin1(kShowInFolderAction), localizedString(QStringLiteral("msg.showInFolder"))},
                         showInFolderPath);
                else
                    post(title, message, {}, {});
            });
}

void DBusNotifier::post(const QString& title, const QString& message, const QStringList& actions,
                        const QString& target)
{
    if (!m_bus.isConnected())
        return;
    if (!target.isEmpty())
        listenForActions();
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("brambole"));
    // The summary is plain text by the protocol; daemons may read the body as markup, so names of
    // files in it are escaped to be shown as they stand.
    call << QCoreApplication::applicationName() << uint(0) << QString() << title
         << message.toHtmlEscaped() << actions << hints << int(-1);
    // Without a daemon the call fails on its own; a failure means nothing to show, so it is dropped.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, target](QDBusPendingCallWatcher* w) {
        QDBusPendingReply<uint> reply = *w;
        if (!reply.isError()) {
            if (!target.isEmpty())
                m_targets.insert(reply.value(), target);
            closeLater(reply.value());
        }
        w->deleteLater();
    });
}

void DBusNotifier::listenForActions()
{
    if (m_listening)
        return;
    m_listening = m_bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                                SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                  SLOT(onNotificationClosed(uint, uint)));
}

void DBusNotifier::onActionInvoked(uint id, const QString& actionKey)
{
    // Every application's notifications raise this signal: only ours, and only our action, count.
    if (actionKey != QLatin1String(kShowInFolderAction) || !m_targets.contains(id))
        return;
    const QString target = m_targets.take(id);
    if (m_revealer)
        m_revealer(target);
}

void DBusNotifier::onNotificationClosed(uint id, uint reason)
{
    Q_UNUSED(reason);
    // A daemon may send the action and the close together; the close comes second.
    m_targets.remove(id);
}

void DBusNotifier::closeLater(uint id)
{
    QTimer::singleShot(m_closeAfter, this, [this, id] {
        m_targets.remove(id);
        if (!m_bus.isConnected())
            return;
        QDBusMessage call =
            QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("CloseNotification"));
        call << id;
        m_bus.asyncCall(call);
    });
}

}  // namespace platform

void globalShowResultNotifyMessage(const QString& strTitle, const QString& strMessage, const QString& strSoundName,
                                   const QString& strShowInFolderPath)
{
    if (platform::Notifier* n = platform::notifier())
        n->notifyResult(strTitle, strMessage, strSoundName, strShowInFolderPath);
}

void globalShowScreenNotifyMessage(const QString& strTitle, const QString& strMessage, const QString& strSoundName)
{
    if (platform::Notifier* n = platform::notifier())
        n->notify(strTitle, strMessage, strSoundName);
}
