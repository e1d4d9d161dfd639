#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <optional>

class QDBusPendingCallWatcher;

namespace platform {

// Told, on the GUI thread, whether a notification reached a notification service: true once one took
// it, false when none answered (no service, no bus, an error). It may be told before notify returns.
using NotificationShown = std::function<void(bool shown)>;

// Tells the user that an operation has ended, outside the window.
class Notifier {
public:
    virtual ~Notifier() = default;
    // GUI thread. The title is the notification's heading, the message its body (plain text, shown
    // as it stands).
    // soundName: the application's sound to go with it, "" for a silent one; without a name the
    // notification takes the desktop's own notification sound.
    // shown, when given, is told once whether the notification reached a service (never after the
    // notifier has gone).
    virtual void notify(const QString& title, const QString& message, const std::optional<QString>& soundName,
                        NotificationShown shown = {}) = 0;
};

// Installs the notifier used by globalShowScreenNotifyMessage (nullptr: notifications are dropped).
void setNotifier(Notifier* notifier);
Notifier* notifier();

// Notifications through the desktop's notification daemon (org.freedesktop.Notifications on the
// session bus), without actions. Calls are asynchronous; each notification is closed again after
// closeAfter, whether the user looked at it or not. Without a session bus or a daemon nothing is shown
// and nothing fails.
class DBusNotifier : public QObject, public Notifier {
    Q_OBJECT
public:
    using SoundPlayer = std::function<void(const QString& soundName)>;

    explicit DBusNotifier(QDBusConnection bus = QDBusConnection::sessionBus(),
                          std::chrono::milliseconds closeAfter = std::chrono::seconds(15),
                          QObject* parent = nullptr);

    // The daemon cannot play the application's own sounds, so a sound name goes to this player.
    void setSoundPlayer(SoundPlayer player) { m_soundPlayer = std::move(player); }

    ~DBusNotifier() override;

    void notify(const QString& title, const QString& message, const std::optional<QString>& soundName,
                NotificationShown shown = {}) override;

private:
    // A notification waiting for the daemon to say whether it reads the body as markup.
    struct Waiting {
        QString title;
        QString message;
        bool silenceDaemon = false;
        NotificationShown shown;
    };

    QDBusMessage notifyCall(const QString& title, const QString& body, bool silenceDaemon) const;
    void post(const QString& title, const QString& body, bool silenceDaemon, NotificationShown shown);
    void closeLater(uint id);

    QDBusConnection m_bus;
    std::chrono::milliseconds m_closeAfter;
    SoundPlayer m_soundPlayer;
    std::map<QDBusPendingCallWatcher*, Waiting> m_waiting;
};

}  // namespace platform

// GUI thread. Posts a notification through the installed notifier: the title as its heading, the
// message as its body, with the application's named sound ("" for none), or without a name the
// desktop's own notification sound. `shown` as for Notifier::notify; without a notifier it is told
// false at once.
void globalShowScreenNotifyMessage(const QString& strTitle, const QString& strMessage,
                                   const std::optional<QString>& strSoundName = std::nullopt,
                                   platform::NotificationShown shown = {});
